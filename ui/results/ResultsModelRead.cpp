// Reading the results table: what each cell shows and holds, the match rows
// for copy and export, and the searches behind the grid's keys.
#include <QStringList>
#include <QTextDocument>
#include <algorithm>

#include "ui/common/DisplayText.h"
#include "ui/common/NativeBytes.h"
#include "ui/results/GridCells.h"
#include "ui/results/ResultsModel.h"

namespace {

// The index is not checked here: CellText, CellBytes and headerData each test col against
// kColumnCount before calling.
QString HeaderText(int col) {
    static const QString kHeaders[ResultsModel::kColumnCount] = {
        QStringLiteral("Ruta"), QStringLiteral("Posiciones"), QStringLiteral("Citas"),
        QStringLiteral("Tamaño")};
    return kHeaders[col];
}

}  // namespace

// Sources are tried in order: header, typed text, then the stored row. Typed text therefore also
// shows in cells that are empty in the store, such as those of a separator row.
QString ResultsModel::CellText(int col, qint64 gridRow) const {
    if (col < 0 || col >= kColumnCount || gridRow < 0 || gridRow >= GridRowCount()) {
        return {};
    }
    if (gridRow == 0) {
        return HeaderText(col);
    }
    const qint64 modelRow = ModelRow(gridRow);
    if (const QString* edit = EditAt(col, modelRow)) {
        return *edit;
    }
    if (col == 2) {
        return QuoteText(modelRow);
    }
    const QByteArray bytes = StoredBytes(col, modelRow);
    if (col == 0) {
        return PathDisplayText(bytes);
    }
    // Empty bytes mean the cell has no number. They must be told apart before parsing, because
    // toLongLong gives 0 for them and the cell would then show a zero.
    return bytes.isEmpty() ? QString() : CountText(bytes.toLongLong());
}

QString ResultsModel::CellToolTip(int col, qint64 gridRow) const {
    // The header is left out because it has no model row behind it. CellText also returns ""
    // outside the table, so leaving on empty text is what guarantees a valid row for ModelRow and
    // rows_ below.
    const QString text = gridRow > 0 ? CellText(col, gridRow) : QString();
    if (text.isEmpty()) {
        return {};
    }
    QStringList lines{text};
    const qint64 modelRow = ModelRow(gridRow);
    const Row& row = rows_[modelRow];
    const qint64 position = PositionAt(modelRow);
    // Position 0 is a real match at the file's start, so a missing match is recognised by
    // kNoPosition and not by zero.
    const bool isMatch = position != kNoPosition;
    if (isMatch && col == 2) {
        lines << QStringLiteral("Archivo: ") + FilePathText(gridRow);
    }
    if (isMatch) {
        lines << QStringLiteral("Posición: ") + CountText(position);
    }
    // A separator row reaches this point only when the user typed into it; FileOf is then null and
    // the size line is left out.
    if (const Block* file = FileOf(modelRow)) {
        lines << QStringLiteral("Tamaño: ") + CountText(file->size);
        AddInsideLines(*file, modelRow, lines);
    }
    if (isMatch && col == 2) {
        lines << QStringLiteral("Codificación: ") +
                     QLatin1StringView(engine::EncodingName(QuoteEncoding(row.Quote())));
        const Block* file = FileOf(modelRow);
        if (file != nullptr && file->byteSequence) {
            const QString hex = MatchHexLine(row);
            if (!hex.isEmpty()) {
                lines << hex;
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString ResultsModel::FilePathText(qint64 gridRow) const {
    if (gridRow <= 0 || gridRow >= GridRowCount()) {
        return {};
    }
    const Block* file = FileOf(ModelRow(gridRow));
    return file != nullptr ? PathDisplayText(Load(file->pathOffset, file->pathLength)) : QString();
}

// Works on the restored quote, whose brackets are in place. For "ab[PK]cd", before and after are
// both 2 and the size is 8, so from is 3 and length is 8 - 2 - 1 - 3 = 2, which gives "Bytes: 50
// 4B". A quote stored without a shape gives "", since nothing tells where its match lies.
QString ResultsModel::MatchHexLine(const Row& row) const {
    QByteArray quote;
    const std::optional<engine::QuoteShape> shape = LoadQuote(row, quote);
    if (!shape) {
        return {};
    }
    const qsizetype from = shape->before + 1;
    const qsizetype length = quote.size() - shape->after - 1 - from;
    // An empty match, "[]", ends here. The test also keeps a negative length from mid, which would
    // take it as everything up to the end.
    if (length <= 0) {
        return {};
    }
    return QStringLiteral("Bytes: ") +
           QString::fromLatin1(quote.mid(from, length).toHex(' ').toUpper());
}

// Follows the same precedence as CellText but skips the display conversions, so paths and quotes
// keep their exact bytes and numbers stay plain digits.
QByteArray ResultsModel::CellBytes(int col, qint64 gridRow) const {
    if (col < 0 || col >= kColumnCount || gridRow < 0 || gridRow >= GridRowCount()) {
        return {};
    }
    if (gridRow == 0) {
        return HeaderText(col).toUtf8();
    }
    const qint64 modelRow = ModelRow(gridRow);
    if (const QString* edit = EditAt(col, modelRow)) {
        return edit->toUtf8();
    }
    return StoredBytes(col, modelRow);
}

bool ResultsModel::ReadMatch(qint64 gridRow, Match& match) const {
    if (gridRow < 1 || gridRow >= GridRowCount()) {
        return false;
    }
    // ModelRow counts from 0 while ReadStoredMatch takes a stored grid row, where the header is
    // row 0; hence the + 1.
    return ReadStoredMatch(ModelRow(gridRow) + 1, match);
}

// The limit is rows_.size() and not published_, so rows still waiting for PublishRows can be read
// too. For a row without a match, position becomes kNoPosition and the other fields keep what the
// previous read left, so a caller must not use them after false.
bool ResultsModel::ReadStoredMatch(qint64 storedGridRow, Match& match) const {
    if (storedGridRow < 1 || storedGridRow > rows_.size()) {
        return false;
    }
    const qint64 modelRow = storedGridRow - 1;
    const Row& row = rows_[modelRow];
    match.position = PositionAt(modelRow);
    if (match.position == kNoPosition) {
        return false;
    }
    match.encoding = QuoteEncoding(row.Quote());
    match.shape = LoadQuote(row, match.quote);
    match.blockHint = BlockIndexOf(modelRow, match.blockHint);
    // The Match is reused, so everything left from an earlier row's file has to be reset. Setting
    // fileGridRow to -1 also forces a reload when a later row has a block again.
    if (match.blockHint < 0) {
        match.fileGridRow = -1;
        match.path.clear();
        match.size = 0;
        match.stamp = {};
        match.member.clear();
        match.inText = false;
        match.place.clear();
        match.page = 0;
        return true;
    }
    const Block& block = blocks_[match.blockHint];
    // The row where a block opens identifies its file, so path, size, stamp and member are loaded
    // once per block. A Match must not be carried across Clear: a new block could open at the same
    // row, and the old file's fields would stay.
    if (match.fileGridRow != block.modelRow + 1) {
        match.fileGridRow = block.modelRow + 1;
        LoadInto(block.pathOffset, block.pathLength, match.path);
        match.size = block.size;
        match.stamp = block.stamp;
        match.member = MemberOf(block);
        match.inText = (block.inside & InsideText) != 0;
    }
    // Place and page belong to the single match, not to the block, so they are reset for every
    // row, including rows with no entry in textPlaces_.
    match.place.clear();
    match.page = 0;
    if (match.inText) {
        const auto place = textPlaces_.constFind(modelRow);
        if (place != textPlaces_.cend()) {
            match.place = place->where;
            match.page = place->page;
        }
    }
    return true;
}

// The pointer looks into edits_ and lasts only until that hash changes.
const QString* ResultsModel::TypedText(int col, qint64 gridRow) const {
    if (col < 0 || col >= kColumnCount || gridRow < 1 || gridRow >= GridRowCount()) {
        return nullptr;
    }
    return EditAt(col, ModelRow(gridRow));
}

bool ResultsModel::HasTypedText() const {
    return !edits_.isEmpty();
}

qint64 ResultsModel::NextFilledRow(int col, qint64 gridRow, int step) const {
    if (ordered_) {
        // Every row shown is a match, every cell of it filled.
        const bool inTable = col >= 0 && col < kColumnCount && gridRow >= 1;
        return inTable && gridRow < GridRowCount() ? gridRow : -1;
    }
    // From here on row is a model row, counted from 0; each result adds 1 to become a grid row
    // again.
    qint64 row = gridRow - 1;
    if (col == 1 || col == 2) {
        // Only separators and the last row lack a match: a step or two.
        for (; row >= 0 && row < published_; row += step) {
            // The raw field is enough here: 0 marks an empty cell, and a far position holds the
            // nonzero marker kFarPosition, so farPositions_ need not be consulted.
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
    // With blocks opening at model rows 0, 5 and 9, row 5 is its own answer in both directions
    // (grid row 6). From row 6, going up gives grid row 6 and going down gives grid row 10.
    const bool own = atOrAbove >= 0 && blocks_[atOrAbove].modelRow == row;
    if (step < 0) {
        return atOrAbove >= 0 ? blocks_[atOrAbove].modelRow + 1 : -1;
    }
    const qint64 next = own ? atOrAbove : atOrAbove + 1;
    // Blocks are stored before their rows are published, so the next one may still be invisible to
    // the views. Going up needs no such test, as row itself is already below published_.
    return next < blocks_.size() && blocks_[next].modelRow < published_ ? blocks_[next].modelRow + 1
                                                                        : -1;
}

qint64 ResultsModel::NextFileNamed(const QString& prefix, qint64 gridRow) const {
    const qint64 count = blocks_.size();
    if (prefix.isEmpty() || count == 0) {
        return -1;
    }
    if (ordered_) {
        return NextShownFileNamed(prefix, gridRow);
    }
    // Finds the last block strictly above gridRow and takes the one after it, so a block opening
    // exactly at gridRow is tried first. With blocks at model rows 0, 5 and 9, grid row 6 is model
    // row 5; BlockIndexAt(4) is 0 and first becomes 1.
    const qint64 first = std::max<qint64>(BlockIndexAt(gridRow - 2) + 1, 0);
    QByteArray path;
    for (qint64 step = 0; step < count; ++step) {
        // When no block opens from gridRow on, first equals count and the remainder sends the
        // search to the top. Each block is visited once.
        const Block& block = blocks_[(first + step) % count];
        // Skipped and not ended here, because after the unpublished blocks at the bottom the
        // search still wraps round to published ones at the top.
        if (block.modelRow >= published_) {
            continue;
        }
        LoadInto(block.pathOffset, block.pathLength, path);
        // Compared as display text, so the prefix is matched against the name in the form the user
        // sees.
        if (PathDisplayText(FileNameOf(path)).startsWith(prefix, Qt::CaseInsensitive)) {
            return block.modelRow + 1;
        }
    }
    return -1;
}

// The views never get the header as a row: index row 0 is grid row 1, hence the + 1 in each call.
// Display and edit roles return the same text, so an editor opens with what the cell shows.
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
    if (role == kFilePathRole) {
        return FilePathText(index.row() + 1);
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

QByteArray ResultsModel::FileNameOf(const QByteArray& path) {
    return PathLastPart(path);
}

QByteArray ResultsModel::Load(std::uint64_t offset, std::uint32_t length) const {
    QByteArray out;
    LoadInto(offset, length, out);
    return out;
}

// The resize must come first, as CopyOut writes length bytes straight into out's buffer. Passing
// the same array again lets it reuse its capacity.
void ResultsModel::LoadInto(std::uint64_t offset, std::uint32_t length, QByteArray& out) const {
    out.resize(static_cast<qsizetype>(length));
    text_.CopyOut(offset, length, out.data());
}

// Text read straight from the arena has a packed byte in place of a shaped quote's "[", so quotes
// have to go through here, or through RestoreShape after a plain load.
std::optional<engine::QuoteShape> ResultsModel::LoadQuote(const Row& row, QByteArray& out) const {
    const std::uint64_t quote = row.Quote();
    LoadInto(QuoteOffset(quote), QuoteLength(quote), out);
    return RestoreShape(row, out);
}

std::optional<engine::QuoteShape> ResultsModel::RestoreShape(const Row& row, QByteArray& out) {
    const std::uint64_t quote = row.Quote();
    const std::uint32_t length = QuoteLength(quote);
    const unsigned before = row.Before();
    // The second test keeps out[before] inside the quote. In both cases the bytes are left
    // untouched.
    if (!QuoteShaped(quote) || before >= length) {
        return std::nullopt;
    }
    // The "[" holds the count of bytes after the "]" and whether the match was cut.
    const auto mark = static_cast<unsigned char>(out[before]);
    // The mark has to be read before this write, since both share one byte. A mark of 133 is 128 +
    // 5: five bytes follow the "]" and the match was cut.
    out[before] = '[';
    return engine::QuoteShape{.before = int(before),
                              .after = mark & ((1 << kShapeSideBits) - 1),
                              .cut = (mark >> kShapeSideBits) != 0};
}

QString ResultsModel::QuoteText(qint64 modelRow) const {
    const Row& row = rows_[modelRow];
    QByteArray bytes;
    const std::optional<engine::QuoteShape> shape = LoadQuote(row, bytes);
    const Block* file = FileOf(modelRow);
    // The byte-match display needs to know where the match lies, so a quote without a shape falls
    // back to the ordinary text display even in a byte-sequence block.
    if (shape && file != nullptr && file->byteSequence) {
        return ByteMatchDisplayText(bytes, QuoteEncoding(row.Quote()), *shape);
    }
    return QuoteDisplayText(bytes, QuoteEncoding(row.Quote()), shape);
}

// Reads the store alone; callers look for typed text first.
QByteArray ResultsModel::StoredBytes(int col, qint64 modelRow) const {
    const Row& row = rows_[modelRow];
    switch (col) {
        case 1:
            return row.StoredPosition() == 0 ? QByteArray()
                                             : QByteArray::number(PositionAt(modelRow));
        case 2: {
            QByteArray quote;
            LoadQuote(row, quote);
            return quote;
        }
        default: {
            // In a chosen list every row names its file, since its neighbours may come from other
            // files. In the stored table BlockAt answers only for a block's first row, which
            // leaves path and size empty on the rows below.
            const Block* block = ordered_ ? FileOf(modelRow) : BlockAt(modelRow);
            if (!block) {
                return {};
            }
            return col == 0 ? BlockPath(*block) : QByteArray::number(block->size);
        }
    }
}

// The last block that opens at or above modelRow, or -1.
qint64 ResultsModel::BlockIndexAt(qint64 modelRow) const {
    // Binary search over blocks sorted by modelRow: those before low open at or above the row,
    // those from high on open below it. With blocks at 0, 5 and 9 and row 6, low ends at 2 and the
    // result is index 1. No blocks, or a negative row, gives -1.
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
    // Rejects indexes out of range, so a hint of -1 from a fresh Match is fine: the second try
    // then tests block 0.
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
    // A block's first row counts even while it still waits for its match. Any other row without a
    // position is a separator or the empty last row.
    return own || rows_[modelRow].StoredPosition() != 0 ? &blocks_[i] : nullptr;
}

const QString* ResultsModel::EditAt(int col, qint64 modelRow) const {
    if (edits_.isEmpty()) {
        return nullptr;
    }
    // Keys are built from the stored row, not the grid row, so an edit stays with its match when
    // the rows shown are sorted or filtered. Column 2 of model row 10 has key 10 * 4 + 2 = 42.
    const auto it = edits_.constFind(EditKey(col, modelRow));
    return it == edits_.cend() ? nullptr : &it.value();
}

// The field holds position + 1, so 1 means position 0 and 101 means position 100. The marker
// kFarPosition must be tested before subtracting, since the real value then lies in farPositions_
// under the model row.
qint64 ResultsModel::PositionAt(qint64 modelRow) const {
    const std::uint64_t stored = rows_[modelRow].StoredPosition();
    if (stored == 0) {
        return kNoPosition;
    }
    return stored == kFarPosition ? farPositions_.value(modelRow, kNoPosition)
                                  : static_cast<qint64>(stored - 1);
}
