// The rows the grid shows in place of the stored table: a sorted or filtered
// choice of match rows (ResultsOrder makes it).
#include <QtGlobal>
#include <algorithm>
#include <climits>
#include <utility>

#include "ui/common/DisplayText.h"
#include "ui/results/ResultsModel.h"

namespace {

constexpr qint64 kIntMax = INT_MAX;

}  // namespace

void ResultsModel::ShowRows(std::vector<std::uint32_t> modelRows) {
    beginResetModel();
    shown_ = std::move(modelRows);
    ordered_ = true;
    endResetModel();
}

void ResultsModel::AppendShownRows(std::span<const std::uint32_t> modelRows) {
    if (!ordered_ || modelRows.empty()) {
        return;
    }
    const qint64 first = qint64(shown_.size());
    const qint64 last = std::min<qint64>(first + qint64(modelRows.size()), kIntMax) - 1;
    const bool announce = first < kIntMax;
    if (announce) {
        beginInsertRows(QModelIndex(), int(first), int(last));
    }
    shown_.insert(shown_.end(), modelRows.begin(), modelRows.end());
    if (announce) {
        endInsertRows();
    }
}

void ResultsModel::ShowAllRows() {
    if (!ordered_) {
        return;
    }
    beginResetModel();
    shown_ = {};
    ordered_ = false;
    endResetModel();
}

// NextFileNamed over the rows shown: the next row from gridRow on, then from
// the top, whose file's name starts with prefix and differs from the row
// above's file.
qint64 ResultsModel::NextShownFileNamed(const QString& prefix, qint64 gridRow) const {
    const qint64 count = qint64(shown_.size());
    QByteArray path;
    qint64 lastBlock = -1;
    for (qint64 step = 0; step < count; ++step) {
        const qint64 index = (std::max<qint64>(gridRow - 1, 0) + step) % count;
        const qint64 block = BlockIndexAt(shown_[index]);
        if (block < 0 || block == lastBlock) {
            continue;
        }
        lastBlock = block;
        LoadInto(blocks_[block].pathOffset, blocks_[block].pathLength, path);
        if (PathDisplayText(FileNameOf(path)).startsWith(prefix, Qt::CaseInsensitive)) {
            return index + 1;
        }
    }
    return -1;
}
