#pragma once
// Where each exported match stands among its file's lines. The exports ask for it row by
// row in the order shown; whoever can read the files answers (the preview's line
// counting), so this module stays free of file reading.

#include <QtGlobal>
#include <optional>

#include "ui/results/ResultsModel.h"

struct MatchLine {
    qint64 line = 0;    // 1-based
    qint64 column = 0;  // 1-based, in bytes from the line's first byte

    bool operator==(const MatchLine&) const = default;
};

class MatchLines {
  public:
    virtual ~MatchLines() = default;
    // The line of the match's first byte; nothing when its file cannot be read as the
    // search saw it (gone, changed since, or the count was stopped).
    virtual std::optional<MatchLine> LineOf(const ResultsModel::Match& match) = 0;
    // Whether the count was told to stop: the export then stops too.
    virtual bool Stopped() const = 0;
};
