#include "ui/forms/TApplication.h"

#include "ui/common/UnexpectedError.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("tivoza");
    setApplicationDisplayName("Tivoza");
    // What failed is not shown: the user is only asked whether to go on.
    SetUnexpectedErrorHandler([this] {
        if (OnException) {
            OnException();
        }
    });
}

TApplication::~TApplication() {
    SetUnexpectedErrorHandler(nullptr);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    ReportingFailures([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
