/*
 * Runs jobs one at a time on a second thread, with job_ as the whole handshake under mutex_: Start
 * sets it, Work clears it once the job has returned or thrown, and whoever waits for it to be
 * empty knows the job is done. A failure stays in failure_, so Start and Wait throw it again at
 * each later call.
 */
#include "store/worker_thread.h"

#include <utility>

WorkerThread::WorkerThread() : thread_([this] { Work(); }) {}

WorkerThread::~WorkerThread()
{
    {
        std::unique_lock lock(mutex_);
        // Work looks at stop_ before job_, so stopping earlier would drop a job not yet begun.
        changed_.wait(lock, [&] { return !job_; });
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void WorkerThread::Start(std::function<void()> job)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !job_; });
    if (failure_)
        std::rethrow_exception(failure_);
    job_ = std::move(job);
    lock.unlock();
    changed_.notify_all();
}

void WorkerThread::Wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !job_; });
    if (failure_)
        std::rethrow_exception(failure_);
}

void WorkerThread::WaitQuietly() noexcept
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !job_; });
}

bool WorkerThread::Idle()
{
    const std::lock_guard lock(mutex_);
    return !job_;
}

void WorkerThread::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || job_; });
        if (stop_)
            return;
        lock.unlock();
        std::exception_ptr failure;
        try {
            job_();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        job_ = nullptr;
        if (failure)
            failure_ = failure;
        changed_.notify_all();
    }
}
