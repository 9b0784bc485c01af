#pragma once
// The command that opens a file in an editor at a match: a command line with the
// placeholders {archivo}, {línea} and {columna} (also {linea}), such as
// "code -g {archivo}:{línea}:{columna}". Its words are split once, when it is set
// (CommandWords.h); each placeholder is then replaced inside its word, so the path is
// always exactly one argument, or part of one, whatever characters it holds, and is never
// read as a command or a placeholder. A command with no {archivo} gets the path as its
// last argument. An empty command stands for the desktop's opener, which is told only the
// file.
//
// The command runs without a shell, detached: the editor outlives this program.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "ui/editor/CommandWords.h"

class EditorCommand {
  public:
    // The desktop's opener.
    EditorCommand() = default;
    // Nothing when the text cannot be split (an open quote...); error then says why.
    static std::optional<EditorCommand> Parse(const QString& text,
                                              CommandWords::Error* error = nullptr);

    const QString& Text() const { return text_; }
    const QStringList& Words() const { return words_; }
    bool IsDesktopOpener() const { return words_.isEmpty(); }

    // The program and its arguments for one file, as the bytes the system is handed:
    // the words' text in the file system's encoding, the path's own bytes. Line and
    // column are 1-based. Empty for the desktop's opener.
    QList<QByteArray> Arguments(const QByteArray& path, qint64 line, qint64 column) const;

  private:
    QString text_;
    QStringList words_;
};

// Starts arguments[0] with the rest as its arguments, detached and without a shell; a
// program without a '/' is looked for in PATH. False when it could not be started: not
// found, not executable, or no process to run it in. Through QProcess::startDetached;
// on Unix an argument that is not text in the file system's encoding (a path that is not
// UTF-8) would not survive that, so such a command is started with the bytes as they are.
bool StartDetached(const QList<QByteArray>& arguments);

// The status text for a command that could not be started, with why: "No se pudo
// abrir el editor code: no se encontró el programa".
QString EditorFailureText(const QByteArray& program);
