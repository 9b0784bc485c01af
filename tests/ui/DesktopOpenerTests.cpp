// The opener that hands files and folders to the desktop, run with small launchers
// of our own in place of xdg-open.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/QtSystemOnly.h"
#include "ui/forms/DesktopOpener.h"
#include "ui/forms/TApplication.h"

namespace {

// A launcher that keeps its argument in a file beside it and ends with the given status.
QString WriteLauncher(const QTemporaryDir& dir, int exitStatus) {
    // The fixed name matters: the script writes beside itself, so the tests look for
    // "launcher.argument" in the same directory. One directory holds one launcher; a second call
    // would overwrite the first.
    const QString path = dir.filePath("launcher");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) {
        qFatal("cannot write the launcher");
    }
    // $0 is the path the script was started by, so its argument lands in
    // "<dir>/launcher.argument". printf '%s' adds no newline, which lets the test compare the file
    // byte for byte.
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.argument\"\nexit " +
                 QByteArray::number(exitStatus) + "\n");
    // Closed before it is run: this flushes the text, and Linux refuses to execute a file still
    // open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// An xdg-mime that names the desktop's opener of folders.
QString WriteFolderQuery(const QTemporaryDir& dir, const QByteArray& handler) {
    const QString path = dir.filePath("query");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) {
        qFatal("cannot write the query");
    }
    // "$*" joins the arguments with spaces, so a question worded in another way ends with status 2
    // and prints no handler.
    script.write("#!/bin/sh\n[ \"$*\" = 'query default inode/directory' ] || exit 2\necho " +
                 handler + "\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace

// Qt Test runs each test once per row of the slot with the same name plus "_data". Both tests wait
// until the opener is idle, then judge it by two traces: how often the failure callback ran, and
// the argument file the launcher leaves.
class DesktopOpenerTests : public QObject {
    Q_OBJECT

  private slots:
    void reportsWhatTheLauncherSays_data();
    void reportsWhatTheLauncherSays();
    void neverOpensAFolderWithThisProgram_data();
    void neverOpensAFolderWithThisProgram();
};

void DesktopOpenerTests::reportsWhatTheLauncherSays_data() {
    QTest::addColumn<QString>("launcher");   // "exit N", or a program's path
    QTest::addColumn<QByteArray>("name");    // in the temporary directory; empty: the folder
    QTest::addColumn<QByteArray>("urlEnd");  // after the folder's URL
    QTest::addColumn<QString>("why");        // empty: opened
    const QString noProgram = "no hay ningún programa para este tipo de archivo";
    // The byte F1 followed by "o" is not valid UTF-8, so the URL must be built from the name's raw
    // bytes: F1 gives %F1, the space %20, '#' %23 and '%' %25.
    QTest::newRow("opened") << "exit 0" << QByteArray("a\xf1o #1%.txt")
                            << QByteArray("/a%F1o%20%231%25.txt") << QString();
    QTest::newRow("a folder") << "exit 0" << QByteArray() << QByteArray() << QString();
    // Statuses 3 and 4 share one message, while 2 and 1 below have their own.
    QTest::newRow("no method for it")
        << "exit 3" << QByteArray("a.xyz") << QByteArray("/a.xyz") << noProgram;
    QTest::newRow("the desktop's opener failed")
        << "exit 4" << QByteArray("a.xyz") << QByteArray("/a.xyz") << noProgram;
    QTest::newRow("gone") << "exit 2" << QByteArray("a.xyz") << QByteArray("/a.xyz")
                          << QString("no existe");
    QTest::newRow("other") << "exit 1" << QByteArray("a.xyz") << QByteArray("/a.xyz")
                           << QString("el programa que lo abre terminó con un error");
    // The one row that starts no script: it needs no POSIX shell, so it is not skipped on Windows,
    // and its urlEnd is never compared.
    QTest::newRow("no launcher") << "/nonexistent/xdg-open" << QByteArray("a.txt") << QByteArray()
                                 << QString("no se pudo iniciar /nonexistent/xdg-open");
}

void DesktopOpenerTests::reportsWhatTheLauncherSays() {
    QFETCH(QString, launcher);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, urlEnd);
    QFETCH(QString, why);
    const bool ours = launcher.startsWith("exit ");
    if (ours) {
        // The skip leaves the test function at once, so it stands before anything is written.
        TIVOZA_QT_POSIX_ONLY("xdg-open's exit codes, told by a shell script in its place");
    }
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // mid(5) drops "exit ", so "exit 3" makes a launcher that ends with status 3.
    DesktopOpener opener(ours ? WriteLauncher(dir, launcher.mid(5).toInt()) : launcher, nullptr,
                         QString());

    int failures = 0;
    QString told;
    // The reason is read inside the callback, which checks that LastFailure() is already set when
    // the failure is reported.
    opener.Open(name.isEmpty() ? folder : folder + '/' + name, [&] {
        ++failures;
        told = opener.LastFailure();
    });
    // Runs the event loop while it waits, so the launcher's end can be noticed; a plain loop would
    // block it.
    QTRY_VERIFY(!opener.Busy());
    // Counted rather than flagged, so that a failure reported twice is caught too.
    QCOMPARE(failures, why.isEmpty() ? 0 : 1);
    QCOMPARE(told, why);
    if (ours) {
        QFile argument(dir.filePath("launcher.argument"));
        QVERIFY(argument.open(QIODevice::ReadOnly));
        QCOMPARE(argument.readAll(), "file://" + folder + urlEnd);
    }
}

void DesktopOpenerTests::neverOpensAFolderWithThisProgram_data() {
    QTest::addColumn<QByteArray>("handler");  // what xdg-mime says; empty: no xdg-mime
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("launched");
    QTest::newRow("a file manager opens folders")
        << QByteArray("org.gnome.Nautilus.desktop") << true << true;
    // The refusal is told as a failure and the launcher is never started.
    QTest::newRow("this program would") << QByteArray("tivoza.desktop") << true << false;
    // Without an answer about folders the opener goes ahead and launches.
    QTest::newRow("no answer") << QByteArray() << true << true;
    // The same handler as the refused row, but the path is a file, so it must not matter.
    QTest::newRow("a file, whatever opens folders")
        << QByteArray("tivoza.desktop") << false << true;
}

void DesktopOpenerTests::neverOpensAFolderWithThisProgram() {
    QFETCH(QByteArray, handler);
    QFETCH(bool, folder);
    QFETCH(bool, launched);
    TIVOZA_QT_POSIX_ONLY("xdg-mime and xdg-open, told by shell scripts in their place");
    QTemporaryDir dir;
    // Nothing creates "no-xdg-mime", so in that row the query program cannot be started.
    const QString query =
        handler.isEmpty() ? dir.filePath("no-xdg-mime") : WriteFolderQuery(dir, handler);
    DesktopOpener opener(WriteLauncher(dir, 0), nullptr, query);
    QFile file(dir.filePath("a.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray path = QFile::encodeName(folder ? dir.path() : file.fileName());

    int failures = 0;
    opener.Open(path, [&failures] { ++failures; });
    QTRY_VERIFY(!opener.Busy());
    QCOMPARE(failures, launched ? 0 : 1);
    // The script creates this file whenever it runs, so its absence shows that no launch took
    // place.
    QCOMPARE(QFile::exists(dir.filePath("launcher.argument")), launched);
}

// Written out instead of QTEST_MAIN, so that the application object is a TApplication.
int main(int argc, char** argv) {
    TApplication application(argc, argv);
    DesktopOpenerTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "DesktopOpenerTests.moc"
