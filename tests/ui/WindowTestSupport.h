#pragma once
// Helpers shared by the window tests: a fresh main window and About box per
// test, files written into a temporary directory, and answers to modal boxes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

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

    // Writes a file into the temporary directory and returns its full path.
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

// Answers the next modal box that opens, from inside its own event loop.
void AnswerNextModal(std::function<void(QWidget* box)> answer);
void AnswerNextModalWithKey(Qt::Key key);
