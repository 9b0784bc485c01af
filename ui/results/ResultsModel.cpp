#include "ui/results/ResultsModel.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "ui/common/DisplayText.h"

namespace {

QString HeaderText(int col) {
    static const QString kHeaders[ResultsModel::kColumnCount] = {
        QStringLiteral("Ruta"), QStringLiteral("Posiciones"), QStringLiteral("Citas"),
        QStringLiteral("Tamaño")};
    return kHeaders[col];
}

}  // namespace

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent) {
    AppendEmptyRow();
    published_ = 1;
}

void ResultsModel::OpenFileBlock(const QByteArray& path, qint64 size) {
    if (GridRowCount() > 2) {
        AppendEmptyRow();  // the old last row stays empty as the separator
    }
    const qint64 last = rows_.size() - 1;
    const Piece piece = Store(path, std::numeric_limits<std::uint32_t>::max());
    const Block block{piece.offset, piece.length, size, last};
    if (!blocks_.empty() && blocks_.back().modelRow == last) {
        blocks_.back() = block;  // a second block opened in the same row replaces the first
    } else {
        blocks_.push_back(block);
    }
    Overwrite(last, 0);
    Overwrite(last, 3);
}

void ResultsModel::AddMatch(qint64 position, const QByteArray& quote) {
    const Piece piece = Store(quote, (1u << kQuoteLengthBits) - 1);
    Q_ASSERT(piece.offset < (std::uint64_t{1} << (64 - kQuoteLengthBits)));
    Row& row = rows_.back();
    row.position = position;
    row.quote = piece.offset << kQuoteLengthBits | piece.length;
    Overwrite(rows_.size() - 1, 1);
    Overwrite(rows_.size() - 1, 2);
    AppendEmptyRow();
}

void ResultsModel::PublishRows() {
    if (lastPublishedChanged_) {
        lastPublishedChanged_ = false;
        const int last = static_cast<int>(published_ - 1);
        emit dataChanged(index(last, 0), index(last, kColumnCount - 1));
    }
    if (rows_.size() > published_) {
        beginInsertRows(QModelIndex(), static_cast<int>(published_),
                        static_cast<int>(rows_.size() - 1));
        published_ = rows_.size();
        endInsertRows();
    }
}

void ResultsModel::Clear() {
    beginResetModel();
    rows_.clear();
    blocks_.clear();
    blocks_.shrink_to_fit();
    text_.Clear();
    edits_.clear();
    edits_.squeeze();
    AppendEmptyRow();
    published_ = 1;
    lastPublishedChanged_ = false;
    endResetModel();
}

qint64 ResultsModel::GridRowCount() const {
    return rows_.size() + 1;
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
            return QuoteDisplayText(bytes);
        default:
            return QString::fromLatin1(bytes);
    }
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
    return rows_.allocatedBytes() + static_cast<qint64>(blocks_.capacity() * sizeof(Block)) +
           text_.AllocatedBytes();
}

qint64 ResultsModel::NextFilledRow(int col, qint64 gridRow, int step) const {
    qint64 row = gridRow - 1;
    if (col == 1 || col == 2) {
        // Only separators and the last row lack a match: a step or two.
        for (; row >= 0 && row < published_; row += step) {
            if (rows_[row].position != kNoPosition) {
                return row + 1;
            }
        }
        return -1;
    }
    if ((col != 0 && col != 3) || row < 0 || row >= published_) {
        return -1;
    }
    // Path and size fill only a block's first row.
    const auto from =
        std::lower_bound(blocks_.begin(), blocks_.end(), row,
                         [](const Block& block, qint64 r) { return block.modelRow < r; });
    if (step > 0) {
        return from != blocks_.end() && from->modelRow < published_ ? from->modelRow + 1 : -1;
    }
    if (from != blocks_.end() && from->modelRow == row) {
        return row + 1;
    }
    return from == blocks_.begin() ? -1 : (from - 1)->modelRow + 1;
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(published_);
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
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

void ResultsModel::AppendEmptyRow() {
    rows_.push_back(Row{kNoPosition, 0});
}

// A write by the protocol replaces whatever the user typed into that cell.
void ResultsModel::Overwrite(qint64 modelRow, int col) {
    edits_.remove(EditKey(col, modelRow));
    if (modelRow < published_) {
        lastPublishedChanged_ = true;  // only the last published row is ever rewritten
    }
}

// Longer text than maxLength (16 MiB for a quote) is cut; quotes are a few
// hundred bytes and paths a few thousand at most.
ResultsModel::Piece ResultsModel::Store(const QByteArray& bytes, std::uint32_t maxLength) {
    const auto length = static_cast<std::uint32_t>(std::min<qsizetype>(bytes.size(), maxLength));
    return {text_.Append(std::string_view(bytes.constData(), length)), length};
}

QByteArray ResultsModel::Load(std::uint64_t offset, std::uint32_t length) const {
    QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
    text_.CopyOut(offset, length, out.data());
    return out;
}

QByteArray ResultsModel::StoredBytes(int col, qint64 modelRow) const {
    const Row& row = rows_[modelRow];
    switch (col) {
        case 1:
            return row.position == kNoPosition ? QByteArray() : QByteArray::number(row.position);
        case 2:
            return Load(row.quote >> kQuoteLengthBits,
                        static_cast<std::uint32_t>(row.quote & ((1u << kQuoteLengthBits) - 1)));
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

const ResultsModel::Block* ResultsModel::BlockAt(qint64 modelRow) const {
    const auto after =
        std::upper_bound(blocks_.begin(), blocks_.end(), modelRow,
                         [](qint64 row, const Block& block) { return row < block.modelRow; });
    if (after == blocks_.begin() || (after - 1)->modelRow != modelRow) {
        return nullptr;
    }
    return &*(after - 1);
}

const QString* ResultsModel::EditAt(int col, qint64 modelRow) const {
    if (edits_.isEmpty()) {
        return nullptr;
    }
    const auto it = edits_.constFind(EditKey(col, modelRow));
    return it == edits_.cend() ? nullptr : &it.value();
}
