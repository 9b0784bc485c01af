#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/AppIcon.h"
#include "ui/common/NativeBytes.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/settings/AppSettings.h"
#include "walk/OpenFileLimit.h"

namespace {

// The path given on the command line, if any. POSIX: argv holds bytes; the path must
// name the same file, so it stays bytes. Windows: argv is in the system's code page,
// which cannot hold every name; Qt reads the command line as UTF-16 instead.
std::optional<QByteArray> StartPath(int argc, char** argv) {
#ifdef _WIN32
    Q_UNUSED(argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (argc > 1 && arguments.size() > 1) {
        return NativeBytes(arguments.at(1));
    }
#else
    if (argc > 1) {
        return QByteArray(argv[1]);
    }
#endif
    return std::nullopt;
}

}  // namespace

// tivoza [PATH]: the window opens on PATH, a folder or a file in one; without
// it, on the last folder shown. Qt takes its own arguments (-style, -platform
// ...) out of argv first; the program has no options of its own, so the first
// argument left is the path even when it starts with '-'.
int main(int argc, char** argv) {
    walk::RaiseOpenFileLimit();
    TApplication application(argc, argv);
    application.setWindowIcon(AppIcon());
    AppSettings settings;
    const auto mainWindow = std::make_unique<TForm1>();
    Form1 = mainWindow.get();
    const auto aboutBox = std::make_unique<TForm2>();
    Form2 = aboutBox.get();
    mainWindow->Settings()->UseSettings(&settings);
    mainWindow->Folders()->ShowStartFolder(StartPath(argc, argv), settings.LastFolder());
    mainWindow->show();
    const int result = TApplication::exec();
    Form2 = nullptr;
    Form1 = nullptr;
    return result;
}
