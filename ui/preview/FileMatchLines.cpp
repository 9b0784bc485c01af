#include "ui/preview/FileMatchLines.h"

#include <algorithm>
#include <utility>

#include "engine/FileStamp.h"
#include "ui/preview/LineIndex.h"
#include "ui/results/ResultsModel.h"

namespace preview {

namespace {

std::int64_t KeyOf(const ResultsModel::Match& match) {
    return match.fileGridRow * 4 + static_cast<std::int64_t>(NewlineKindOf(match.encoding));
}

}  // namespace

FileMatchLines::FileMatchLines(const ResultsModel& model, std::function<bool()> keepGoing)
    : model_(model), keepGoing_(std::move(keepGoing)) {}

std::optional<MatchLine> FileMatchLines::LineOf(const ResultsModel::Match& match) {
    // A member's bytes or a document's text are not the file on disk: their
    // lines are left unknown rather than counted in the container.
    if (match.fileGridRow < 0 || stopped_ || !match.member.isEmpty() || match.inText) {
        return std::nullopt;
    }
    const std::int64_t key = KeyOf(match);
    if (match.fileGridRow != currentFile_ && model_.ShowsAllRows()) {
        // In the search's order a file's rows come together: the files before are done.
        Forget();
    }
    currentFile_ = match.fileGridRow;
    const auto found = byKey_.find(key);
    const FileLines& file = found != byKey_.end() ? *found->second : Count(match, key);
    const std::int64_t offset = match.position - 1;
    const auto at = std::lower_bound(file.offsets.begin(), file.offsets.end(), offset);
    if (at == file.offsets.end() || *at != offset || file.lines.empty()) {
        return std::nullopt;
    }
    return file.lines[static_cast<std::size_t>(at - file.offsets.begin())];
}

// The offsets of the file's stored rows in the match's encoding's kind of line break:
// a file's rows follow its first one in the stored table.
std::vector<std::int64_t> FileMatchLines::OffsetsOf(const ResultsModel::Match& match) const {
    const NewlineKind kind = NewlineKindOf(match.encoding);
    std::vector<std::int64_t> offsets;
    ResultsModel::Match row;
    for (qint64 stored = match.fileGridRow;
         model_.ReadStoredMatch(stored, row) && row.fileGridRow == match.fileGridRow; ++stored) {
        if (NewlineKindOf(row.encoding) == kind) {
            offsets.push_back(row.position - 1);
        }
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}

const FileMatchLines::FileLines& FileMatchLines::Count(const ResultsModel::Match& match,
                                                       std::int64_t key) {
    FileLines file{key, OffsetsOf(match), {}};
    engine::ScanHandle handle;
    const bool readable = !file.offsets.empty() && handle.Open(match.path.toStdString()) &&
                          (!match.stamp.Known() || engine::StampOf(handle) == match.stamp);
    int reads = 0;
    const auto keepGoing = [&] {
        if (++reads % ReadsBetweenCalls == 0 && keepGoing_ && !keepGoing_()) {
            stopped_ = true;
        }
        return !stopped_;
    };
    const NewlineKind kind = NewlineKindOf(match.encoding);
    const auto places =
        readable ? LocateAscending(handle, kind, file.offsets, keepGoing) : std::nullopt;
    if (places) {
        unsigned char first[3] = {};
        const std::int64_t got = handle.ReadAt(first, sizeof first, 0);
        const std::int64_t mark = ByteOrderMarkLength(first, got, match.encoding);
        file.lines.reserve(places->size());
        for (std::size_t i = 0; i < places->size(); ++i) {
            const LinePlace& place = (*places)[i];
            // A byte-order mark is not part of the first line.
            const std::int64_t start =
                place.line == 1 ? std::min(mark, file.offsets[i]) : place.lineStart;
            file.lines.push_back({place.line, file.offsets[i] - start + 1});
        }
    }
    Keep(std::move(file));
    return kept_.back();
}

void FileMatchLines::Forget() {
    kept_.clear();
    byKey_.clear();
    keptRows_ = 0;
}

void FileMatchLines::Keep(FileLines lines) {
    keptRows_ += lines.offsets.size();
    kept_.push_back(std::move(lines));
    byKey_[kept_.back().key] = std::prev(kept_.end());
    while (keptRows_ > MaxKeptRows && kept_.size() > 1) {
        keptRows_ -= kept_.front().offsets.size();
        byKey_.erase(kept_.front().key);
        kept_.pop_front();
    }
}

}  // namespace preview
