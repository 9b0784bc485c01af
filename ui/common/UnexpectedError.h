#pragma once
// Qt is built without exception support: an exception that unwinds through Qt's frames
// skips their cleanups and leaks what they hold. So wherever Qt calls into our code (a
// slot, an event handler) that code runs inside ReportingFailures, which catches what
// escapes and hands it to the application's one handler of unexpected errors: the
// question whether to go on.

#include <QObject>
#include <functional>
#include <utility>

// Replaces the handler; an empty one brings back the default, which only logs.
void SetUnexpectedErrorHandler(std::function<void()> handler);

// Runs the handler. The failure itself is not shown: the user is only asked.
void ReportUnexpectedError() noexcept;

// The question the window's handler asks, in a box of its own: "¿Desea
// continuar usando esta aplicación?", OK the default; closing the box any
// other way counts as Cancel. True on OK.
bool AskToContinue();

// Runs the action; if an exception escapes it, the handler runs once that exception is
// gone, so that a modal question may run its own event loop.
template <typename Action>
void ReportingFailures(Action&& action) noexcept {
    bool failed = false;
    try {
        std::forward<Action>(action)();
    } catch (...) {
        failed = true;
    }
    if (failed) {
        ReportUnexpectedError();
    }
}

// Connects the sender's signal to the receiver's handler, run inside ReportingFailures.
template <typename Sender, typename Signal, typename Receiver>
void ConnectReporting(const Sender* sender, Signal signal, Receiver* receiver,
                      void (Receiver::*handler)()) {
    QObject::connect(sender, signal, receiver,
                     [receiver, handler] { ReportingFailures([&] { (receiver->*handler)(); }); });
}
