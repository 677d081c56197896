/*
 * Passes blocks from a worker thread to the caller through one slot guarded by mutex_. The worker
 * fills the slot, then waits until NextBlock takes the block and clears ready_, which lets the
 * next read begin. A null block, at the source's end or after an exception, ends the worker, and
 * later calls repeat that outcome.
 */
#include "read_ahead.h"

// The worker starts here, so worker_ must stay the last member: Work uses the mutex and flags at
// once.
ReadAheadLines::ReadAheadLines(LineSource &source) : source_(source), worker_([this] { Work(); }) {}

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
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || !ready_; });
            if (stop_)
                return;
        }
        // Taking the last block released the one before it: its buffer is
        // the source's again.
        const LineBlock *block = nullptr;
        std::exception_ptr error;
        try {
            // Read without the lock, so NextBlock and the destructor are not held up on the mutex
            // meanwhile.
            block = source_.NextBlock();
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            ready_ = true;
            block_ = block;
            error_ = error;
        }
        changed_.notify_all();
        if (!block)
            return;
    }
}

const LineBlock *ReadAheadLines::NextBlock()
{
    std::unique_lock lock(mutex_);
    if (ended_) {
        if (error_)
            std::rethrow_exception(error_);
        return nullptr;
    }
    changed_.wait(lock, [&] { return ready_; });
    const LineBlock *block = block_;
    ended_ = !block;
    if (ended_) {
        if (error_)
            std::rethrow_exception(error_);
        return nullptr;
    }
    ready_ = false;
    lock.unlock();
    changed_.notify_all();
    return block;
}
