#pragma once
// What a search session (SearchSession) needs of the window it runs in, and no
// more: the results the rows go to, the status line, and the window's count of
// files found. The main window implements it.

#include <QString>
#include <QtGlobal>

class ResultsModel;

class SearchHost {
  public:
    virtual ~SearchHost() = default;

    virtual ResultsModel* Results() const = 0;
    virtual void SetStatus(const QString& text) = 0;
    // A file's first match is in the results: the window's count of files
    // found since it was last reset goes up by one.
    virtual void CountFileFound() = 0;
    // How the search that runs is going so far, in place of the last one's
    // totals.
    virtual void ShowProgress(qint64 matches, qint64 files) = 0;
};
