// ResultsOrder's sort by quote, past the keys: runs of rows whose quotes
// begin with the same 8 bytes, ordered by their whole quotes, on the sort's
// own thread through a snapshot of the model's quotes.
#include <algorithm>
#include <numeric>

#include "ui/results/ResultsOrder.h"

namespace {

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

void ResultsOrder::SortQuoteRuns(std::vector<KeyedRow>& rows,
                                 const ResultsModel::QuoteSnapshot& quotes, bool descending) {
    std::vector<QByteArray> runQuotes;
    std::vector<KeyedRow> run;
    for (std::size_t begin = 0; begin < rows.size();) {
        std::size_t end = begin + 1;
        while (end < rows.size() && rows[end].key == rows[begin].key) {
            ++end;
        }
        if (end - begin > 1) {
            // Buffers kept from run to run: a quote read into one allocates
            // only when it is longer than the one before.
            runQuotes.resize(end - begin);
            for (std::size_t i = begin; i < end; ++i) {
                quotes.Read(qint64{rows[i].row}, runQuotes[i - begin]);
            }
            run.assign(rows.begin() + std::ptrdiff_t(begin), rows.begin() + std::ptrdiff_t(end));
            SortByQuotes(run, runQuotes, descending);
            std::copy(run.begin(), run.end(), rows.begin() + std::ptrdiff_t(begin));
        }
        begin = end;
    }
}
