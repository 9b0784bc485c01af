#include <QByteArray>
#include <memory>
#include <optional>

#include "app/AppIcon.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/settings/AppSettings.h"
#include "walk/OpenFileLimit.h"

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
    // argv holds bytes; the path must name the same file, so it stays bytes.
    mainWindow->Folders()->ShowStartFolder(
        argc > 1 ? std::optional<QByteArray>(argv[1]) : std::nullopt, settings.LastFolder());
    mainWindow->show();
    const int result = TApplication::exec();
    Form2 = nullptr;
    Form1 = nullptr;
    return result;
}
