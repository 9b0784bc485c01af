// Where a stored quote's match lies. The rows keep the quote's bytes only,
// so the brackets the engine put around the match are found again here: a
// pair leaves at most QuoteReadSize bytes outside it on each side and holds
// at least one code unit of the encoding (two bytes in UTF-16, whose matches
// are whole units); the engine gives both sides the same radius, so a pair
// with equal sides wins (only near a file's edges is one side short); among
// equals the innermost wins, since bracket bytes in the context make pairs
// that enclose the true one.
#include "ui/results/ResultsModel.h"

#include <algorithm>

engine::QuoteShape ResultsModel::Match::Shape() const {
    constexpr qsizetype kSide = engine::QuoteReadSize;
    const qsizetype unit =
        encoding == engine::Encoding::Utf16LE || encoding == engine::Encoding::Utf16BE ? 2 : 1;
    const qsizetype n = quote.size();
    if (n < 2 + unit) {
        return {};  // no room for a pair around a match: an empty quote
    }
    const auto fits = [&](qsizetype i, qsizetype j) {
        return quote[i] == '[' && quote[j] == ']' && j - i - 1 >= unit && (j - i - 1) % unit == 0;
    };
    // The common case first: the innermost pair with equal sides.
    for (qsizetype i = std::min((n - 1) / 2, kSide); i >= 0; --i) {
        if (fits(i, n - 1 - i)) {
            return {.before = static_cast<int>(i), .after = static_cast<int>(i)};
        }
    }
    // Near a file's edge: the innermost pair.
    qsizetype open = -1;
    qsizetype close = -1;
    for (qsizetype i = 0; i < std::min(n, kSide + 1); ++i) {
        if (quote[i] != '[') {
            continue;
        }
        for (qsizetype j = std::max(i + 1 + unit, n - 1 - kSide); j < n; ++j) {
            if (fits(i, j) && (close < 0 || j - i < close - open)) {
                open = i;
                close = j;
            }
        }
    }
    if (close < 0) {
        return {};
    }
    return {.before = static_cast<int>(open), .after = static_cast<int>(n - 1 - close)};
}
