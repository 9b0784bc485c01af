// Lists one directory in the real main window, offscreen, and prints how long
// the directory list and the file list took to show it, the views' layout
// included:
//
//   list_bench DIR   ->   files N seconds S cpu-seconds C
//
// C is the processor time the program spent meanwhile: on a machine shared with other
// work, the part of S that was the listing's own.

#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <exception>

#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: list_bench DIR\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QByteArray directory(argv[1]);
    TApplication application(argc, argv);
    TForm1 form;
    Form1 = &form;
    TForm2 about;
    Form2 = &about;
    form.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    const std::clock_t cpuStart = std::clock();
    clock.start();
    try {
        form.DirectoryListBox1->SetDirectory(directory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "list_bench: %s\n", error.what());
        return 1;
    }
    // The views lay their rows out and paint them from the event loop.
    QCoreApplication::processEvents();
    form.FileListBox1->repaint();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;

    std::printf("files %d seconds %.3f cpu-seconds %.3f\n", form.FileListBox1->ItemCount(), seconds,
                cpuSeconds);
    Form2 = nullptr;
    Form1 = nullptr;
    return 0;
}
