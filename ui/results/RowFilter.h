#pragma once
// Which result rows a filter text keeps: those whose path or quote, as the
// grid shows them, contain the text, ignoring case. Prepared once per text,
// then asked for every row; a file's path is looked at once for all its rows.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "ui/results/ResultsModel.h"

// ASCII letters of c in lower case, other bytes as they are.
inline unsigned char FoldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

class RowFilter {
  public:
    explicit RowFilter(const QString& text);

    bool IsEmpty() const { return text_.isEmpty(); }
    const QString& Text() const { return text_; }
    // Whether every row this filter keeps is kept by `wider` too, so that it
    // may look only at the rows `wider` kept.
    bool Narrows(const RowFilter& wider) const;
    // match as ReadStoredMatch reads it, rows of one file in a row: the
    // path is looked at again only when match.fileGridRow changes.
    bool Keeps(const ResultsModel::Match& match);

  private:
    bool QuoteContains(const ResultsModel::Match& match) const;

    struct FoldedHash {
        std::size_t operator()(char c) const { return FoldAscii(static_cast<unsigned char>(c)); }
    };
    struct FoldedEqual {
        bool operator()(char a, char b) const {
            return FoldAscii(static_cast<unsigned char>(a)) ==
                   FoldAscii(static_cast<unsigned char>(b));
        }
    };
    using Searcher =
        std::boyer_moore_horspool_searcher<std::string::const_iterator, FoldedHash, FoldedEqual>;
    // The text's bytes, when it is all printable ASCII: a UTF-8 quote is then
    // searched as bytes, with no decoding. Shared by copies of the filter,
    // since the searcher points into it.
    struct AsciiText {
        std::string bytes;
        Searcher searcher;
        explicit AsciiText(std::string text);
    };

    QString text_;
    std::shared_ptr<const AsciiText> ascii_;
    qint64 pathRow_ = -2;
    bool pathKept_ = false;
};
