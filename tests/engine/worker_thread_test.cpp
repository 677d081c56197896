// The second thread's hand-off: a job's work is the owner's once it has
// waited, and a failure stays with the worker.
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

#include "store/worker_thread.h"

namespace {

TEST(WorkerThread, JobsRunInTurnAndTheirWorkIsSeenAfterWait)
{
    WorkerThread worker;
    std::vector<int> done;
    for (int job = 0; job < 100; ++job)
        worker.Start([&done, job] { done.push_back(job); });
    worker.Wait();
    ASSERT_EQ(done.size(), 100u);
    for (int job = 0; job < 100; ++job)
        EXPECT_EQ(done[static_cast<std::size_t>(job)], job);
    EXPECT_TRUE(worker.Idle());
}

TEST(WorkerThread, AFailureIsThrownAtEveryWaitAndNoJobRunsAfterIt)
{
    WorkerThread worker;
    worker.Start([] { throw std::runtime_error("read failed"); });
    worker.WaitQuietly();
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(worker.Wait(), std::runtime_error);
    bool ran = false;
    EXPECT_THROW(worker.Start([&] { ran = true; }), std::runtime_error);
    worker.WaitQuietly();
    EXPECT_FALSE(ran);
}

} // namespace
