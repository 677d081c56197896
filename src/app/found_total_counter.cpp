#include "found_total_counter.h"

#include <utility>

#include "pass/found_total.h"
#include "results/filtered_lines.h"

void FoundTotalCounter::Start(Job job, Done done)
{
    Stop();
    stop_ = false;
    running_ = true;
    const std::uint64_t generation = ++generation_;
    thread_ =
        std::thread([this, generation, job = std::move(job), done = std::move(done)]() mutable {
            FilteredLines found;
            PassContext context = job.Pass.Context(found);
            if (job.StatementFilter)
                context.StatementFilter = &job.StatementFilter;
            std::optional<std::int64_t> total;
            try {
                total = CountFoundUnits(std::move(context), job.Options, stop_);
            } catch (...) {
            }
            QMetaObject::invokeMethod(
                owner_,
                [this, generation, total, done = std::move(done)] {
                    if (generation != generation_)
                        return;
                    running_ = false;
                    done(total);
                },
                Qt::QueuedConnection);
        });
}

void FoundTotalCounter::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    ++generation_;
    running_ = false;
}
