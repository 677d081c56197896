#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "pass/pass_options.h"
#include "session/log_session.h"

// Counts on a thread of its own every unit a pass would find in the whole
// log, once a full view stopped the pass on the window's thread: the window
// stays free meanwhile. Stopped by the next operation, by Esc, or by the
// window closing.
class FoundTotalCounter {
public:
    struct Job {
        SidePass Pass;
        std::function<bool(std::string_view)> StatementFilter;
        PassOptions Options;
    };

    // `owner` is the window whose thread hears the total.
    explicit FoundTotalCounter(QObject *owner) : owner_(owner) {}
    ~FoundTotalCounter() { Stop(); }
    FoundTotalCounter(const FoundTotalCounter &) = delete;
    FoundTotalCounter &operator=(const FoundTotalCounter &) = delete;

    // `done` runs on the owner's thread with the total, or with none when
    // the count failed (the log changed, no memory), unless Stop comes first.
    using Done = std::function<void(std::optional<std::int64_t> total)>;
    void Start(Job job, Done done);
    // Cancels the count in hand, if any, and waits for its thread.
    void Stop();
    bool Running() const { return running_; }

private:
    QObject *owner_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Tells a total that arrives after a Stop from the one awaited.
    std::uint64_t generation_ = 0;
    bool running_ = false;
};
