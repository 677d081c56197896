/*
 * Keeps one block being read on a second thread while the caller works on the one before; the two
 * threads meet only in TakeRead.
 */
#include "store/read_ahead.h"

#include <algorithm>

ReadAheadLines::ReadAheadLines(TwoStepLineSource &source) : source_(source)
{
    ReadNext();
}

void ReadAheadLines::ReadNext()
{
    reader_.Start([this] { read_ = source_.ReadBytes(shares_); });
}

const LineBlock *ReadAheadLines::NextBlock()
{
    if (failure_)
        std::rethrow_exception(failure_);
    if (ended_)
        return nullptr;
    try {
        for (;;) {
            const LineBlock *block = source_.FindLines(TakeRead());
            ended_ = !block;
            // Blocks without lines are passed over, so a caller sees nullptr only at the end.
            if (!block || !block->Empty())
                return block;
        }
    } catch (...) {
        failure_ = std::current_exception();
        throw;
    }
}

LineBlock *ReadAheadLines::TakeRead()
{
    const bool waits = !reader_.Idle();
    reader_.Wait();
    // Changed only between Wait and the next Start, as the second thread reads `shares_` without a
    // lock. If the caller had to wait, the second thread gets one share less, else one more.
    shares_ = std::clamp(shares_ + (waits ? -1 : 1), 0, TwoStepLineSource::kShares);
    LineBlock *block = read_;
    // Taking a block lets the one before go: the next may be read into its
    // buffer.
    if (block)
        ReadNext();
    return block;
}
