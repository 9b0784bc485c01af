#pragma once
// Qt is built without exception support: an exception that unwinds through Qt's frames
// skips their cleanups and leaks what they hold. So wherever Qt calls into our code (a
// slot, an event handler) that code runs inside ReportingFailures, which catches what
// escapes and hands it to the application's one handler of unexpected errors: the
// question whether to go on, with one line on what happened above it.
//
// Only faults the program did not foresee end here. Ordinary conditions (a folder
// removed from outside, one the user may not read) are caught where they arise and told
// on the status line.

#include <QObject>
#include <QString>
#include <functional>
#include <utility>

// Replaces the handler; an empty one brings back the default, which only logs.
void SetUnexpectedErrorHandler(std::function<void()> handler);

// Called inside a catch block: one line on the exception being handled.
QString CurrentFailureText() noexcept;

// Keeps what happened (CurrentFailureText) for the handler, then runs it.
void ReportUnexpectedError(const QString& whatHappened) noexcept;
// What the failure being reported said; empty outside a report.
QString ReportedFailureText();

// The question the window's handler asks, in a box of its own: what happened
// on its first line, then "¿Desea continuar usando esta aplicación?", OK the
// default; closing the box any other way counts as Cancel. True on OK.
bool AskToContinue(const QString& whatHappened);

// Runs the action; if an exception escapes it, the handler runs once that exception is
// gone, so that a modal question may run its own event loop.
template <typename Action>
void ReportingFailures(Action&& action) noexcept {
    bool failed = false;
    QString whatHappened;
    try {
        std::forward<Action>(action)();
    } catch (...) {
        failed = true;
        whatHappened = CurrentFailureText();
    }
    if (failed) {
        ReportUnexpectedError(whatHappened);
    }
}

// Connects the sender's signal to the receiver's handler, run inside ReportingFailures.
template <typename Sender, typename Signal, typename Receiver>
void ConnectReporting(const Sender* sender, Signal signal, Receiver* receiver,
                      void (Receiver::*handler)()) {
    QObject::connect(sender, signal, receiver,
                     [receiver, handler] { ReportingFailures([&] { (receiver->*handler)(); }); });
}
