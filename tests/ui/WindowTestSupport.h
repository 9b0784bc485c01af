#pragma once
// Helpers shared by the window tests: a fresh main window and About box per
// test, files written into a temporary directory, and answers to modal boxes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "tests/support/NativePath.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"

struct WindowFixture {
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> about;
    QTemporaryDir dir;

    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // The temporary directory, or a path below it ("sub/a.txt"), as the window
    // shows and takes it (NativePath).
    QByteArray Path(const QByteArray& below = QByteArray()) const;
    // Writes a file into the temporary directory and returns its full path (Path).
    QByteArray Write(const QByteArray& name, const QByteArray& content) const;
    // Shows the temporary directory in the window's file list.
    void ShowDirectory() const;
    void TypeSearchText(const QString& text) const;
    // A cell of the results table as the window shows it.
    QString Cell(int col, qint64 row) const;
};

// The names the file list shows, in order.
QStringList ListedFiles(const WindowFixture& f);
// The files with matches in the results, relative to the fixture's folder, sorted.
QStringList SortedFilesFound(const WindowFixture& f);

// A file name with "ñ". On POSIX, where names are bytes, in Latin-1, so not
// UTF-8; on Windows in UTF-8, the form every name reaches the program in.
extern const QByteArray NameWithEnye;

// Answers the next modal box that opens, from inside its own event loop.
void AnswerNextModal(std::function<void(QWidget* box)> answer);
void AnswerNextModalWithKey(Qt::Key key);
