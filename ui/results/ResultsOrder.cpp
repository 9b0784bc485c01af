#include "ui/results/ResultsOrder.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimerEvent>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>

#include "ui/common/DisplayText.h"

namespace {

// Rows read between looks at the clock.
constexpr qint64 kRowsBetweenClockReads = 512;
// How often held work looks whether the rows shown were given back.
constexpr int kHeldRetryMs = 50;
// How long rows published into a sorted view wait at its end before it sorts again.
constexpr int kResortDelayMs = 1000;

bool DefaultPathLess(const QByteArray& left, const QByteArray& right) {
    const int order = PathDisplayText(left).compare(PathDisplayText(right), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : left < right;
}

// The first 8 bytes of a quote, ASCII letters folded, as a number that
// orders as the bytes do.
std::uint64_t QuotePrefix(const QByteArray& quote) {
    std::uint64_t key = 0;
    for (qsizetype i = 0; i < 8; ++i) {
        const unsigned char byte = i < quote.size() ? static_cast<unsigned char>(quote[i]) : 0;
        key = key << 8 | FoldAscii(byte);
    }
    return key;
}

}  // namespace

// The sort's thread hands its rows back through this while the order lives;
// the order's destructor takes it away, under the lock, before it goes.
struct ResultsOrder::SortJob {
    std::mutex lock;
    ResultsOrder* receiver = nullptr;
};

ResultsOrder::ResultsOrder(ResultsModel& model, QObject* parent)
    : QObject(parent), model_(model), pathLessMaker_([] { return PathLess(DefaultPathLess); }) {
    connect(&model_, &ResultsModel::StoredRowsPublished, this, &ResultsOrder::AppendPublished);

    connect(&model_, &QAbstractItemModel::modelReset, this, &ResultsOrder::ModelReset);
}

ResultsOrder::~ResultsOrder() {
    if (job_) {
        const std::lock_guard guard(job_->lock);
        job_->receiver = nullptr;
    }
}

void ResultsOrder::CycleSort(int col) {
    if (col != sortColumn_ || direction_ == SortDirection::None) {
        SetSort(col, SortDirection::Ascending);
    } else if (direction_ == SortDirection::Ascending) {
        SetSort(col, SortDirection::Descending);
    } else {
        SetSort(-1, SortDirection::None);
    }
}

void ResultsOrder::SetSort(int col, SortDirection direction) {
    if (col < 0 || col >= ResultsModel::kColumnCount || direction == SortDirection::None) {
        col = -1;
        direction = SortDirection::None;
    }
    sortColumn_ = col;
    direction_ = direction;
    Start();
    emit OrderChanged();
}

void ResultsOrder::SetFilter(const QString& text) {
    if (text == filter_.Text()) {
        return;
    }
    filter_ = RowFilter(text);
    Start();
    emit OrderChanged();
}

// Drops the pass under way and begins the one asked for.
void ResultsOrder::Start() {
    ++generation_;
    sliceTimer_.stop();
    resortTimer_.stop();
    found_.clear();
    files_.clear();
    keyFileRow_ = -1;
    match_ = {};
    heldWork_ = nullptr;
    holdTimer_.stop();
    // Rows are kept as 32-bit numbers: a table past that (60 GB of rows
    // alone) keeps the search's order.
    if (!IsActive() || model_.StoredGridRowCount() > qint64{UINT32_MAX}) {
        busy_ = false;
        if (!Held([this] { ShowAll(); })) {
            ShowAll();
        }
        return;
    }
    // A longer filter over the rows already shown, in the same order, keeps
    // a part of them: only those are read again, and their order holds.
    const bool shownIsCurrent = !model_.ShowsAllRows() && shownInOrder_ &&
                                shownColumn_ == sortColumn_ && shownDirection_ == direction_ &&
                                scannedTo_ >= SettledRowEnd();
    fromShown_ = shownIsCurrent && filter_.Narrows(shownFilter_);
    next_ = fromShown_ ? 0 : 1;
    // Room for every row at once: growing by copies would hold the window
    // as long as a copy of them all takes.
    const auto needed =
        std::size_t(fromShown_ ? model_.MatchRowCount() : model_.StoredMatchRowCount());
    if (found_.capacity() < needed && spare_.capacity() >= needed) {
        KeepSpare(std::exchange(found_, std::exchange(spare_, {})));
    }
    found_.reserve(needed);
    busy_ = true;
    sliceTimer_.start(0, this);
}

void ResultsOrder::timerEvent(QTimerEvent* event) {
    if (event->timerId() == sliceTimer_.timerId()) {
        ScanSlice();
    } else if (event->timerId() == holdTimer_.timerId()) {
        if (!model_.ShownRowsHeld()) {
            holdTimer_.stop();
            std::exchange(heldWork_, nullptr)();
        }
    } else if (event->timerId() == resortTimer_.timerId()) {
        resortTimer_.stop();
        Start();
    } else {
        QObject::timerEvent(event);
    }
}

// The stored grid rows below this keep what they hold. The last published row
// is the one the search may still fill (a file's first match goes into it),
// and holds no match once the search is done.
qint64 ResultsOrder::SettledRowEnd() const {
    return model_.StoredGridRowCount() - 1;
}

void ResultsOrder::ScanSlice() {
    QElapsedTimer clock;
    clock.start();
    const std::span<const std::uint32_t> shown = model_.ShownModelRows();
    // Rows published during the pass are read as well: the end moves.
    const auto end = [&] { return fromShown_ ? qint64(shown.size()) : SettledRowEnd(); };
    const bool keyed = direction_ != SortDirection::None && !fromShown_;
    for (qint64 read = 0; next_ < end(); ++next_) {
        const qint64 storedGridRow = fromShown_ ? qint64{shown[next_]} + 1 : next_;
        if (model_.ReadStoredMatch(storedGridRow, match_) && filter_.Keeps(match_)) {
            found_.push_back({keyed ? KeyOf(match_) : 0, std::uint32_t(storedGridRow - 1)});
        }
        if (++read % kRowsBetweenClockReads == 0 && clock.elapsed() >= kSliceMs) {
            ++next_;
            return;  // the timer brings the next slice
        }
    }
    if (!fromShown_) {
        scannedTo_ = next_;
    }
    sliceTimer_.stop();
    FinishScan();
}

std::uint64_t ResultsOrder::KeyOf(const ResultsModel::Match& match) {
    switch (sortColumn_) {
        case 0:
            // The file's place among the files read; FileRanks gives its place by path.
            if (match.fileGridRow != keyFileRow_) {
                keyFileRow_ = match.fileGridRow;
                files_.push_back(match.path);
            }
            return files_.size() - 1;
        case 1:
            return std::uint64_t(match.position);
        case 2:
            return QuotePrefix(match.quote);
        default:
            return std::uint64_t(match.size);
    }
}

std::vector<std::uint32_t> ResultsOrder::FileRanks(const std::vector<QByteArray>& files,
                                                   const PathLess& less) {
    std::vector<std::uint32_t> order(files.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t left, std::uint32_t right) {
        return less(files[left], files[right]);
    });
    std::vector<std::uint32_t> ranks(files.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) {
        ranks[order[k]] = k;
    }
    return ranks;
}

void ResultsOrder::FinishScan() {
    if (direction_ == SortDirection::None || fromShown_) {
        InstallFound();
        return;
    }
    auto rows = std::make_shared<std::vector<KeyedRow>>(std::move(found_));
    found_ = {};
    // The paths are ranked aside too: ten thousand files take tens of
    // milliseconds to compare.
    auto files = std::make_shared<std::vector<QByteArray>>(std::move(files_));
    files_ = {};
    if (sortColumn_ != 0) {
        files->clear();
    }
    const bool descending = direction_ == SortDirection::Descending;
    // Quotes that share their first bytes are read on the sort's thread.
    std::shared_ptr<const ResultsModel::QuoteSnapshot> quotes =
        sortColumn_ == 2 ? model_.SnapshotQuotes() : nullptr;
    auto shown = std::make_shared<std::vector<std::uint32_t>>();
    RunAside(
        [rows, files, less = pathLessMaker_(), descending, quotes, shown] {
            if (!files->empty()) {
                const std::vector<std::uint32_t> ranks = FileRanks(*files, less);
                *files = {};
                for (KeyedRow& keyed : *rows) {
                    keyed.key = ranks[keyed.key];
                }
            }
            // Equal keys keep the stored order, which is each file's rows by position.
            SortByKeys(*rows, descending);
            if (quotes) {
                SortQuoteRuns(*rows, *quotes, descending);
            }
            shown->resize(rows->size());
            std::transform(rows->cbegin(), rows->cend(), shown->begin(),
                           [](const KeyedRow& keyed) { return keyed.row; });
            rows->clear();
        },
        [this, generation = generation_, rows, shown] {
            KeepSpare(std::move(*rows));
            if (generation != generation_) {
                return;  // a newer request is under way
            }
            Install(std::move(*shown));
        });
}

void ResultsOrder::RunAside(std::function<void()> work, std::function<void()> done) {
    if (!job_) {
        job_ = std::make_shared<SortJob>();
        job_->receiver = this;
    }
    std::thread([job = job_, work = std::move(work), done = std::move(done)] {
        work();
        const std::lock_guard guard(job->lock);
        if (ResultsOrder* order = job->receiver) {
            QMetaObject::invokeMethod(order, done, Qt::QueuedConnection);
        }
    }).detach();
}

void ResultsOrder::InstallFound() {
    std::vector<std::uint32_t> rows(found_.size());
    std::transform(found_.cbegin(), found_.cend(), rows.begin(),
                   [](const KeyedRow& keyed) { return keyed.row; });
    KeepSpare(std::exchange(found_, {}));
    Install(std::move(rows));
}

void ResultsOrder::KeepSpare(std::vector<KeyedRow> rows) {
    if (spare_.capacity() == 0) {
        rows.clear();
        spare_ = std::move(rows);
    } else if (rows.capacity() > 0) {
        // Giving many pages back takes a while too.
        std::thread([rows = std::move(rows)]() mutable { rows = {}; }).detach();
    }
}

bool ResultsOrder::Held(std::function<void()> work) {
    if (!model_.ShownRowsHeld()) {
        return false;
    }
    heldWork_ = std::move(work);
    holdTimer_.start(kHeldRetryMs, this);
    return true;
}

void ResultsOrder::Install(std::vector<std::uint32_t> rows) {
    if (Held([this, rows] { Install(rows); })) {
        return;
    }
    installing_ = true;
    model_.ShowRows(std::move(rows));
    installing_ = false;
    shownFilter_ = filter_;
    shownColumn_ = sortColumn_;
    shownDirection_ = direction_;
    shownInOrder_ = true;
    busy_ = false;
    AppendPublished();
    emit OrderChanged();
}

void ResultsOrder::ShowAll() {
    installing_ = true;
    model_.ShowAllRows();
    installing_ = false;
    shownFilter_ = RowFilter(QString());
    shownColumn_ = -1;
    shownDirection_ = SortDirection::None;
}

// Rows published since the rows shown were chosen: those the filter keeps go
// at the end; a sorted view sorts again a moment later.
void ResultsOrder::AppendPublished() {
    if (busy_ || !IsActive() || model_.ShowsAllRows() || Held([this] { AppendPublished(); })) {
        return;
    }
    const qint64 end = SettledRowEnd();
    std::vector<std::uint32_t> kept;
    for (; scannedTo_ < end; ++scannedTo_) {
        if (model_.ReadStoredMatch(scannedTo_, match_) && filter_.Keeps(match_)) {
            kept.push_back(std::uint32_t(scannedTo_ - 1));
        }
    }
    if (kept.empty()) {
        return;
    }
    model_.AppendShownRows(kept);
    if (direction_ != SortDirection::None) {
        shownInOrder_ = false;
    }
    if (direction_ != SortDirection::None && !resortTimer_.isActive()) {
        resortTimer_.start(kResortDelayMs, this);
    }
    emit OrderChanged();
}

// The search cleared the results: the order and the filter asked for apply
// to the new search's rows as they come.
void ResultsOrder::ModelReset() {
    if (installing_) {
        return;
    }
    scannedTo_ = 1;
    // A new search: its rows may be fewer.
    if (spare_.capacity() > 0) {
        std::thread([rows = std::exchange(spare_, {})]() mutable { rows = {}; }).detach();
    }
    shownColumn_ = -1;
    shownDirection_ = SortDirection::None;
    shownFilter_ = RowFilter(QString());
    Start();
    emit OrderChanged();
}
