/*
 * Runs one command at a time with the window's inputs disabled, and holds back a close until it
 * ends.
 */
#include "ui/forms/LongCommands.h"

#include <utility>

#include "search/SearchFile.h"
#include "ui/common/UnexpectedError.h"

LongCommands::LongCommands(QWidget& window, std::function<void(bool enabled)> setInputsEnabled)
    : window_(&window), setInputsEnabled_(std::move(setInputsEnabled)) {}

void LongCommands::Run(const std::function<void()>& command) {
    // The command dispatches events, which can ask for another one; that one is dropped, not
    // queued.
    if (running_) {
        return;
    }
    setInputsEnabled_(false);
    running_ = true;
    search::StopRequested = false;
    bool failed = false;
    QString whatHappened;
    try {
        command();
    } catch (...) {
        failed = true;
        // Read inside the handler, while the exception is still current.
        whatHappened = CurrentFailureText();
    }
    running_ = false;
    setInputsEnabled_(true);
    const bool closeAsked = std::exchange(closeAfterCommand_, false);
    if (failed) {
        ReportUnexpectedError(whatHappened);
    } else if (closeAsked && window_ != nullptr) {
        // running_ is already false, so PostponeClose lets this close through.
        window_->close();
    }
}

bool LongCommands::PostponeClose() {
    if (!running_) {
        return false;
    }
    closeAfterCommand_ = true;
    search::StopRequested = true;
    return true;
}
