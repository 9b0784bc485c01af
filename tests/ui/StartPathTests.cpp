// The path given on the command line: a folder, a file in its folder, or a path
// that cannot be shown, through the real window.
#include <QDir>
#include <QFile>
#include <QTest>
#include <filesystem>
#include <system_error>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "WindowTestSupport.h"
#include "tests/support/QtSystemOnly.h"
#include "ui/common/DisplayText.h"
#include "ui/common/NativeBytes.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/NativePath.h"
#include "ui/forms/TApplication.h"

namespace {

// Runs a relative path from the temporary directory, and goes back afterwards.
class CurrentDirectoryScope {
  public:
    // The old directory is read in the initializer, before the body changes it. A failed change
    // throws from here, so the destructor does not run and there is nothing to put back.
    explicit CurrentDirectoryScope(const QByteArray& directory)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(FileSystemPath(directory));
    }
    ~CurrentDirectoryScope() {
        std::error_code ignored;
        // The overload with an error code does not throw; an exception leaving a destructor would
        // end the whole test program.
        std::filesystem::current_path(previous_, ignored);
    }
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name plus
// "_data", which supplies its rows. Q_OBJECT in a .cpp file is why the .moc is included at the
// end.
class StartPathTests : public QObject {
    Q_OBJECT

  private slots:
    void opensTheFolderOrTheFileInIt_data();
    void opensTheFolderOrTheFileInIt();
    void relativePathFromAFolderWhoseNameIsNotAscii();
    void leavesTheStartDirectoryForPathsItCannotShow_data();
    void leavesTheStartDirectoryForPathsItCannotShow();
};

// Paths are relative to the fixture's directory, which holds "sub/a.txt", a
// file whose name is not ASCII and, on POSIX, one whose name is not UTF-8;
// "absolute" puts that directory in front.
void StartPathTests::opensTheFolderOrTheFileInIt_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("selected");  // empty: no file is selected

    QTest::newRow("folder") << QByteArray("sub") << true << QByteArray("sub") << QByteArray();
    // The expected folder has no trailing separator: "sub/" must be shown as "sub".
    QTest::newRow("folder, relative, with a trailing separator")
        << QByteArray("sub/") << false << QByteArray("sub") << QByteArray();
    QTest::newRow("file") << QByteArray("sub/a.txt") << true << QByteArray("sub")
                          << QByteArray("sub/a.txt");
    QTest::newRow("file, relative")
        << QByteArray("sub/a.txt") << false << QByteArray("sub") << QByteArray("sub/a.txt");
    QTest::newRow("file whose name is not UTF-8")
        << QByteArray("sub/caf\xE9.txt") << true << QByteArray("sub")
        << QByteArray("sub/caf\xE9.txt");
    QTest::newRow("file whose name is not ASCII")
        << QByteArray("sub/a\xC3\xB1o.txt") << true << QByteArray("sub")
        << QByteArray("sub/a\xC3\xB1o.txt");
}

void StartPathTests::opensTheFolderOrTheFileInIt() {
    QFETCH(QByteArray, path);
    QFETCH(bool, absolute);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, selected);
    // Only the row with "caf\xE9.txt" holds this byte; the "ñ" row is the bytes C3 B1, so it runs
    // on every system.
    const bool notUtf8 = path.contains('\xE9');
    if (notUtf8) {
        TIVOZA_QT_POSIX_ONLY("a name that is not UTF-8");
    }
    WindowFixture f;
    // The folder has to exist before the writes below, since opening a file for output does not
    // create its parent.
    QVERIFY(QDir(f.dir.path()).mkdir("sub"));
    f.Write("sub/a.txt", "a");
    f.Write("sub/b.txt", "b");
    f.Write("sub/a\xC3\xB1o.txt", "c");
    if (notUtf8) {
        f.Write("sub/caf\xE9.txt", "d");
    }
    TForm1& w = *f.form;

    if (absolute) {
        w.Folders()->ShowStartPath(f.Path(path));
    } else {
        // The scope ends with this branch, so the checks below run from the original directory.
        // They compare full paths, so a path left relative would fail them.
        const CurrentDirectoryScope scope(f.Path());
        w.Folders()->ShowStartPath(path);
    }

    QCOMPARE(w.DirectoryListBox1->Directory(), f.Path(folder));
    QCOMPARE(w.FileListBox1->Directory(), f.Path(folder));
    // a.txt, b.txt and the "ñ" file make three; the name that is not UTF-8 is the fourth, written
    // for its own row only.
    QCOMPARE(w.FileListBox1->ItemCount(), notUtf8 ? 4 : 3);
    QVERIFY(PathIsUnder(f.Path(), w.DriveComboBox1->Drive()));
    // An empty name is compared as it is, because Path of an empty name gives the temporary
    // directory rather than nothing.
    QCOMPARE(w.FileListBox1->FileName(), selected.isEmpty() ? QByteArray() : f.Path(selected));
    QCOMPARE(w.StatusText(), QString());
}

// The current directory comes from the system whole: on Windows, in UTF-8
// rather than the ANSI code page, where "ñ" is another byte.
void StartPathTests::relativePathFromAFolderWhoseNameIsNotAscii() {
    WindowFixture f;
    QVERIFY(QDir(f.dir.path()).mkpath(QString::fromUtf8("año/sub")));
    TForm1& w = *f.form;
    {
        const CurrentDirectoryScope scope(f.Path("a\xC3\xB1o"));
        // QVERIFY returns from the test when it fails, and the scope still restores the directory
        // on that way out.
        QVERIFY(w.Folders()->ShowStartPath("sub"));
    }
    QCOMPARE(w.DirectoryListBox1->Directory(), f.Path("a\xC3\xB1o/sub"));
    QCOMPARE(w.StatusText(), QString());
}

// "why" is the end of the status message, after the path and a colon. Paths are taken below the
// fixture's directory, except the empty one, which is passed on empty.
void StartPathTests::leavesTheStartDirectoryForPathsItCannotShow_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("why");
    QTest::newRow("missing, name not UTF-8") << QByteArray("nada\xE9") << "no existe";
    QTest::newRow("below a file") << QByteArray("a.txt/b")
                                  << "una parte de la ruta no es una carpeta";
    QTest::newRow("empty") << QByteArray() << "no existe";
#ifndef _WIN32
    QTest::newRow("neither folder nor regular file")
        << QByteArray("fifo") << "no es una carpeta ni un archivo";
    QTest::newRow("unreadable folder") << QByteArray("locked") << "no se puede leer";
    QTest::newRow("unreadable file") << QByteArray("locked.txt") << "no se puede leer";
#endif
}

void StartPathTests::leavesTheStartDirectoryForPathsItCannotShow() {
    QFETCH(QByteArray, path);
    QFETCH(QString, why);
    WindowFixture f;
    const QByteArray base = f.Path();
    f.Write("a.txt", "a");
#ifndef _WIN32
    // Covers both the "locked" and "locked.txt" rows, and skips them before anything is created
    // for them.
    if (path.startsWith("locked") && geteuid() == 0) {
        QSKIP("root reads whatever the permissions say");
    }
    QCOMPARE(mkfifo((base + "/fifo").constData(), 0600), 0);
    std::filesystem::create_directory((base + "/locked").toStdString());
    f.Write("locked.txt", "x");
    // Permissions go last: "locked.txt" could not be opened for writing once it had none.
    for (const char* locked : {"/locked", "/locked.txt"}) {
        std::filesystem::permissions((base + locked).toStdString(), std::filesystem::perms::none);
    }
#endif
    TForm1& w = *f.form;
    // Taken before the call, as the value that both list boxes must still have after the refusal.
    const QByteArray startDirectory = w.DirectoryListBox1->Directory();
    // Path would turn an empty name into the temporary directory, which exists and would open, so
    // the empty row would no longer test an empty path.
    const QByteArray full = path.isEmpty() ? path : f.Path(path);

    QVERIFY(!w.Folders()->ShowStartPath(full));

    QCOMPARE(w.DirectoryListBox1->Directory(), startDirectory);
    QCOMPARE(w.FileListBox1->Directory(), startDirectory);
    // For "a.txt/b" this is "No se pudo abrir ", the full path, then ": una parte de la ruta no es
    // una carpeta". The path goes through PathDisplayText because "nada\xE9" is not valid UTF-8
    // and has to become text first.
    QCOMPARE(w.StatusText(), "No se pudo abrir " + PathDisplayText(full) + ": " + why);
}

int main(int argc, char** argv) {
    // Has to exist before the tests run, since each one creates widgets through its fixture;
    // qExec's result, nonzero when tests fail, becomes the exit code.
    TApplication application(argc, argv);
    StartPathTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "StartPathTests.moc"
