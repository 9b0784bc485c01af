#pragma once
// The window's long commands (a search, an export), run one at a time. Such a
// command dispatches window events as it goes, so that the window stays live;
// meanwhile the window's inputs are disabled, "Detiene", Escape and a close
// set search::StopRequested, and a close waits until the command has
// returned. States: idle, running; a close asked for while running is kept
// and done on the return to idle.

#include <QPointer>
#include <QWidget>
#include <functional>

class LongCommands final {
  public:
    // setInputsEnabled(false) as a command begins, (true) once it has ended.
    LongCommands(QWidget& window, std::function<void(bool enabled)> setInputsEnabled);

    bool Running() const { return running_; }
    // Runs command unless one already runs. An exception that escapes it is
    // reported (ReportUnexpectedError) once the window is idle again, with
    // what the command did so far; the answer then decides a close asked for
    // meanwhile: Cancel closes the window, OK keeps it.
    void Run(const std::function<void()>& command);
    // The window is to close: while a command runs, stops it and keeps the
    // close for its end; true then, and the window stays open for now.
    bool PostponeClose();

  private:
    QPointer<QWidget> window_;
    std::function<void(bool)> setInputsEnabled_;
    bool running_ = false;
    bool closeAfterCommand_ = false;
};
