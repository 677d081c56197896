#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// A second thread that does one job at a time for the thread that owns it:
// the owner hands a job over, goes on with its own work, and waits for the
// job before it hands over the next or reads what the job wrote.
class WorkerThread {
public:
    WorkerThread();
    // Waits for the job under way, if any.
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Waits for the job before (see Wait), then starts `job`.
    void Start(std::function<void()> job);
    // Waits until the job handed over is done. The failure of a job is
    // thrown here, and again at every later call.
    void Wait();
    // The same, keeping a failure for the next Wait.
    void WaitQuietly() noexcept;
    // True when the job handed over is done: Wait would not wait.
    bool Idle();

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_; // handed over, not yet done
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};
