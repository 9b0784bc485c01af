/*
 * Builds real windows for a test, feeds them files and keystrokes, and reads back what they show.
 * The fixture publishes its two windows through the globals Form1 and Form2, so only one fixture
 * may live at a time. Path is the base of the file helpers: writing, showing the directory and the
 * final removal go through it. A modal answer must be requested before the action that opens the
 * box, because that action does not return until the box closes.
 */
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "walk/JoinPath.h"

#include "ui/common/NativeBytes.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/results/ResultsModel.h"

#ifdef _WIN32
const QByteArray NameWithEnye = "a\xC3\xB1o.txt";
#else
const QByteArray NameWithEnye = "a\xF1o.txt";
#endif

WindowFixture::WindowFixture()
    : form(std::make_unique<TForm1>()), about(std::make_unique<TForm2>()) {
    // Counts as the C locale writes them, plain digits, whatever the machine's
    // locale: Wine's, for one, is English, which writes "1,234".
    QLocale::setDefault(QLocale::c());
    Form1 = form.get();
    Form2 = about.get();
    form->show();
    // Tests send keys to the window, so it must be on screen first; a constructor cannot use
    // QVERIFY, hence the abort.
    if (!QTest::qWaitForWindowExposed(form.get())) {
        qFatal("the main window was not shown");
    }
}

// The globals are cleared while both windows still exist, so they do not dangle when the members
// are destroyed after this body.
WindowFixture::~WindowFixture() {
    Form2 = nullptr;
    Form1 = nullptr;
    // QTemporaryDir cannot name files whose names are not UTF-8; remove them
    // by their bytes first.
    std::error_code ignored;
    std::filesystem::remove_all(FileSystemPath(Path()), ignored);
}

QByteArray WindowFixture::Path(const QByteArray& below) const {
    const QByteArray folder = NativePath(dir.path());
    return below.isEmpty() ? folder : folder + walk::NativeSeparator + NativePath(below);
}

QByteArray WindowFixture::Write(const QByteArray& name, const QByteArray& content) const {
    // Written through the native bytes, so that names which are not UTF-8 work.
    const QByteArray path = Path(name);
    // Binary mode keeps the bytes as given; text mode on Windows would turn "\n" into "\r\n".
    std::ofstream file(FileSystemPath(path), std::ios::binary);
    file.write(content.constData(), content.size());
    if (!file) {
        qFatal("cannot write a test file");
    }
    return path;
}

void WindowFixture::ShowDirectory() const {
    form->DirectoryListBox1->SetDirectory(Path());
}

void WindowFixture::TypeSearchText(const QString& text) const {
    form->Edit1->clear();
    QTest::keyClicks(form->Edit1, text);
}

QString WindowFixture::Cell(int col, qint64 row) const {
    return form->Results()->CellText(col, row);
}

// Checks once per pass of the event loop and queues itself again until a modal box is active. The
// lambda is mutable so that the answer can be moved on to the next attempt.
void AnswerNextModal(std::function<void(QWidget* box)> answer) {
    QTimer::singleShot(0, [answer = std::move(answer)]() mutable {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            AnswerNextModal(std::move(answer));
            return;
        }
        answer(box);
    });
}

void AnswerNextModalWithKey(Qt::Key key) {
    AnswerNextModal([key](QWidget* box) { QTest::keyClick(box, key); });
}

QStringList ListedFiles(const WindowFixture& f) {
    QStringList names;
    for (int i = 0; i < f.form->FileListBox1->ItemCount(); ++i) {
        names << f.form->FileListBox1->ItemText(i);
    }
    return names;
}

QStringList SortedFilesFound(const WindowFixture& f) {
    QStringList files;
    for (qint64 row = 1; row < f.form->Results()->GridRowCount(); ++row) {
        const QString path = f.Cell(0, row);
        // Rows with an empty first column name no file and are left out. A path such as
        // "sub/a.txt" below the fixture's directory is listed in that short form, with "/" on
        // every system.
        if (!path.isEmpty()) {
            files << QDir(f.dir.path()).relativeFilePath(QDir::fromNativeSeparators(path));
        }
    }
    files.sort();
    return files;
}
