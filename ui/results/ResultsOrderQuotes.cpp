// ResultsOrder's sort by quote, past the keys: runs of rows whose quotes
// begin with the same 8 bytes, ordered by their whole quotes. Short runs are
// sorted on the window's thread, a few per slice; the quotes of a long one
// are gathered in slices and sorted on a thread of their own.
#include <QElapsedTimer>
#include <algorithm>
#include <numeric>

#include "ui/results/ResultsOrder.h"

namespace {

// Longer runs are sorted aside: sorting them here could hold the window.
constexpr qint64 kLongestRunSortedHere = 2048;

// Quote bytes compared as the sort's keys order them (ASCII letters folded).
int CompareFolded(const QByteArray& left, const QByteArray& right) {
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const int l = FoldAscii(static_cast<unsigned char>(left[i]));
        const int r = FoldAscii(static_cast<unsigned char>(right[i]));
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

// Rows of one run put in their quotes' order; equal quotes keep their order.
void SortByQuotes(std::vector<ResultsOrder::KeyedRow>& run, const std::vector<QByteArray>& quotes,
                  bool descending) {
    std::vector<std::size_t> order(quotes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byQuote = CompareFolded(quotes[a], quotes[b]);
        return descending ? byQuote > 0 : byQuote < 0;
    });
    std::vector<ResultsOrder::KeyedRow> sorted;
    sorted.reserve(run.size());
    for (const std::size_t index : order) {
        sorted.push_back(run[index]);
    }
    run = std::move(sorted);
}

}  // namespace

void ResultsOrder::RefineSlice() {
    QElapsedTimer clock;
    clock.start();
    const qint64 count = qint64(found_.size());
    while (next_ < count && clock.elapsed() < kSliceMs) {
        if (runEnd_ < 0) {
            runEnd_ = next_ + 1;
            while (runEnd_ < count && found_[runEnd_].key == found_[next_].key) {
                ++runEnd_;
            }
            runQuotes_.clear();
        }
        const qint64 length = runEnd_ - next_;
        if (length > 1 && !GatherRunQuotes(clock)) {
            return;  // more of this run's quotes in the next slice
        }
        if (length > kLongestRunSortedHere) {
            SortRunAside();
            return;  // the sort's end brings the next slice
        }
        if (length > 1) {
            std::vector<KeyedRow> run(found_.begin() + next_, found_.begin() + runEnd_);
            SortByQuotes(run, runQuotes_, direction_ == SortDirection::Descending);
            std::copy(run.begin(), run.end(), found_.begin() + next_);
        }
        next_ = runEnd_;
        runEnd_ = -1;
    }
    if (next_ >= count) {
        sliceTimer_.stop();
        InstallFound();
    }
}

// Reads the quotes of the run under way until they are all read (true) or the slice is over.
bool ResultsOrder::GatherRunQuotes(const QElapsedTimer& clock) {
    for (qint64 i = next_ + qint64(runQuotes_.size()); i < runEnd_; ++i) {
        model_.ReadStoredMatch(qint64{found_[i].row} + 1, match_);
        runQuotes_.push_back(match_.quote);
        if (runQuotes_.size() % 256 == 0 && clock.elapsed() >= kSliceMs) {
            return i + 1 == runEnd_;
        }
    }
    return true;
}

void ResultsOrder::SortRunAside() {
    sliceTimer_.stop();
    auto run =
        std::make_shared<std::vector<KeyedRow>>(found_.begin() + next_, found_.begin() + runEnd_);
    auto quotes = std::make_shared<std::vector<QByteArray>>(std::move(runQuotes_));
    runQuotes_ = {};
    const bool descending = direction_ == SortDirection::Descending;
    RunAside([run, quotes, descending] { SortByQuotes(*run, *quotes, descending); },
             [this, generation = generation_, run] {
                 if (generation != generation_) {
                     return;
                 }
                 std::copy(run->begin(), run->end(), found_.begin() + next_);
                 next_ = runEnd_;
                 runEnd_ = -1;
                 sliceTimer_.start(0, this);
             });
}
