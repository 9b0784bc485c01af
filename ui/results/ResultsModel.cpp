// The results table's storage: the row protocol, publishing, clearing, the
// memory budget, and the edits the view writes. Reading the cells and rows is
// in ResultsModelRead.cpp.
#include "ui/results/ResultsModel.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "ui/results/MemoryBudget.h"

namespace {

constexpr qint64 kIntMax = INT_MAX;

}  // namespace

ResultsModel::Row::Row(std::uint64_t storedPosition, std::uint64_t quote, unsigned before) {
    std::memcpy(bytes_, &quote, 8);
    const std::uint64_t field = std::uint64_t{before} << kPositionBits | storedPosition;
    const auto low = static_cast<std::uint32_t>(field);
    const auto high = static_cast<std::uint16_t>(field >> 32);
    std::memcpy(bytes_ + 8, &low, 4);
    std::memcpy(bytes_ + 12, &high, 2);
}

std::uint64_t ResultsModel::Row::PositionField() const {
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, bytes_ + 8, 4);
    std::memcpy(&high, bytes_ + 12, 2);
    return std::uint64_t{high} << 32 | low;
}

std::uint64_t ResultsModel::Row::StoredPosition() const {
    return PositionField() & kFarPosition;
}

unsigned ResultsModel::Row::Before() const {
    return static_cast<unsigned>(PositionField() >> kPositionBits);
}

std::uint64_t ResultsModel::Row::Quote() const {
    std::uint64_t quote = 0;
    std::memcpy(&quote, bytes_, 8);
    return quote;
}

ResultsModel::ResultsModel(QObject* parent)
    : QAbstractTableModel(parent), budget_(DefaultMemoryBudget()) {
    AppendEmptyRow();
    published_ = 1;
}

bool ResultsModel::OpenFileBlock(const QByteArray& path, qint64 size, bool byteSequence,
                                 const engine::FileStamp& stamp) {
    return OpenBlockOf(path, {}, 0, size, byteSequence, stamp);
}

bool ResultsModel::OpenBlockOf(const QByteArray& path, const QByteArray& member,
                               std::uint8_t inside, qint64 size, bool byteSequence,
                               const engine::FileStamp& stamp) {
    const bool addRow = rows_.size() > 1;  // the old last row stays empty as the separator
    const qint64 last = rows_.size() - (addRow ? 0 : 1);
    // A second block opened in the same row replaces the first.
    const bool replace = !addRow && blocks_.size() > 0 && blocks_.back().modelRow == last;
    const auto length = static_cast<std::uint32_t>(
        std::min<qsizetype>(path.size(), std::numeric_limits<std::uint32_t>::max()));
    const auto memberLength = static_cast<std::uint32_t>(
        std::min<qsizetype>(member.size(), std::numeric_limits<std::uint32_t>::max()));
    if (!MayGrow(addRow ? 1 : 0, replace ? 0 : 1, qint64{length} + memberLength)) {
        return false;
    }
    const std::uint64_t mark = text_.Used();
    if (addRow) {
        AppendEmptyRow();
    }
    const std::uint64_t pathOffset = text_.Append(std::string_view(path.constData(), length));
    if (memberLength > 0) {
        text_.Append(std::string_view(member.constData(), memberLength));
    }
    const Block block{pathOffset, length, size, last, byteSequence, stamp, memberLength, inside};
    if (replace) {
        blocks_.back() = block;
    } else {
        blocks_.push_back(block);
    }
    if (!replace || !openBlock_.pending) {
        openBlock_ = {true, addRow, mark};
    }
    Overwrite(last, 0);
    Overwrite(last, 3);
    return true;
}

bool ResultsModel::AddMatch(qint64 position, const QByteArray& quote, engine::QuoteShape shape,
                            engine::Encoding encoding) {
    const qint64 size = quote.size();
    const char* bytes = quote.constData();
    const bool shaped = ShapeFits(shape, size);
    // A shaped quote too long for a row keeps its context and the match's
    // first bytes; a quote of unknown shape keeps its first bytes.
    const qint64 length = std::min(size, kMaxQuoteBytes);
    const bool cut = shaped && (shape.cut || length < size);
    if (!MayGrow(1, 0, length)) {
        WithdrawOpenBlock();
        return false;
    }
    const std::uint64_t offset = text_.Used();
    const qint64 tail = shape.after + 1;  // of a shaped quote: its "]" and what follows
    char* at = text_.AppendInPlace(std::uint64_t(length));
    if (at != nullptr) {  // the common case: the quote fits in the last chunk
        std::memcpy(at, bytes, std::size_t(length));
        if (shaped && length < size) {
            std::memcpy(at + length - tail, bytes + size - tail, std::size_t(tail));
        }
    } else if (!shaped || length == size) {
        text_.Append(std::string_view(bytes, std::size_t(length)));
    } else {
        text_.Append(std::string_view(bytes, std::size_t(length - tail)));
        text_.Append(std::string_view(bytes + size - tail, std::size_t(tail)));
    }
    if (shaped) {
        const char mark = ShapeMark(shape.after, cut);
        if (at != nullptr) {
            at[shape.before] = mark;
        } else {
            text_.Overwrite(offset + std::uint64_t(shape.before), mark);
        }
    }
    const bool near = position >= 0 && position < kNearPositions;
    if (!near) {
        farPositions_.insert(rows_.size() - 1, position);
    }
    rows_.back() = Row(near ? static_cast<std::uint64_t>(position) + 1 : kFarPosition,
                       QuoteField(offset, shaped, encoding, std::uint64_t(length)),
                       shaped ? unsigned(shape.before) : 0u);
    ++matchRows_;
    openBlock_ = {};
    Overwrite(rows_.size() - 1, 1);
    Overwrite(rows_.size() - 1, 2);
    AppendEmptyRow();
    return true;
}

bool ResultsModel::AddMatch(qint64 position, const QByteArray& quote, engine::Encoding encoding) {
    return AddMatch(position, quote, engine::QuoteShape{.before = -1, .after = -1}, encoding);
}

qint64 ResultsModel::AddMatches(std::span<const engine::QuotedMatch> matches,
                                std::string_view quotes) {
    const auto count = static_cast<qint64>(matches.size());
    qint64 added = 0;
    while (added < count) {
        const qint64 run = AddRun(matches.subspan(static_cast<std::size_t>(added)), quotes);
        if (run > 0) {
            added += run;
            continue;
        }
        const engine::QuotedMatch& match = matches[static_cast<std::size_t>(added)];
        const QByteArray quote =
            QByteArray::fromRawData(quotes.data() + match.quoteAt, qsizetype(match.quoteSize));
        if (!AddMatch(match.position, quote, match.shape, match.encoding)) {
            break;
        }
        ++added;
    }
    return added;
}

// The common case with one copy: the first matches whose shaped quotes lie
// end to end in `quotes`, each short enough for a row and at a position a row
// holds, as many as the last text chunk has room for, when the budget lets
// them all in. Returns how many it stored: 0 when the first is not such a
// match, and AddMatch takes it.
qint64 ResultsModel::AddRun(std::span<const engine::QuotedMatch> matches, std::string_view quotes) {
    if (!edits_.isEmpty() || matches.empty()) {
        return 0;  // AddMatch drops what the user typed in the rows it writes
    }
    const std::uint32_t begin = matches.front().quoteAt;
    const std::uint64_t room = text_.RoomInPlace();
    std::uint64_t end = begin;
    std::size_t count = 0;
    for (const engine::QuotedMatch& match : matches) {
        const bool fits = ShapeFits(match.shape, match.quoteSize) &&
                          match.quoteSize <= kMaxQuoteBytes && match.position >= 0 &&
                          match.position < kNearPositions;
        if (!fits || match.quoteAt != end || end + match.quoteSize - begin > room) {
            break;
        }
        end += match.quoteSize;
        ++count;
    }
    const auto textBytes = static_cast<qint64>(end - begin);
    if (count == 0 || !MayGrow(qint64(count), 0, textBytes)) {
        return 0;  // AddMatch stores what still fits, and withdraws an empty block
    }
    const std::uint64_t offset = text_.Used();
    char* at = text_.AppendInPlace(std::uint64_t(textBytes));
    std::memcpy(at, quotes.data() + begin, std::size_t(textBytes));
    const qint64 firstRow = rows_.size() - 1;  // the empty last row takes the first match
    for (std::size_t i = 0; i < count; ++i) {
        const engine::QuotedMatch& match = matches[i];
        const std::uint64_t inRun = match.quoteAt - begin;
        at[inRun + std::uint64_t(match.shape.before)] =
            ShapeMark(match.shape.after, match.shape.cut);
        const Row row(static_cast<std::uint64_t>(match.position) + 1,
                      QuoteField(offset + inRun, true, match.encoding, match.quoteSize),
                      unsigned(match.shape.before));
        if (i == 0) {
            rows_.back() = row;
        } else {
            rows_.push_back(row);
        }
    }
    AppendEmptyRow();
    matchRows_ += qint64(count);
    openBlock_ = {};
    MarkChanged(firstRow);
    return qint64(count);
}

void ResultsModel::PublishRows() {
    if (ordered_) {
        // The views show a chosen list; stored row numbers mean nothing to them.
        lastPublishedChanged_ = false;
        if (rows_.size() > published_) {
            published_ = rows_.size();
            emit StoredRowsPublished();
        }
        return;
    }
    if (lastPublishedChanged_) {
        lastPublishedChanged_ = false;
        const qint64 last = published_ - 1;
        if (last < kIntMax) {
            emit dataChanged(index(static_cast<int>(last), 0),
                             index(static_cast<int>(last), kColumnCount - 1));
        }
    }
    if (rows_.size() > published_) {
        // Views see at most INT_MAX rows; the rows beyond stay stored.
        const bool announce = published_ < kIntMax;
        if (announce) {
            beginInsertRows(QModelIndex(), static_cast<int>(published_),
                            static_cast<int>(std::min<qint64>(rows_.size(), kIntMax) - 1));
        }
        published_ = rows_.size();
        if (announce) {
            endInsertRows();
        }
    }
}

void ResultsModel::Clear() {
    beginResetModel();
    KeepChunksForSnapshots();
    rows_.clear();
    blocks_.clear();
    text_.Clear();
    edits_.clear();
    edits_.squeeze();
    farPositions_.clear();
    farPositions_.squeeze();
    textPlaces_.clear();
    textPlaces_.squeeze();
    memberBlocks_ = 0;
    AppendEmptyRow();
    published_ = 1;
    matchRows_ = 0;
    openBlock_ = {};
    lastPublishedChanged_ = false;
    shown_ = {};
    ordered_ = false;
    endResetModel();
}

void ResultsModel::SetMemoryBudget(qint64 bytes) {
    budget_ = bytes;
}

qint64 ResultsModel::MemoryBudget() const {
    return budget_;
}

qint64 ResultsModel::SetAside(qint64 bytes) {
    // The next growth takes a chunk of each kind of storage at most.
    constexpr qint64 kGrowth = 3 * qint64(LargeChunkBytes);
    const qint64 room = budget_ - StorageBytes() - kGrowth;
    setAside_ = std::clamp<qint64>(bytes, 0, std::max<qint64>(room, 0));
    return setAside_;
}

qint64 ResultsModel::GridRowCount() const {
    return (ordered_ ? qint64(shown_.size()) : rows_.size()) + 1;
}

qint64 ResultsModel::MatchRowCount() const {
    return ordered_ ? qint64(shown_.size()) : matchRows_;
}

qint64 ResultsModel::StorageBytes() const {
    return rows_.allocatedBytes() + blocks_.allocatedBytes() + text_.AllocatedBytes();
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    const qint64 rows = ordered_ ? qint64(shown_.size()) : published_;
    return parent.isValid() ? 0 : static_cast<int>(std::min(rows, kIntMax));
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    return index.isValid() ? base | Qt::ItemIsEditable : base;
}

bool ResultsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return false;
    }
    const QString text = value.toString();
    // An edit that changes nothing must not replace the exact stored bytes
    // by their decoded copy.
    if (text == CellText(index.column(), index.row() + 1)) {
        return true;
    }
    edits_.insert(EditKey(index.column(), ModelRow(index.row() + 1)), text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

// Checks the budget, then allocates every chunk the next write needs, so the
// write itself can no longer fail half done.
bool ResultsModel::MayGrow(qint64 newRows, qint64 newBlocks, qint64 textBytes) {
    if (text_.Used() + textBytes >= kMaxTextBytes) {
        return false;
    }
    if (rows_.size() + newRows <= rows_.capacity() &&
        blocks_.size() + newBlocks <= blocks_.capacity() &&
        text_.Used() + textBytes <= text_.Capacity()) {
        return true;  // nothing to allocate: the common case, kept cheap
    }
    const qint64 needed = rows_.BytesToReserve(rows_.size() + newRows) +
                          blocks_.BytesToReserve(blocks_.size() + newBlocks) +
                          text_.BytesToAppend(textBytes);
    if (StorageBytes() + needed + setAside_ > budget_) {
        return false;
    }
    try {
        rows_.Reserve(rows_.size() + newRows);
        blocks_.Reserve(blocks_.size() + newBlocks);
        text_.Reserve(textBytes);
    } catch (const std::bad_alloc&) {
        return false;  // what was reserved stays for later rows
    }
    return true;
}

void ResultsModel::AppendEmptyRow() {
    rows_.push_back(Row{});
}

// Takes back the last block while it has no match: its path, its cells, and
// the separator row opened for it.
void ResultsModel::WithdrawOpenBlock() {
    if (!openBlock_.pending) {
        return;
    }
    const OpenBlock open = std::exchange(openBlock_, {});
    blocks_.pop_back();
    text_.Truncate(open.textMark);
    const qint64 last = rows_.size() - 1;
    if (!open.addedRow) {
        MarkChanged(last);
        return;
    }
    const bool announce = !ordered_ && last < published_ && last < kIntMax;
    if (announce) {
        beginRemoveRows(QModelIndex(), static_cast<int>(last), static_cast<int>(last));
    }
    rows_.pop_back();
    for (int col = 0; col < kColumnCount; ++col) {
        edits_.remove(EditKey(col, last));  // not to reappear on the next row there
    }
    published_ = std::min<qint64>(published_, rows_.size());
    if (announce) {
        endRemoveRows();
    }
}

// A write by the protocol replaces whatever the user typed into that cell.
void ResultsModel::Overwrite(qint64 modelRow, int col) {
    if (!edits_.isEmpty()) {
        edits_.remove(EditKey(col, modelRow));
    }
    MarkChanged(modelRow);
}

void ResultsModel::MarkChanged(qint64 modelRow) {
    if (modelRow < published_) {
        lastPublishedChanged_ = true;  // only the last published row is ever rewritten
    }
}
