#include "ui/results/ResultsText.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "ui/common/DisplayText.h"

namespace {

// Past this much text, a writer with a bound on its size takes room for all
// of it at once, so that the text grows without being moved: each move would
// copy it whole and, for a while, hold it twice.
constexpr qsizetype kReserveAfterBytes = qsizetype{1} << 20;
// Room beyond the bound for the line that passes it.
constexpr qsizetype kLastLineBytes = qsizetype{1} << 20;

void AppendNumber(std::string& out, qint64 number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

RangeTextWriter::RangeTextWriter(const ResultsModel& model, CellRange range)
    : model_(model),
      firstCol_(std::max(range.firstCol, 0)),
      lastCol_(std::min(range.lastCol, ResultsModel::kColumnCount - 1)),
      first_(std::max<qint64>(range.firstRow, 1)),
      last_(std::min(range.lastRow, model.GridRowCount() - 1)),
      next_(first_) {
    last_ = std::max(last_, first_ - 1);
}

bool RangeTextWriter::AppendRows(qint64 rows, qsizetype maxBytes) {
    if (lastCol_ < firstCol_) {
        next_ = last_ + 1;
    }
    for (const qint64 end = std::min(next_ + rows, last_ + 1); next_ < end; ++next_) {
        if (text_.size() > maxBytes) {
            return false;
        }
        if (!model_.ReadMatch(next_, match_)) {
            continue;
        }
        line_.clear();
        for (int col = firstCol_; col <= lastCol_; ++col) {
            AppendCell(col);
            line_ += col < lastCol_ ? '\t' : '\n';
        }
        if (text_.size() > kReserveAfterBytes && text_.capacity() < maxBytes &&
            maxBytes < std::numeric_limits<qsizetype>::max() - kLastLineBytes) {
            text_.reserve(maxBytes + kLastLineBytes);
        }
        text_.append(line_.data(), static_cast<qsizetype>(line_.size()));
    }
    return next_ <= last_ && text_.size() <= maxBytes;
}

void RangeTextWriter::AppendCell(int col) {
    if (const QString* typed = model_.TypedText(col, next_)) {
        const QByteArray utf8 = typed->toUtf8();
        line_.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        return;
    }
    switch (col) {
        case 0:
            if (shownPathRow_ != match_.fileGridRow) {
                shownPathRow_ = match_.fileGridRow;
                shownPath_ = PathDisplayText(match_.path).toUtf8();
            }
            line_.append(shownPath_.constData(), static_cast<std::size_t>(shownPath_.size()));
            return;
        case 1:
            AppendNumber(line_, match_.position);
            return;
        case 2:
            AppendQuoteDisplayUtf8(
                line_, std::string_view(match_.quote.constData(), std::size_t(match_.quote.size())),
                match_.encoding, match_.shape);
            return;
        default:
            if (match_.fileGridRow >= 0) {
                AppendNumber(line_, match_.size);
            }
    }
}

QString RangeText(const ResultsModel& model, int firstCol, int lastCol, qint64 firstRow,
                  qint64 lastRow) {
    RangeTextWriter writer(model, {firstCol, lastCol, firstRow, lastRow});
    while (writer.AppendRows(writer.RowCount())) {
    }
    return QString::fromUtf8(writer.Text());
}

CellRange AllMatchesRange(const ResultsModel& model) {
    // The stored table's empty last row holds no match; rows chosen to be
    // shown are all matches.
    const qint64 last = model.GridRowCount() - (model.ShowsAllRows() ? 2 : 1);
    return {0, ResultsModel::kColumnCount - 1, 1, last};
}

QString AllMatchesText(const ResultsModel& model) {
    const CellRange all = AllMatchesRange(model);
    return RangeText(model, all.firstCol, all.lastCol, all.firstRow, all.lastRow);
}
