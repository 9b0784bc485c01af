#include <QApplication>
#include <cstdio>

#include "tests/filesel/TestSuites.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += RunFileMaskTests(argc, argv);
#ifdef _WIN32
    // Their sample folder holds what Windows cannot: a name that is not UTF-8,
    // one with a tab, symbolic links and a FIFO.
    std::puts("SKIP   : FileListTest, DirectoryListTest [POSIX only] their sample folder");
    std::fflush(stdout);
#else
    failures += RunFileListTests(argc, argv);
    failures += RunDirectoryListTests(argc, argv);
#endif
    failures += RunVolumeBoxTests(argc, argv);
    failures += RunAboutBoxTests(argc, argv);
    failures += RunFolderNavigatorTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
