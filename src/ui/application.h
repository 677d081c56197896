#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <utility>

// The application's own behaviour over Qt: its title and the one default
// handler for failures that escape an event handler.
namespace ui {

extern const char *const kApplicationTitle;

// The text the error box shows: the message with "." appended when its last
// character has a higher code than ".".
QString FailureText(const QString &message);

// Shows a failure in the application's error box (caption: the application
// title; stop icon; one OK button).
void ShowFailure(const QString &message);

// A count as messages show it, its thousands grouped by commas: "1,234,567".
QString GroupedNumber(std::int64_t number);

// Runs one event handler. A failure it throws abandons the handler and is
// shown in the error box; the program goes on. A cancelled operation (the
// window is closing, or the user stopped it) is dropped silently.
template <class Handler> void RunHandler(Handler &&handler);

// Connects `signal` of `sender` to a handler run through RunHandler. The
// signal's arguments are not passed on: handlers read what they need.
template <class Sender, class Signal, class Handler>
void Connect(Sender *sender, Signal signal, QObject *context, Handler handler)
{
    QObject::connect(sender, signal, context,
                     [handler = std::move(handler)] { RunHandler(handler); });
}

void ReportCurrentException();

template <class Handler> void RunHandler(Handler &&handler)
{
    try {
        handler();
    } catch (...) {
        ReportCurrentException();
    }
}

} // namespace ui
