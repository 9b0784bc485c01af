#include "ui/results/RowFilter.h"

#include <algorithm>
#include <string_view>

#include "ui/common/DisplayText.h"

RowFilter::AsciiText::AsciiText(std::string text)
    : bytes(std::move(text)), searcher(bytes.cbegin(), bytes.cend()) {}

RowFilter::RowFilter(const QString& text) : text_(text) {
    // Control characters show as symbols in the grid: those texts take the decoding way.
    const bool printableAscii = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f;
    });
    if (printableAscii && !text.isEmpty()) {
        ascii_ = std::make_shared<const AsciiText>(text.toLatin1().toStdString());
    }
}

bool RowFilter::Narrows(const RowFilter& wider) const {
    return text_.contains(wider.text_, Qt::CaseInsensitive);
}

bool RowFilter::Keeps(const ResultsModel::Match& match) {
    if (text_.isEmpty()) {
        return true;
    }
    if (match.fileGridRow != pathRow_) {
        pathRow_ = match.fileGridRow;
        pathKept_ = PathDisplayText(match.path).contains(text_, Qt::CaseInsensitive);
    }
    return pathKept_ || QuoteContains(match);
}

bool RowFilter::QuoteContains(const ResultsModel::Match& match) const {
    // Only bytes below 0x80 can equal an ASCII text's bytes in UTF-8, and
    // the quote's "[" and "]" are bytes of it as they are of the grid's text.
    if (ascii_ && match.encoding == engine::Encoding::Utf8) {
        const std::string_view quote(match.quote.constData(), std::size_t(match.quote.size()));
        return ascii_->searcher(quote.cbegin(), quote.cend()).first != quote.cend();
    }
    return QuoteDisplayText(match.quote, match.encoding, match.shape)
        .contains(text_, Qt::CaseInsensitive);
}
