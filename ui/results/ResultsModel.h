#pragma once
// The results table's storage. Grid row 0 is the header; model row r is grid
// row r + 1. Rows live in compact chunked storage (14 bytes each plus their
// text) so that millions of matches fit; the few cells the user edits are kept
// apart in a small overlay. Row numbers are 64-bit throughout; Qt's int row
// count is clamped at the model interface.
//
// Row protocol for the file search: OpenFileBlock once on a file's first
// match, AddMatch for every match. Rows written this way stay invisible to
// views until PublishRows, so a search can announce its rows in batches.
// Both calls refuse, storing nothing, once the table would pass its memory
// budget; the search then stops with every row found so far intact.

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Encoding.h"
#include "engine/Engine.h"
#include "engine/FileStamp.h"
#include "ui/common/ByteArena.h"
#include "ui/common/ChunkedStore.h"

class ResultsModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kColumnCount = 4;
    // A longer quote keeps its first bytes. Quotes hold two radii of context
    // and the match, and even a search text of a million characters fits.
    static constexpr qint64 kMaxQuoteBytes = (qint64{1} << 22) - 1;

    explicit ResultsModel(QObject* parent = nullptr);

    // A separator row first when the table already holds results, then the
    // path and size into the last row. False, storing nothing, when that would
    // pass the memory budget or memory runs out.
    // With `byteSequence`, the file's quotes hold matches of a byte sequence:
    // their tooltips then show the matched bytes in hex too. `stamp` is the
    // file's size and time as the search saw them, kept once for the block, so
    // that what is there later can be told apart.
    bool OpenFileBlock(const QByteArray& path, qint64 size, bool byteSequence = false,
                       const engine::FileStamp& stamp = {});
    // Where a block's rows lie when the search looked inside its file: in a
    // member of an archive (its path, one component per container, outermost
    // first), in the text a document's reader sees, or both.
    struct Inside {
        QList<QByteArray> member;
        bool text = false;  // positions are bytes of the extracted text
        bool pdf = false;   // ... of a PDF's text: places are pages
    };
    // As OpenFileBlock, for rows inside the file at `path`: the Ruta cell
    // shows "path › member › ..." (MemberSeparator), while the path and the
    // member stay apart for opening and export. A block costs the member's
    // bytes once; its rows cost what any row does.
    bool OpenInnerBlock(const QByteArray& path, const Inside& inside, qint64 size,
                        bool byteSequence = false, const engine::FileStamp& stamp = {});
    static constexpr char16_t MemberSeparator[] = u" \u203A ";
    // Where a match of a document's text lies ("página 3"), and a PDF's page
    // (0 for other documents): for the match `back` match rows above the
    // last one added (0: the last).
    void SetMatchPlace(qint64 back, const QString& where, quint32 page);
    // Whether any block lies inside an archive: exports add a member column.
    bool HasMembers() const { return memberBlocks_ > 0; }
    // Position, quote, where the match sits in the quote (as BuildQuote
    // says) and the quote's encoding into the last row, then a new empty last
    // row. A shape that does not fit the quote is not taken. A quote too long
    // for a row keeps its context and the match's first bytes, and is marked
    // cut. False, storing nothing, like OpenFileBlock; a
    // file block opened just before and still without a match is then
    // withdrawn as well, so that no file shows without its match.
    bool AddMatch(qint64 position, const QByteArray& quote, engine::QuoteShape shape,
                  engine::Encoding encoding);
    // A quote whose match's place is not known: shown as it is, nothing
    // marked; one too long keeps its first bytes.
    bool AddMatch(qint64 position, const QByteArray& quote,
                  engine::Encoding encoding = engine::Encoding::Utf8);
    // Matches of one file in order, each as AddMatch takes it, their quotes
    // at their places in `quotes`; returns how many were stored, fewer than
    // all once the budget is reached. Quotes laid end to end, as a search
    // gathers them, are copied at once.
    qint64 AddMatches(std::span<const engine::QuotedMatch> matches, std::string_view quotes);
    // Announces every pending change to the views at once.
    void PublishRows();
    // Back to the header and one empty row; user edits are dropped.
    void Clear();

    // Bytes that rows, file blocks and their text may take (StorageBytes).
    void SetMemoryBudget(qint64 bytes);
    qint64 MemoryBudget() const;
    // Sets aside up to `bytes` of the budget for rows held outside the table
    // (found by a search, not yet added), short of the room the table needs
    // for its next growth; returns what was set aside. 0 gives it all back.
    qint64 SetAside(qint64 bytes);

    // The grid's row count, header and pending rows included.
    qint64 GridRowCount() const;
    // Rows shown that hold a match, pending ones included.
    qint64 MatchRowCount() const;

    // Shown rows: the grid may show a chosen list of match rows (sorted,
    // filtered) instead of the stored table. Every grid row above and below
    // then counts in that list: cells, tooltips, ReadMatch, edits, copy and
    // export read the rows shown in the order shown, and path and size fill
    // every row, since neighbours may come from different files. Rows the
    // search publishes meanwhile are stored but not shown; StoredRowsPublished
    // tells whoever chose the list. Clear shows the stored table again.
    // `modelRows` holds stored match rows (StoredGridRowCount's rows - 1).
    void ShowRows(std::vector<std::uint32_t> modelRows);
    void AppendShownRows(std::span<const std::uint32_t> modelRows);
    void ShowAllRows();
    bool ShowsAllRows() const { return !ordered_; }
    // While a reader holds them (a copy or an export going through the rows
    // shown, events dispatched meanwhile), the rows shown must not change:
    // whoever chooses them waits. ShownRowsHold takes and gives back a hold.
    void HoldShownRows() const { ++holds_; }
    void ReleaseShownRows() const { --holds_; }
    bool ShownRowsHeld() const { return holds_ > 0; }
    // The stored rows shown, with a chosen list; empty without.
    std::span<const std::uint32_t> ShownModelRows() const { return shown_; }

    // What the cell shows; "" for an empty cell or one outside the table.
    QString CellText(int col, qint64 gridRow) const;
    // The path of the file a match row belongs to, as its first row's path
    // cell shows it (a user's edit there aside); "" for rows without a file.
    // Also data() in kFilePathRole.
    QString FilePathText(qint64 gridRow) const;
    // The cell's whole text with, for a quote, its file's path, then the
    // match's position, its file's size and,
    // for a quote, its encoding and the bytes of a byte sequence's match in
    // hex, one per line; "" for an empty cell.
    QString CellToolTip(int col, qint64 gridRow) const;
    // Rows keep positions below this in themselves, larger ones aside.
    static constexpr qint64 kNearPositions = (qint64{1} << 41) - 2;

    // Exact bytes of path and quote cells, decimal text of the numbers,
    // UTF-8 of header texts and of text the user typed.
    QByteArray CellBytes(int col, qint64 gridRow) const;
    // Bytes allocated for rows, file blocks and text (user edits excluded).
    qint64 StorageBytes() const;
    // The nearest published grid row from gridRow on, going by step (1 down,
    // -1 up), whose stored cell in col is not empty; -1 if there is none.
    // Typed text is not looked at. A binary search, never a scan of a block.
    qint64 NextFilledRow(int col, qint64 gridRow, int step) const;

    // The grid row where the next file whose name (its path's last part)
    // starts with prefix, ignoring case, opens its block: from gridRow on,
    // then from the top; -1 when no published file's name does.
    qint64 NextFileNamed(const QString& prefix, qint64 gridRow) const;

    // A match row's own stored fields, for copy and export: every match row
    // carries its file's path and size, also where the table shows them only
    // on the file's first row. User edits are not applied here (TypedText).
    struct Match {
        qint64 position = 0;
        engine::Encoding encoding = engine::Encoding::Utf8;
        QByteArray quote;
        std::optional<engine::QuoteShape> shape;  // where the match sits in quote
        qint64 fileGridRow = -1;                  // where the file's block opens; -1 without a file
        QByteArray path;                          // read again only when fileGridRow changes
        qint64 size = 0;
        engine::FileStamp stamp;  // unknown where the search could not tell
        qint64 blockHint = -1;    // speeds up reading the rows in order
        // Inside the file at `path`: the member, outermost first (empty for
        // the file's own bytes or text); whether position counts bytes of a
        // document's text, where that is, and a PDF's page (0 otherwise).
        QList<QByteArray> member;
        bool inText = false;
        QString place;
        quint32 page = 0;
    };
    // False for rows without a match; reuses match's buffers, so reading rows
    // in order into one Match costs no allocation per row.
    bool ReadMatch(qint64 gridRow, Match& match) const;
    // The stored table, whatever is shown: its published grid rows, its
    // match rows, and one of them read as ReadMatch does.
    qint64 StoredGridRowCount() const { return published_ + 1; }
    qint64 StoredMatchRowCount() const { return matchRows_; }
    bool ReadStoredMatch(qint64 storedGridRow, Match& match) const;
    // The quotes of the stored rows published so far but the last (which the
    // search may still fill), to be read on another thread while this model
    // goes on (ReadStoredMatch reads the same bytes): rows stored since are
    // not in it, and rows in it never change.
    // Clear hands the memory to the snapshots that still read it, which free
    // it as the last one goes.
    class QuoteSnapshot {
      public:
        // Stored rows in it: the grid's stored rows 1 to RowCount.
        qint64 RowCount() const { return rowCount_; }
        // The quote of stored match row modelRow (< RowCount), brackets in place.
        void Read(qint64 modelRow, QByteArray& out) const;

      private:
        friend class ResultsModel;
        struct Keeper;
        std::vector<const void*> rows_;  // the rows' chunks
        std::vector<const char*> text_;  // the text's chunks
        qint64 rowCount_ = 0;
        std::shared_ptr<Keeper> keeper_;
    };
    std::shared_ptr<const QuoteSnapshot> SnapshotQuotes() const;
    // The text the user typed into a cell, or null.
    const QString* TypedText(int col, qint64 gridRow) const;
    // Whether the user typed into any cell.
    bool HasTypedText() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  signals:
    // Rows were published while a chosen list is shown (ShowRows).
    void StoredRowsPublished();

  private:
    // 14 bytes a row, unaligned: the table's cost is its text plus this.
    // The position takes 41 bits, 0 for an empty cell and position + 1
    // otherwise; a position that does not fit (a file past 2 TiB) is kept in
    // farPositions_ under the marker kFarPosition. The 7 bits beside it hold
    // a shaped quote's count of bytes before its "[".
    class Row {
      public:
        Row() = default;
        Row(std::uint64_t storedPosition, std::uint64_t quote, unsigned before);
        std::uint64_t StoredPosition() const;
        unsigned Before() const;
        // arena offset << 25 | shaped << 24 | encoding << 22 | stored length
        std::uint64_t Quote() const;

      private:
        std::uint64_t PositionField() const;

        unsigned char bytes_[14] = {};
    };
    static_assert(sizeof(Row) == 14);
    static constexpr int kPositionBits = 41;
    static constexpr std::uint64_t kFarPosition = (std::uint64_t{1} << kPositionBits) - 1;
    // Sorted by modelRow: the table only grows at the bottom.
    // A member's components follow the path in the text, each after a NUL
    // (a byte no name holds), `memberLength` bytes in all.
    struct Block {
        std::uint64_t pathOffset;
        std::uint32_t pathLength;
        qint64 size;
        qint64 modelRow;
        bool byteSequence;
        engine::FileStamp stamp;
        std::uint32_t memberLength = 0;
        std::uint8_t inside = 0;  // InsideText | InsidePdf
    };
    static constexpr std::uint8_t InsideText = 1;
    static constexpr std::uint8_t InsidePdf = 2;
    struct TextPlace {
        QString where;
        quint32 page = 0;
    };
    // The block opened last while it has no match yet: what withdrawing it
    // takes back.
    struct OpenBlock {
        bool pending = false;
        bool addedRow = false;
        std::uint64_t textMark = 0;
    };
    static constexpr qint64 kNoPosition = std::numeric_limits<qint64>::min();
    // A shaped quote is stored as it came, in one copy and at no cost but
    // for its "[": that byte holds the count of bytes after its "]" in bits
    // 0-6 and whether the match was cut in bit 7. Where it lies, the count of
    // bytes before it, is in the row.
    static constexpr int kQuoteLengthBits = 22;
    static constexpr int kQuoteEncodingBits = 2;
    static constexpr int kQuoteShapedBit = kQuoteLengthBits + kQuoteEncodingBits;
    static constexpr int kQuoteOffsetShift = kQuoteShapedBit + 1;
    static constexpr int kShapeSideBits = 7;
    static_assert(kMaxQuoteBytes == (qint64{1} << kQuoteLengthBits) - 1);
    static_assert(engine::QuoteReadSize < (1 << kShapeSideBits));
    static_assert(kPositionBits + kShapeSideBits == 48);
    static constexpr std::uint64_t kMaxTextBytes = std::uint64_t{1} << (64 - kQuoteOffsetShift);
    static std::uint64_t QuoteOffset(std::uint64_t quote) { return quote >> kQuoteOffsetShift; }
    static std::uint32_t QuoteLength(std::uint64_t quote) {
        return static_cast<std::uint32_t>(quote & ((std::uint64_t{1} << kQuoteLengthBits) - 1));
    }
    static engine::Encoding QuoteEncoding(std::uint64_t quote) {
        return static_cast<engine::Encoding>(quote >> kQuoteLengthBits &
                                             ((1u << kQuoteEncodingBits) - 1));
    }
    static bool QuoteShaped(std::uint64_t quote) { return (quote >> kQuoteShapedBit & 1) != 0; }
    static std::uint64_t QuoteField(std::uint64_t offset, bool shaped, engine::Encoding encoding,
                                    std::uint64_t length) {
        return offset << kQuoteOffsetShift | std::uint64_t{shaped} << kQuoteShapedBit |
               std::uint64_t{static_cast<std::uint8_t>(encoding)} << kQuoteLengthBits | length;
    }
    // Whether a row can keep `shape` for a quote of `size` bytes: its brackets
    // lie in the quote, with few enough bytes on each side.
    static bool ShapeFits(const engine::QuoteShape& shape, qint64 size) {
        constexpr int kSideLimit = (1 << kShapeSideBits) - 1;
        return shape.before >= 0 && shape.after >= 0 && shape.before <= kSideLimit &&
               shape.after <= kSideLimit && qint64{shape.before} + shape.after + 2 <= size;
    }
    // What the stored quote holds in place of its "[".
    static char ShapeMark(int after, bool cut) {
        return static_cast<char>(after | int(cut) << kShapeSideBits);
    }

    // The stored row behind a grid row of the rows shown (1 <= gridRow < GridRowCount).
    qint64 ModelRow(qint64 gridRow) const {
        return ordered_ ? qint64{shown_[gridRow - 1]} : gridRow - 1;
    }
    qint64 PositionAt(qint64 modelRow) const;
    bool OpenBlockOf(const QByteArray& path, const QByteArray& member, std::uint8_t inside,
                     qint64 size, bool byteSequence, const engine::FileStamp& stamp);
    // ResultsModelInside.cpp: the path as the Ruta cell holds it, the member
    // apart, and the lines a tooltip adds for a row inside a file.
    QByteArray BlockPath(const Block& block) const;
    QList<QByteArray> MemberOf(const Block& block) const;
    void AddInsideLines(const Block& block, qint64 modelRow, QStringList& lines) const;
    bool MayGrow(qint64 newRows, qint64 newBlocks, qint64 textBytes);
    qint64 AddRun(std::span<const engine::QuotedMatch> matches, std::string_view quotes);
    void AppendEmptyRow();
    void WithdrawOpenBlock();
    void Overwrite(qint64 modelRow, int col);
    void MarkChanged(qint64 modelRow);
    qint64 BlockIndexAt(qint64 modelRow) const;
    qint64 BlockIndexOf(qint64 modelRow, qint64 hint) const;
    const Block* BlockAt(qint64 modelRow) const;
    const Block* FileOf(qint64 modelRow) const;
    QByteArray Load(std::uint64_t offset, std::uint32_t length) const;
    void LoadInto(std::uint64_t offset, std::uint32_t length, QByteArray& out) const;
    // A row's quote as the engine made it, brackets in place, and its shape.
    std::optional<engine::QuoteShape> LoadQuote(const Row& row, QByteArray& out) const;
    // out holds the row's stored quote: its "[" put back, and its shape.
    static std::optional<engine::QuoteShape> RestoreShape(const Row& row, QByteArray& out);
    // Clear's first step: the memory the snapshots still read goes to them.
    void KeepChunksForSnapshots();
    QString QuoteText(qint64 modelRow) const;
    qint64 NextShownFileNamed(const QString& prefix, qint64 gridRow) const;
    // A path's last part.
    static QByteArray FileNameOf(const QByteArray& path);
    QByteArray StoredBytes(int col, qint64 modelRow) const;
    // "Bytes: 50 4B 03 04" for a byte sequence's match in the row; "" else.
    QString MatchHexLine(const Row& row) const;
    const QString* EditAt(int col, qint64 modelRow) const;
    static qint64 EditKey(int col, qint64 modelRow) { return modelRow * kColumnCount + col; }

    ChunkedStore<Row> rows_;
    ChunkedStore<Block> blocks_;
    ByteArena text_;
    QHash<qint64, QString> edits_;
    QHash<qint64, qint64> farPositions_;   // by model row
    QHash<qint64, TextPlace> textPlaces_;  // by model row: rows of documents' text only
    qint64 memberBlocks_ = 0;
    qint64 published_ = 0;
    qint64 matchRows_ = 0;
    qint64 budget_;
    qint64 setAside_ = 0;
    OpenBlock openBlock_;
    bool lastPublishedChanged_ = false;
    // With ordered_, the rows shown: stored match rows, none twice.
    std::vector<std::uint32_t> shown_;
    bool ordered_ = false;
    mutable int holds_ = 0;
    // What the snapshots taken since the last Clear keep alive.
    mutable std::weak_ptr<QuoteSnapshot::Keeper> snapshotKeeper_;
};

// Holds the rows shown for as long as it lives.
class ShownRowsHold {
  public:
    explicit ShownRowsHold(const ResultsModel& model) : model_(model) { model_.HoldShownRows(); }
    ~ShownRowsHold() { model_.ReleaseShownRows(); }
    ShownRowsHold(const ShownRowsHold&) = delete;
    ShownRowsHold& operator=(const ShownRowsHold&) = delete;

  private:
    const ResultsModel& model_;
};
