#include "ui/results/ResultsModel.h"

#include <QStringList>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "ui/common/DisplayText.h"
#include "ui/results/MemoryBudget.h"

namespace {

constexpr qint64 kIntMax = INT_MAX;

QString HeaderText(int col) {
    static const QString kHeaders[ResultsModel::kColumnCount] = {
        QStringLiteral("Ruta"), QStringLiteral("Posiciones"), QStringLiteral("Citas"),
        QStringLiteral("Tamaño")};
    return kHeaders[col];
}

}  // namespace

ResultsModel::Row::Row(std::uint64_t storedPosition, std::uint64_t quote) {
    std::memcpy(bytes_, &quote, 8);
    const auto low = static_cast<std::uint32_t>(storedPosition);
    const auto high = static_cast<std::uint16_t>(storedPosition >> 32);
    std::memcpy(bytes_ + 8, &low, 4);
    std::memcpy(bytes_ + 12, &high, 2);
}

std::uint64_t ResultsModel::Row::StoredPosition() const {
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, bytes_ + 8, 4);
    std::memcpy(&high, bytes_ + 12, 2);
    return std::uint64_t{high} << 32 | low;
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

bool ResultsModel::OpenFileBlock(const QByteArray& path, qint64 size, ByteQuotes bytes) {
    const bool addRow = GridRowCount() > 2;  // the old last row stays empty as the separator
    const qint64 last = rows_.size() - (addRow ? 0 : 1);
    // A second block opened in the same row replaces the first.
    const bool replace = !addRow && blocks_.size() > 0 && blocks_.back().modelRow == last;
    const auto length = static_cast<std::uint32_t>(
        std::min<qsizetype>(path.size(), std::numeric_limits<std::uint32_t>::max()));
    if (!MayGrow(addRow ? 1 : 0, replace ? 0 : 1, length)) {
        return false;
    }
    const std::uint64_t mark = text_.Used();
    if (addRow) {
        AppendEmptyRow();
    }
    const Block block{text_.Append(std::string_view(path.constData(), length)), length, size, last,
                      bytes};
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

bool ResultsModel::AddMatch(qint64 position, const QByteArray& quote, engine::Encoding encoding) {
    const auto length = static_cast<std::uint32_t>(std::min<qint64>(quote.size(), kMaxQuoteBytes));
    if (!MayGrow(1, 0, length)) {
        WithdrawOpenBlock();
        return false;
    }
    const std::uint64_t offset = text_.Append(std::string_view(quote.constData(), length));
    const bool near = position >= 0 && static_cast<std::uint64_t>(position) < kFarPosition - 1;
    if (!near) {
        farPositions_.insert(rows_.size() - 1, position);
    }
    rows_.back() =
        Row(near ? static_cast<std::uint64_t>(position) + 1 : kFarPosition,
            offset << kQuoteOffsetShift |
                std::uint64_t{static_cast<std::uint8_t>(encoding)} << kQuoteLengthBits | length);
    ++matchRows_;
    openBlock_ = {};
    Overwrite(rows_.size() - 1, 1);
    Overwrite(rows_.size() - 1, 2);
    AppendEmptyRow();
    return true;
}

void ResultsModel::PublishRows() {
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
    rows_.clear();
    blocks_.clear();
    text_.Clear();
    edits_.clear();
    edits_.squeeze();
    farPositions_.clear();
    farPositions_.squeeze();
    AppendEmptyRow();
    published_ = 1;
    matchRows_ = 0;
    openBlock_ = {};
    lastPublishedChanged_ = false;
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
    return rows_.size() + 1;
}

qint64 ResultsModel::MatchRowCount() const {
    return matchRows_;
}

QString ResultsModel::CellText(int col, qint64 gridRow) const {
    if (col < 0 || col >= kColumnCount || gridRow < 0 || gridRow >= GridRowCount()) {
        return {};
    }
    if (gridRow == 0) {
        return HeaderText(col);
    }
    if (const QString* edit = EditAt(col, gridRow - 1)) {
        return *edit;
    }
    const QByteArray bytes = StoredBytes(col, gridRow - 1);
    switch (col) {
        case 0:
            return PathDisplayText(bytes);
        case 2:
            return QuoteDisplayText(bytes, QuoteEncoding(rows_[gridRow - 1].Quote()));
        default:
            return QString::fromLatin1(bytes);
    }
}

QString ResultsModel::CellToolTip(int col, qint64 gridRow) const {
    const QString text = gridRow > 0 ? CellText(col, gridRow) : QString();
    if (text.isEmpty()) {
        return {};
    }
    QStringList lines{text};
    const Row& row = rows_[gridRow - 1];
    const qint64 position = PositionAt(gridRow - 1);
    const bool isMatch = position != kNoPosition;
    if (isMatch) {
        lines << QStringLiteral("Posición: ") + QString::number(position);
    }
    if (const Block* file = FileOf(gridRow - 1)) {
        lines << QStringLiteral("Tamaño: ") + QString::number(file->size);
    }
    if (isMatch && col == 2) {
        lines << QStringLiteral("Codificación: ") +
                     QLatin1StringView(engine::EncodingName(QuoteEncoding(row.Quote())));
        const Block* file = FileOf(gridRow - 1);
        if (file != nullptr && file->bytes.length > 0) {
            const QString hex = MatchHexLine(*file, gridRow - 1, position);
            if (!hex.isEmpty()) {
                lines << hex;
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString ResultsModel::MatchHexLine(const Block& file, qint64 modelRow, qint64 position) const {
    const QByteArray quote = StoredBytes(2, modelRow);
    // The context before the match is the radius, or less at the file's start.
    const qint64 before = std::min<qint64>(file.bytes.radius, position - 1);
    const qint64 length = file.bytes.length;
    const bool bracketed = before >= 0 && quote.size() >= before + length + 2 &&
                           quote[before] == '[' && quote[before + length + 1] == ']';
    if (!bracketed) {
        return {};
    }
    return QStringLiteral("Bytes: ") +
           QString::fromLatin1(quote.mid(before + 1, length).toHex(' ').toUpper());
}

QByteArray ResultsModel::CellBytes(int col, qint64 gridRow) const {
    if (col < 0 || col >= kColumnCount || gridRow < 0 || gridRow >= GridRowCount()) {
        return {};
    }
    if (gridRow == 0) {
        return HeaderText(col).toUtf8();
    }
    if (const QString* edit = EditAt(col, gridRow - 1)) {
        return edit->toUtf8();
    }
    return StoredBytes(col, gridRow - 1);
}

qint64 ResultsModel::StorageBytes() const {
    return rows_.allocatedBytes() + blocks_.allocatedBytes() + text_.AllocatedBytes();
}

bool ResultsModel::ReadMatch(qint64 gridRow, Match& match) const {
    if (gridRow < 1 || gridRow >= GridRowCount()) {
        return false;
    }
    const qint64 modelRow = gridRow - 1;
    const Row& row = rows_[modelRow];
    match.position = PositionAt(modelRow);
    if (match.position == kNoPosition) {
        return false;
    }
    match.encoding = QuoteEncoding(row.Quote());
    LoadInto(QuoteOffset(row.Quote()), QuoteLength(row.Quote()), match.quote);
    match.blockHint = BlockIndexOf(modelRow, match.blockHint);
    if (match.blockHint < 0) {
        match.fileGridRow = -1;
        match.path.clear();
        match.size = 0;
        return true;
    }
    const Block& block = blocks_[match.blockHint];
    if (match.fileGridRow != block.modelRow + 1) {
        match.fileGridRow = block.modelRow + 1;
        LoadInto(block.pathOffset, block.pathLength, match.path);
        match.size = block.size;
    }
    return true;
}

const QString* ResultsModel::TypedText(int col, qint64 gridRow) const {
    if (col < 0 || col >= kColumnCount || gridRow < 1 || gridRow >= GridRowCount()) {
        return nullptr;
    }
    return EditAt(col, gridRow - 1);
}

bool ResultsModel::HasTypedText() const {
    return !edits_.isEmpty();
}

qint64 ResultsModel::NextFilledRow(int col, qint64 gridRow, int step) const {
    qint64 row = gridRow - 1;
    if (col == 1 || col == 2) {
        // Only separators and the last row lack a match: a step or two.
        for (; row >= 0 && row < published_; row += step) {
            if (rows_[row].StoredPosition() != 0) {
                return row + 1;
            }
        }
        return -1;
    }
    if ((col != 0 && col != 3) || row < 0 || row >= published_) {
        return -1;
    }
    // Path and size fill only a block's first row.
    const qint64 atOrAbove = BlockIndexAt(row);
    const bool own = atOrAbove >= 0 && blocks_[atOrAbove].modelRow == row;
    if (step < 0) {
        return atOrAbove >= 0 ? blocks_[atOrAbove].modelRow + 1 : -1;
    }
    const qint64 next = own ? atOrAbove : atOrAbove + 1;
    return next < blocks_.size() && blocks_[next].modelRow < published_ ? blocks_[next].modelRow + 1
                                                                        : -1;
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::min(published_, kIntMax));
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    if (role == Qt::ToolTipRole) {
        const QString tip = CellToolTip(index.column(), index.row() + 1);
        if (tip.isEmpty()) {
            return {};
        }
        // Quotes of markup files would otherwise show as formatted text.
        return Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip, Qt::WhiteSpacePre) : tip;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    return CellText(index.column(), index.row() + 1);
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kColumnCount) {
        return HeaderText(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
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
    edits_.insert(EditKey(index.column(), index.row()), text);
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
    const bool announce = last < published_ && last < kIntMax;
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

QByteArray ResultsModel::Load(std::uint64_t offset, std::uint32_t length) const {
    QByteArray out;
    LoadInto(offset, length, out);
    return out;
}

void ResultsModel::LoadInto(std::uint64_t offset, std::uint32_t length, QByteArray& out) const {
    out.resize(static_cast<qsizetype>(length));
    text_.CopyOut(offset, length, out.data());
}

QByteArray ResultsModel::StoredBytes(int col, qint64 modelRow) const {
    const Row& row = rows_[modelRow];
    switch (col) {
        case 1:
            return row.StoredPosition() == 0 ? QByteArray()
                                             : QByteArray::number(PositionAt(modelRow));
        case 2:
            return Load(QuoteOffset(row.Quote()), QuoteLength(row.Quote()));
        default: {
            const Block* block = BlockAt(modelRow);
            if (!block) {
                return {};
            }
            return col == 0 ? Load(block->pathOffset, block->pathLength)
                            : QByteArray::number(block->size);
        }
    }
}

// The last block that opens at or above modelRow, or -1.
qint64 ResultsModel::BlockIndexAt(qint64 modelRow) const {
    qint64 low = 0;
    qint64 high = blocks_.size();
    while (low < high) {
        const qint64 mid = low + (high - low) / 2;
        if (blocks_[mid].modelRow <= modelRow) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low - 1;
}

// Like BlockIndexAt, first trying hint and the block after it: rows read in
// order mostly stay in one block or enter the next.
qint64 ResultsModel::BlockIndexOf(qint64 modelRow, qint64 hint) const {
    const auto covers = [&](qint64 i) {
        return i >= 0 && i < blocks_.size() && blocks_[i].modelRow <= modelRow &&
               (i + 1 == blocks_.size() || blocks_[i + 1].modelRow > modelRow);
    };
    if (covers(hint)) {
        return hint;
    }
    if (covers(hint + 1)) {
        return hint + 1;
    }
    return BlockIndexAt(modelRow);
}

const ResultsModel::Block* ResultsModel::BlockAt(qint64 modelRow) const {
    const qint64 i = BlockIndexAt(modelRow);
    return i >= 0 && blocks_[i].modelRow == modelRow ? &blocks_[i] : nullptr;
}

// The file a row belongs to: its own block, or for a match row the block
// above it. Separator rows belong to no file.
const ResultsModel::Block* ResultsModel::FileOf(qint64 modelRow) const {
    const qint64 i = BlockIndexAt(modelRow);
    if (i < 0) {
        return nullptr;
    }
    const bool own = blocks_[i].modelRow == modelRow;
    return own || rows_[modelRow].StoredPosition() != 0 ? &blocks_[i] : nullptr;
}

const QString* ResultsModel::EditAt(int col, qint64 modelRow) const {
    if (edits_.isEmpty()) {
        return nullptr;
    }
    const auto it = edits_.constFind(EditKey(col, modelRow));
    return it == edits_.cend() ? nullptr : &it.value();
}

qint64 ResultsModel::PositionAt(qint64 modelRow) const {
    const std::uint64_t stored = rows_[modelRow].StoredPosition();
    if (stored == 0) {
        return kNoPosition;
    }
    return stored == kFarPosition ? farPositions_.value(modelRow, kNoPosition)
                                  : static_cast<qint64>(stored - 1);
}
