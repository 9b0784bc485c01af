#pragma once
// The results table's storage. Grid row 0 is the header; model row r is grid
// row r + 1. Rows live in compact chunked storage (16 bytes each plus their
// text) so that millions of matches fit; the few cells the user edits are kept
// apart in a small overlay.
//
// Row protocol for the file search: OpenFileBlock once on a file's first
// match, AddMatch for every match. Rows written this way stay invisible to
// views until PublishRows, so a search can announce its rows in batches.

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <limits>
#include <vector>

#include "ui/common/ByteArena.h"
#include "ui/common/ChunkedStore.h"

class ResultsModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kColumnCount = 4;

    explicit ResultsModel(QObject* parent = nullptr);

    // A separator row first when the table already holds results, then the
    // path and size into the last row.
    void OpenFileBlock(const QByteArray& path, qint64 size);
    // Position and quote into the last row, then a new empty last row.
    void AddMatch(qint64 position, const QByteArray& quote);
    // Announces every pending change to the views at once.
    void PublishRows();
    // Back to the header and one empty row; user edits are dropped.
    void Clear();

    // The grid's row count, header and pending rows included.
    qint64 GridRowCount() const;
    // What the cell shows; "" for an empty cell or one outside the table.
    QString CellText(int col, qint64 gridRow) const;
    // Exact bytes of path and quote cells, decimal text of the numbers,
    // UTF-8 of header texts and of text the user typed.
    QByteArray CellBytes(int col, qint64 gridRow) const;
    // Bytes allocated for rows, file blocks and text (user edits excluded).
    qint64 StorageBytes() const;
    // The nearest published grid row from gridRow on, going by step (1 down,
    // -1 up), whose stored cell in col is not empty; -1 if there is none.
    // Typed text is not looked at. A binary search, never a scan of a block.
    qint64 NextFilledRow(int col, qint64 gridRow, int step) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  private:
    // 16 bytes a row: the table's cost is its text plus this, and a view's
    // own bookkeeping on top.
    struct Row {
        qint64 position;      // kNoPosition when the cell is empty
        std::uint64_t quote;  // arena offset << kQuoteLengthBits | length
    };
    static_assert(sizeof(Row) == 16);
    // Sorted by modelRow: the table only grows at the bottom.
    struct Block {
        std::uint64_t pathOffset;
        std::uint32_t pathLength;
        qint64 size;
        qint64 modelRow;
    };
    struct Piece {
        std::uint64_t offset;
        std::uint32_t length;
    };
    static constexpr qint64 kNoPosition = std::numeric_limits<qint64>::min();
    static constexpr int kQuoteLengthBits = 24;

    void AppendEmptyRow();
    void Overwrite(qint64 modelRow, int col);
    Piece Store(const QByteArray& bytes, std::uint32_t maxLength);
    const Block* BlockAt(qint64 modelRow) const;
    QByteArray Load(std::uint64_t offset, std::uint32_t length) const;
    QByteArray StoredBytes(int col, qint64 modelRow) const;
    const QString* EditAt(int col, qint64 modelRow) const;
    static qint64 EditKey(int col, qint64 modelRow) { return modelRow * kColumnCount + col; }

    ChunkedStore<Row> rows_;
    std::vector<Block> blocks_;
    ByteArena text_;
    QHash<qint64, QString> edits_;
    qint64 published_ = 0;
    bool lastPublishedChanged_ = false;
};
