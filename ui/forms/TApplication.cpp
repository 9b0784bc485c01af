/*
 * Gives Qt the program's names, installs Qt's Spanish texts when they load, and passes reported
 * failures to OnException. The failure handler captures this, so the destructor clears it before
 * the object goes.
 */
#include "ui/forms/TApplication.h"

#include <QLibraryInfo>
#include <QLocale>

#include "ui/common/UnexpectedError.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("tivoza");
    setApplicationDisplayName("Tivoza");
    setApplicationVersion(QStringLiteral(TIVOZA_VERSION));
    qtTranslated_ = qtTranslation_.load(QLocale(QLocale::Spanish, QLocale::Spain), "qtbase", "_",
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (qtTranslated_) {
        installTranslator(&qtTranslation_);
    }
    // What failed is not shown: the user is only asked whether to go on.
    SetUnexpectedErrorHandler([this] {
        // Empty until the main window sets it, and again once that window is destroyed; calling an
        // empty std::function would throw.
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
