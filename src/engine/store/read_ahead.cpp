#include "store/read_ahead.h"

#include <algorithm>

ReadAheadLines::ReadAheadLines(TwoStepLineSource &source)
    : source_(source), worker_([this] { Work(); })
{
}

ReadAheadLines::~ReadAheadLines()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void ReadAheadLines::Work()
{
    // How much of each block's line ends this thread finds, moved a step a
    // block away from the thread the other one waits for.
    int shares = TwoStepLineSource::kShares / 2;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || !ready_; });
            if (stop_)
                return;
        }
        // Taking the last block released the one before it: its buffer is
        // the source's again.
        LineBlock *block = nullptr;
        std::exception_ptr error;
        try {
            block = source_.ReadBytes(shares);
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            ready_ = true;
            block_ = block;
            readError_ = error;
            shares = std::clamp(shares + (callerWaits_ ? -1 : 1), 0, TwoStepLineSource::kShares);
        }
        changed_.notify_all();
        if (!block)
            return;
    }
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
    std::unique_lock lock(mutex_);
    callerWaits_ = !ready_;
    changed_.wait(lock, [&] { return ready_; });
    callerWaits_ = false;
    LineBlock *block = block_;
    if (!block) {
        if (readError_)
            std::rethrow_exception(readError_);
        return nullptr;
    }
    ready_ = false;
    lock.unlock();
    // The worker may read the next block into the buffer of the one before.
    changed_.notify_all();
    return block;
}
