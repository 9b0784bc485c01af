#pragma once
// Copies of what rows inside files refer to, for the window to preview and
// open: a member of an archive (its bytes, so that "Abre" opens it with its
// program) and the text of a document (so that the preview and the editor
// show the match in the text the search scanned). They live in a private
// temporary folder, read-only, and the folder is removed when the program
// ends. Each copy is made once and kept for the next look.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "ui/results/ResultsModel.h"

class InsideCopies {
  public:
    // The program's copies, removed at its exit.
    static InsideCopies& Program();

    // The copy's path, made now when it was not yet; empty, with `failure`
    // in Spanish, when it cannot be made.
    QByteArray CopyOf(const QByteArray& path, const QList<QByteArray>& member, bool text,
                      QString& failure);
    // The copy's path when it was made already; empty otherwise.
    QByteArray MadeCopyOf(const QByteArray& path, const QList<QByteArray>& member, bool text) const;

  private:
    static QByteArray Key(const QByteArray& path, const QList<QByteArray>& member, bool text);

    std::unique_ptr<QTemporaryDir> folder_;
    QHash<QByteArray, QByteArray> copies_;
    int made_ = 0;
};

// A row inside a file read as the row of a file of its own: its path becomes
// the copy of its member or text (made now only with `make`), its stamp
// unknown. A row of a plain file stays as it is. False, with `failure` set
// when a copy could not be made, when there is no copy to read.
bool ReadAsOwnFile(ResultsModel::Match& match, bool make, QString* failure = nullptr);
