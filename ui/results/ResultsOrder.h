#pragma once
// The order and the filter of the results shown: which column sorts them, in
// which direction, and which text the rows shown contain. It chooses the rows
// and hands them to the model (ResultsModel::ShowRows); the model then reads
// every row through that choice, for the grid, copy and export alike.
//
// The window keeps answering at any size: the rows are read in slices of a
// few milliseconds on the window's thread (the model is not safe to read from
// another), and the sort itself runs on a thread of its own over keys copied
// out of the model. The files' paths are ranked there too, and rows whose
// quotes share their first 8 bytes are ordered there by their whole quotes,
// read through a snapshot of the model's quotes (QuoteSnapshot). A newer request drops the work of
// an older one. While work runs, the model keeps showing the previous choice.
//
// Sorting is stable: rows with equal keys keep the search's order, so each
// file's rows stay by position. Paths sort in the file list's order (the path
// order given), quotes by their bytes with ASCII letters folded, positions and
// sizes as numbers. Rows the search publishes later are filtered as they come
// and shown at the end; a sorted view sorts them in a moment later.

#include <QBasicTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/results/ResultsModel.h"
#include "ui/results/RowFilter.h"

enum class SortDirection { None, Ascending, Descending };

class ResultsOrder final : public QObject {
    Q_OBJECT
  public:
    explicit ResultsOrder(ResultsModel& model, QObject* parent = nullptr);
    ~ResultsOrder() override;

    // A header's click: on the sorting column ascending, then descending,
    // then the search's own order; on another column ascending.
    void CycleSort(int col);
    void SetSort(int col, SortDirection direction);
    int SortColumn() const { return sortColumn_; }
    SortDirection Direction() const { return direction_; }
    // Rows whose path or quote contain text, ignoring case; "" keeps all.
    void SetFilter(const QString& text);
    QString Filter() const { return filter_.Text(); }
    // Whether a sort or a filter is asked for, shown or on its way.
    bool IsActive() const { return direction_ != SortDirection::None || !filter_.IsEmpty(); }
    // Whether the rows shown are not yet those asked for.
    bool IsBusy() const { return busy_; }

    // How two paths compare for the path column (native bytes); by default
    // their shown texts, ignoring case. The maker runs on the window's thread
    // for each sort; what it makes runs on that sort's own thread alone.
    using PathLess = std::function<bool(const QByteArray&, const QByteArray&)>;
    using PathLessMaker = std::function<PathLess()>;
    void SetPathLess(PathLessMaker maker) { pathLessMaker_ = std::move(maker); }

    // One row's sort key with its stored row: 12 bytes, as 10 million rows
    // take 120 MB of them while they sort.
#pragma pack(push, 4)
    struct KeyedRow {
        std::uint64_t key;
        std::uint32_t row;
    };
#pragma pack(pop)
    static_assert(sizeof(KeyedRow) == 12);

  signals:
    // The rows shown, the sort or the filter changed (also when the search
    // clears the results, which brings back the search's own order).
    void OrderChanged();

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    struct SortJob;

    // A slice of work on the window's thread: short enough that input and
    // painting wait at most this long.
    static constexpr qint64 kSliceMs = 8;

    void Start();
    qint64 SettledRowEnd() const;
    void ScanSlice();
    void FinishScan();
    // ResultsOrderKeys.cpp: on the sort's thread, rows in their stored order
    // sorted by their keys, stably.
    static void SortByKeys(std::vector<KeyedRow>& rows, bool descending);
    // ResultsOrderQuotes.cpp: on the sort's thread, rows sorted by their keys
    // (a quote's first 8 bytes) put in their whole quotes' order where keys
    // are equal.
    static void SortQuoteRuns(std::vector<KeyedRow>& rows,
                              const ResultsModel::QuoteSnapshot& quotes, bool descending);
    // Runs work on a thread of its own, then done on the window's thread,
    // unless the order is gone by then. work must not touch the model.
    void RunAside(std::function<void()> work, std::function<void()> done);
    // Whether the model's rows shown are held; then work runs once they are not.
    bool Held(std::function<void()> work);
    void InstallFound();
    void Install(std::vector<std::uint32_t> rows);
    void ShowAll();
    void AppendPublished();
    void ModelReset();
    // Keeps rows as spare_ when none is kept, emptied; frees them aside otherwise.
    void KeepSpare(std::vector<KeyedRow> rows);
    std::uint64_t KeyOf(const ResultsModel::Match& match);
    // The rank of each file of `files` in the path order.
    static std::vector<std::uint32_t> FileRanks(const std::vector<QByteArray>& files,
                                                const PathLess& less);

    ResultsModel& model_;
    PathLessMaker pathLessMaker_;
    int sortColumn_ = -1;
    SortDirection direction_ = SortDirection::None;
    RowFilter filter_{QString()};
    // What the model shows now, when it shows a choice of ours.
    RowFilter shownFilter_{QString()};
    int shownColumn_ = -1;
    SortDirection shownDirection_ = SortDirection::None;
    bool shownInOrder_ = false;  // no rows were added at the end of a sorted view since
    qint64 scannedTo_ = 1;       // stored grid rows below this were looked at for the rows shown

    // The pass under way.
    std::uint64_t generation_ = 0;
    bool busy_ = false;
    bool fromShown_ = false;  // looks only at the rows shown, in their order
    qint64 next_ = 0;         // the next row to read
    std::vector<KeyedRow> found_;
    // The buffer a finished pass gave back, for the next to fill: its pages
    // are touched already, where the first touch of fresh memory costs tens
    // of milliseconds a slice on some machines. Freed aside at a new search.
    std::vector<KeyedRow> spare_;
    std::vector<QByteArray> files_;  // paths by first appearance, for the path column
    qint64 keyFileRow_ = -1;         // the file of files_.back()
    ResultsModel::Match match_;
    QBasicTimer sliceTimer_;
    QBasicTimer resortTimer_;
    QBasicTimer holdTimer_;
    std::function<void()> heldWork_;
    bool installing_ = false;
    std::shared_ptr<SortJob> job_;
};
