#pragma once
// The line and column of exported matches, counted on the export's own thread through the
// line index's one-pass count (LocateAscending). A file's lines are counted once for all
// of its rows of one encoding when the export first meets one of them, and kept while
// the export goes on, so rows shown sorted, with files interleaved, read no file twice.
// In the search's own order only the current file is kept. Past MaxKeptRows kept places
// the oldest files are dropped and would be counted again.
// The column counts bytes from the line's first byte, after a byte-order mark on the
// first line; a line ends after 0x0A (the 16-bit unit 0x000A in UTF-16), so a file that
// ends its lines with CR alone is one line, as the preview shows it.

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

#include "ui/results/MatchLines.h"

class ResultsModel;

namespace preview {

class FileMatchLines final : public MatchLines {
  public:
    // Reads of CountReadSize bytes between two calls of keepGoing: about 8 MiB, a few
    // milliseconds of counting.
    static constexpr int ReadsBetweenCalls = 32;
    // Places kept at most: 16 bytes each.
    static constexpr std::size_t MaxKeptRows = std::size_t{1} << 22;

    // `keepGoing` is asked between reads of a file (every few MiB): the export shows
    // its progress and dispatches events there; false stops the count.
    FileMatchLines(const ResultsModel& model, std::function<bool()> keepGoing);

    std::optional<MatchLine> LineOf(const ResultsModel::Match& match) override;
    bool Stopped() const override { return stopped_; }

  private:
    // The places of one file's matches of one encoding, by offset; empty when the file
    // could not be read.
    struct FileLines {
        std::int64_t key = 0;
        std::vector<std::int64_t> offsets;
        std::vector<MatchLine> lines;
    };
    const FileLines& Count(const ResultsModel::Match& match, std::int64_t key);
    std::vector<std::int64_t> OffsetsOf(const ResultsModel::Match& match) const;
    void Keep(FileLines lines);
    void Forget();

    const ResultsModel& model_;
    const std::function<bool()> keepGoing_;
    bool stopped_ = false;
    std::list<FileLines> kept_;  // oldest first
    std::unordered_map<std::int64_t, std::list<FileLines>::iterator> byKey_;
    std::size_t keptRows_ = 0;
    qint64 currentFile_ = -1;  // the last row's file
};

}  // namespace preview
