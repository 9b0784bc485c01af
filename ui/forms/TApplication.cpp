#include "ui/forms/TApplication.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("tivoza");
    setApplicationDisplayName("Tivoza");
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // What failed is not shown: the user is only asked whether to go on.
        if (OnException) {
            OnException();
        }
        return false;
    }
}
