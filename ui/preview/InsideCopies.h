#pragma once
// Copies of what rows inside files refer to, for the window to preview and
// open: a member of an archive (its bytes, so that "Abre" opens it with its
// program) and the text of a document (so that the preview and the editor
// show the match in the text the search scanned). They live in a private
// temporary folder, read-only, and the folder is removed when the program
// ends. Each copy is made once and kept for the next look. Copies may take
// long (an archive read up to the member, a document's text extracted): they
// are made on worker threads (InsideCopier), and every method may be called
// from any thread.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "ui/results/ResultsModel.h"

class InsideCopies {
  public:
    // The program's copies, removed at its exit.
    static InsideCopies& Program();

    // The copy's path, made now when it was not yet; empty, with `failure`
    // in Spanish, when it cannot be made or `stop` was set meanwhile.
    QByteArray CopyOf(const QByteArray& path, const QList<QByteArray>& member, bool text,
                      QString& failure, const std::atomic<bool>* stop = nullptr);
    // The copy's path when it was made already; empty otherwise.
    QByteArray MadeCopyOf(const QByteArray& path, const QList<QByteArray>& member, bool text) const;

    // Called on the copying thread before a copy is made, with the member
    // (empty for a document's own text). Tests hold a copy there; empty
    // otherwise. Set it while no copy is being made.
    std::function<void(const QList<QByteArray>& member)> BeforeCopy;

  private:
    static QByteArray Key(const QByteArray& path, const QList<QByteArray>& member, bool text);

    QByteArray Store(const QByteArray& key, const QByteArray& last, bool text,
                     const std::string& bytes, QString& failure);

    mutable std::mutex mutex_;  // guards all below
    std::unique_ptr<QTemporaryDir> folder_;
    QHash<QByteArray, QByteArray> copies_;
    int made_ = 0;
};

// Whether the row lies inside a file: a member's, or a document's text.
bool LiesInside(const ResultsModel::Match& match);

// A row inside a file read as the row of a file of its own: its path becomes
// the copy of its member or text, its stamp unknown. A row of a plain file
// stays as it is. False when the copy is not made yet (InsideCopier makes it).
bool ReadAsOwnFile(ResultsModel::Match& match);
// The same with the copy `copy`, just made.
void ReadFromCopy(ResultsModel::Match& match, const QByteArray& copy);
