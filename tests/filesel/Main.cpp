#include <QApplication>

#include "tests/filesel/TestSuites.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += RunFileMaskTests(argc, argv);
    failures += RunFileListTests(argc, argv);
    failures += RunDirectoryListTests(argc, argv);
    failures += RunVolumeBoxTests(argc, argv);
    failures += RunAboutBoxTests(argc, argv);
    failures += RunFolderNavigatorTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
