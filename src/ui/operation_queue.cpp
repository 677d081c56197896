/*
 * Counts the operations under way through Scope objects and holds back what arrives in their
 * pauses. Pump() raises pumpDepth_ while events run, and MustDefer() queues requests made then.
 * When the outermost Scope ends, End() posts either the close or the queued requests to the event
 * loop.
 */
#include "operation_queue.h"

#include <QTimer>

namespace ui {

OperationQueue::OperationQueue(Hooks hooks) : hooks_(std::move(hooks))
{
    sinceLastPump_.start();
}

OperationQueue::Scope::Scope(OperationQueue &queue) : queue_(queue)
{
    if (queue_.running_++ == 0)
        queue_.hooks_.BusyChanged(true);
    queue_.sinceLastPump_.restart();
}

OperationQueue::Scope::~Scope()
{
    queue_.End();
}

void OperationQueue::End()
{
    if (--running_ > 0)
        return;
    stopping_ = false;
    hooks_.BusyChanged(false);
    // Posted, so that the operation that just ended has unwound first.
    if (closing_)
        QTimer::singleShot(0, &context_, [this] { hooks_.Close(); });
    else if (!deferred_.empty())
        QTimer::singleShot(0, &context_, [this] { RunDeferred(); });
}

bool OperationQueue::MustDefer(Request request)
{
    if (pumpDepth_ == 0)
        return false;
    // Only neighbouring passes merge: Pass, Pass, Save, Pass waits as Pass, Save, Pass.
    if (request != Request::Pass || deferred_.empty() || deferred_.back() != Request::Pass)
        deferred_.push_back(request);
    return true;
}

bool OperationQueue::DeferClose()
{
    if (running_ == 0)
        return false;
    closing_ = true;
    return true;
}

void OperationQueue::Stop()
{
    if (running_ == 0)
        return;
    stopping_ = true;
    deferred_.clear();
}

bool OperationQueue::Pump()
{
    ++pumpDepth_;
    hooks_.Pump();
    --pumpDepth_;
    sinceLastPump_.restart();
    return !Cancelled();
}

void OperationQueue::RunDeferred()
{
    // Tested before each request, as the one just run may have led to a close. If an operation is
    // under way, its end sees to the rest.
    while (running_ == 0 && !deferred_.empty() && !closing_) {
        const Request next = deferred_.front();
        deferred_.pop_front();
        hooks_.Run(next);
    }
}

} // namespace ui
