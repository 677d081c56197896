#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <deque>
#include <functional>

namespace ui {

// The window's long operations (imports, passes, saves) one at a time. An
// operation lets window events run in its pauses; a request for another one
// that comes meanwhile waits until the running one ends (repeated passes
// merge into one), and so does closing the window. Stop gives up the running
// operation and what waits behind it.
class OperationQueue {
public:
    enum class Request { Pass, Import, Save };

    struct Hooks {
        // Runs the window events that are pending.
        std::function<void()> Pump;
        // Runs a request that had to wait.
        std::function<void(Request)> Run;
        // Closes the window once the operations have unwound.
        std::function<void()> Close;
        // Told when the first operation begins (true) and the last one ends.
        std::function<void(bool busy)> BusyChanged = [](bool) {};
    };

    // How long an operation works between two runs of pending events.
    static constexpr int kPumpMilliseconds = 30;

    explicit OperationQueue(Hooks hooks);

    // Marks an operation under way for its lifetime; operations nest (a save
    // runs a pass). When the last one ends, the window closes if asked to
    // meanwhile, else the requests that had to wait run.
    class Scope {
    public:
        explicit Scope(OperationQueue &queue);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        OperationQueue &queue_;
    };

    // True when `request` must wait: it came while an operation lets events
    // run. It is then queued.
    bool MustDefer(Request request);
    // True when the window must stay open until the running operation has
    // unwound; it closes then.
    bool DeferClose();

    // Gives up the running operations and drops the requests that wait.
    void Stop();

    bool Busy() const { return running_ > 0; }
    // True once the running operation is to be given up.
    bool Cancelled() const { return closing_ || stopping_; }
    bool Stopping() const { return stopping_; }
    // True when the operation has worked long enough since events last ran.
    bool PumpDue() const { return sinceLastPump_.elapsed() >= kPumpMilliseconds; }
    // Lets pending events run; false when the operation is to be given up.
    bool Pump();
    // What a long operation asks between two pieces of work: lets events run
    // when they are due; false when the operation is to be given up.
    bool KeepGoing() { return !Cancelled() && (!PumpDue() || Pump()); }

private:
    void End();
    void RunDeferred();

    Hooks hooks_;
    // Owns the calls posted for later, so none outlives the queue.
    QObject context_;
    QElapsedTimer sinceLastPump_;
    int running_ = 0;   // operations under way
    int pumpDepth_ = 0; // > 0 while an operation lets events run
    bool closing_ = false;
    bool stopping_ = false;
    std::deque<Request> deferred_;
};

} // namespace ui
