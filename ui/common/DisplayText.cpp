#include "ui/common/DisplayText.h"

#include <QLatin1StringView>
#include <QLocale>
#include <QStringDecoder>
#include <algorithm>

#include "engine/Engine.h"
#include "ui/common/CharDecoding.h"

namespace {

using chars::kReplacement;
using chars::Visible;
constexpr char32_t kCutMark = 0x2026;  // "…"

bool PrintableAscii(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

using chars::LeadOf;
using chars::Utf8Lead;

// Whether the `left` bytes at p begin the sequence their lead byte announces,
// all of them valid so far.
bool ValidPrefix(const unsigned char* p, qsizetype left, const Utf8Lead& lead) {
    for (qsizetype i = 1; i < left && i < lead.length; ++i) {
        const bool inRange = i == 1 ? p[i] >= lead.low && p[i] <= lead.high : IsContinuation(p[i]);
        if (!inRange) {
            return false;
        }
    }
    return lead.length > 0;
}

bool AllUtf8(const unsigned char* p, qsizetype n) {
    char32_t ignored = 0;
    for (qsizetype i = 0; i < n;) {
        const int length = chars::Utf8Sequence(p + i, n - i, &ignored);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// The continuation bytes that start a piece: the end of a character begun
// before it. Four or more are no UTF-8 at all.
qsizetype PartialAtStart(const unsigned char* p, qsizetype n) {
    qsizetype k = 0;
    while (k < n && k < 4 && IsContinuation(p[k])) {
        ++k;
    }
    return k == 4 ? 0 : k;
}

// The start of a character that the piece's end cuts short.
qsizetype PartialAtEnd(const unsigned char* p, qsizetype n) {
    for (qsizetype k = 1; k <= 3 && k <= n; ++k) {
        const unsigned char* start = p + n - k;
        if (IsContinuation(*start)) {
            continue;
        }
        const Utf8Lead lead = LeadOf(*start);
        return lead.length > k && ValidPrefix(start, k, lead) ? k : 0;
    }
    return 0;
}

// Where shown text goes. Put takes a visible character; PutAscii a run of
// printable ASCII bytes, which stand for themselves.
class QStringSink {
  public:
    explicit QStringSink(QString& out) : out_(out) {}
    void Put(char32_t c) {
        if (c > 0xFFFF) {
            out_.append(QChar::highSurrogate(c));
            out_.append(QChar::lowSurrogate(c));
        } else {
            out_.append(QChar(static_cast<char16_t>(c)));
        }
    }
    void PutAscii(const unsigned char* p, qsizetype n) {
        out_.append(QLatin1StringView(reinterpret_cast<const char*>(p), n));
    }

  private:
    QString& out_;
};

class Utf8Sink {
  public:
    explicit Utf8Sink(std::string& out) : out_(out) {}
    void Put(char32_t c) {
        char bytes[4];
        int n = 0;
        if (c < 0x80) {
            bytes[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[n++] = static_cast<char>(0xC0 | c >> 6);
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[n++] = static_cast<char>(0xE0 | c >> 12);
            bytes[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes[n++] = static_cast<char>(0xF0 | c >> 18);
            bytes[n++] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        out_.append(bytes, static_cast<std::size_t>(n));
    }
    void PutAscii(const unsigned char* p, qsizetype n) {
        out_.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
    }

  private:
    std::string& out_;
};

// Calls each(i) for every byte that is not printable ASCII, which returns
// how many bytes it took; the runs in between go to the sink whole. A CR
// before an LF is left out: the pair is one line break.
template <typename Sink, typename Each>
void ForEachByte(const unsigned char* p, qsizetype n, Sink& sink, Each each) {
    for (qsizetype i = 0; i < n;) {
        qsizetype run = i;
        while (run < n && PrintableAscii(p[run])) {
            ++run;
        }
        if (run > i) {
            sink.PutAscii(p + i, run - i);
            i = run;
        } else if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
            ++i;
        } else {
            i += each(i);
        }
    }
}

// fallback(byte) is the character of a byte that starts no valid sequence.
template <typename Sink, typename Fallback>
void DecodeUtf8(const unsigned char* p, qsizetype n, Fallback fallback, Sink& sink) {
    ForEachByte(p, n, sink, [&](qsizetype i) {
        char32_t c = 0;
        const int length = chars::Utf8Sequence(p + i, n - i, &c);
        sink.Put(Visible(length == 0 ? fallback(p[i]) : c));
        return length == 0 ? 1 : length;
    });
}

template <typename Sink>
void DecodeCp1252(const unsigned char* p, qsizetype n, Sink& sink) {
    ForEachByte(p, n, sink, [&](qsizetype i) {
        sink.Put(Visible(engine::Windows1252Char(p[i])));
        return 1;
    });
}

// A piece of a quote's bytes; `start` and `end` say whether the piece's
// start and end are the quote's outer ends, where the radius may have cut a
// character.
struct Piece {
    const unsigned char* p;
    qsizetype n;
    bool start = false;
    bool end = false;
};

// The pieces of a UTF-8 quote with the partial characters at its outer ends
// taken off, or left on where some piece is not UTF-8 (text of an older code
// page, where such bytes are characters of their own).
template <std::size_t N>
void TrimUtf8Edges(Piece (&pieces)[N]) {
    qsizetype cut[N][2] = {};
    bool any = false;
    for (std::size_t k = 0; k < N; ++k) {
        Piece& piece = pieces[k];
        cut[k][0] = piece.start ? PartialAtStart(piece.p, piece.n) : 0;
        cut[k][1] = piece.end ? PartialAtEnd(piece.p + cut[k][0], piece.n - cut[k][0]) : 0;
        any = any || cut[k][0] > 0 || cut[k][1] > 0;
    }
    if (!any) {
        return;
    }
    for (std::size_t k = 0; k < N; ++k) {
        if (!AllUtf8(pieces[k].p + cut[k][0], pieces[k].n - cut[k][0] - cut[k][1])) {
            return;
        }
    }
    for (std::size_t k = 0; k < N; ++k) {
        pieces[k].p += cut[k][0];
        pieces[k].n -= cut[k][0] + cut[k][1];
    }
}

// Whole 16-bit units from p on; a last odd byte is left out, and so are
// unpaired surrogates at an outer end.
template <typename Sink>
void DecodeUtf16(const Piece& piece, bool bigEndian, Sink& sink) {
    const unsigned char* p = piece.p;
    const qsizetype n = piece.n - piece.n % 2;
    const auto unitAt = [&](qsizetype i) -> char32_t {
        return bigEndian ? (p[i] << 8 | p[i + 1]) : (p[i] | p[i + 1] << 8);
    };
    for (qsizetype i = 0; i < n; i += 2) {
        char32_t c = unitAt(i);
        if (QChar::isHighSurrogate(c) && i + 3 < n && QChar::isLowSurrogate(unitAt(i + 2))) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c),
                                       static_cast<char16_t>(unitAt(i + 2)));
            i += 2;
        } else if (QChar::isSurrogate(c)) {
            const bool cutByEdge = (piece.start && i == 0 && QChar::isLowSurrogate(c)) ||
                                   (piece.end && i + 2 == n && QChar::isHighSurrogate(c));
            if (cutByEdge) {
                continue;
            }
            c = kReplacement;
        } else if (c == '\r' && i + 3 < n && unitAt(i + 2) == '\n') {
            continue;
        }
        sink.Put(Visible(c));
    }
}

template <typename Sink>
void DecodePiece(const Piece& piece, engine::Encoding encoding, Sink& sink) {
    switch (encoding) {
        case engine::Encoding::Windows1252:
            DecodeCp1252(piece.p, piece.n, sink);
            return;
        case engine::Encoding::Utf16LE:
        case engine::Encoding::Utf16BE:
            DecodeUtf16(piece, encoding == engine::Encoding::Utf16BE, sink);
            return;
        case engine::Encoding::Utf8:
            break;
    }
    DecodeUtf8(piece.p, piece.n, engine::Windows1252Char, sink);
}

// Whether the shape's two places lie in the quote, in order.
bool Fits(const engine::QuoteShape& shape, qsizetype n) {
    return shape.before >= 0 && shape.after >= 0 && shape.before < n - 1 - shape.after;
}

template <typename Sink>
void DecodeQuote(const char* bytes, qsizetype n, engine::Encoding encoding,
                 const std::optional<engine::QuoteShape>& shape, Sink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const bool utf8 = encoding == engine::Encoding::Utf8;
    if (!shape || !Fits(*shape, n)) {
        Piece whole[1] = {{p, n, true, true}};
        if (utf8) {
            TrimUtf8Edges(whole);
        }
        DecodePiece(whole[0], encoding, sink);
        return;
    }
    const qsizetype open = shape->before;
    const qsizetype close = n - 1 - shape->after;
    // Context before the match ends at the match, so its odd byte is its first.
    const qsizetype skip =
        encoding == engine::Encoding::Utf16LE || encoding == engine::Encoding::Utf16BE ? open % 2
                                                                                       : 0;
    Piece pieces[3] = {{p + skip, open - skip, true, false},
                       {p + open + 1, close - open - 1, false, shape->cut},
                       {p + close + 1, n - close - 1, false, true}};
    if (utf8) {
        TrimUtf8Edges(pieces);
    }
    static const unsigned char kOpen = '[';
    static const unsigned char kClose = ']';
    DecodePiece(pieces[0], encoding, sink);
    sink.PutAscii(&kOpen, 1);
    DecodePiece(pieces[1], encoding, sink);
    if (shape->cut) {
        sink.Put(kCutMark);
    }
    sink.PutAscii(&kClose, 1);
    DecodePiece(pieces[2], encoding, sink);
}

}  // namespace

QString QuoteDisplayText(const QByteArray& bytes, engine::Encoding encoding,
                         std::optional<engine::QuoteShape> shape) {
    QString out;
    out.reserve(bytes.size() + 1);
    QStringSink sink(out);
    DecodeQuote(bytes.constData(), bytes.size(), encoding, shape, sink);
    return out;
}

void AppendQuoteDisplayUtf8(std::string& out, std::string_view bytes, engine::Encoding encoding,
                            std::optional<engine::QuoteShape> shape) {
    Utf8Sink sink(out);
    DecodeQuote(bytes.data(), static_cast<qsizetype>(bytes.size()), encoding, shape, sink);
}

QString PathDisplayText(const QByteArray& nativePath) {
#ifdef _WIN32
    // Native names there are UTF-8 (ui/common/NativeBytes.h), converted from
    // the system's UTF-16, so they always decode.
    QString shown = QString::fromUtf8(nativePath);
    for (QChar& c : shown) {
        c = QChar(static_cast<char16_t>(Visible(c.unicode())));
    }
    return shown;
#else
    QString out;
    out.reserve(nativePath.size());
    QStringSink sink(out);
    DecodeUtf8(
        reinterpret_cast<const unsigned char*>(nativePath.constData()), nativePath.size(),
        [](unsigned char) { return kReplacement; }, sink);
    return out;
#endif
}

QString CountText(qint64 number) {
    const QLocale locale;
    const QString grouped = locale.toString(number);
    const QString digits = QString::number(number < 0 ? -(number + 1) + 1ULL : quint64(number));
    // The C locale stands for no conventions at all: plain digits.
    if (locale.language() == QLocale::C) {
        return QString::number(number);
    }
    if (digits.size() <= 4 || (locale.numberOptions() & QLocale::OmitGroupSeparator)) {
        return grouped;
    }
    // Qt 6.4 leaves a leading group of one digit unseparated where the locale
    // groups only from five digits on ("1234.567" in Spanish).
    QString text = digits;
    for (qsizetype at = text.size() - 3; at > 0; at -= 3) {
        text.insert(at, locale.groupSeparator());
    }
    return number < 0 ? locale.negativeSign() + text : text;
}

namespace {

bool PrintableText(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return false;
    }
    // A byte order mark is shown, not skipped, and half a character is no text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                     QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        return false;
    }
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t unit = c.unicode();
        return unit < 0x20 || (unit >= 0x7F && unit < 0xA0) || unit == 0x2028 || unit == 0x2029 ||
               unit == 0xFEFF;
    });
}

}  // namespace

QString ByteMatchDisplayText(const QByteArray& bytes, engine::Encoding encoding,
                             engine::QuoteShape shape) {
    const qsizetype from = shape.before + 1;
    const qsizetype length = bytes.size() - shape.after - 1 - from;
    const QByteArray match = length > 0 ? bytes.mid(from, length) : QByteArray();
    if (length < 0 || PrintableText(match)) {
        return QuoteDisplayText(bytes, encoding, shape);
    }
    const QString hex = QString::fromLatin1(match.toHex(' ').toUpper());
    return QuoteDisplayText(bytes.left(shape.before), encoding) + u'[' + hex +
           (shape.cut ? QStringLiteral("…]") : QStringLiteral("]")) +
           QuoteDisplayText(bytes.right(shape.after), encoding);
}
