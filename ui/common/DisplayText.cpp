#include "ui/common/DisplayText.h"

#include <QLatin1StringView>
#include <algorithm>

#include "engine/Engine.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Control characters would break the row into lines or vanish; show them as
// the Control Pictures symbols, or the newline symbol for the Unicode line
// and paragraph separators.
char32_t Visible(char32_t c) {
    if (c < 0x20) {
        return 0x2400 + c;
    }
    if (c == 0x7F) {
        return 0x2421;
    }
    if (c == 0x85 || c == 0x2028 || c == 0x2029) {
        return 0x2424;
    }
    if (c >= 0x80 && c < 0xA0) {
        return kReplacement;
    }
    return c;
}

bool PrintableAscii(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F;
}

// Length of the valid UTF-8 sequence at p (strict: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when it is not valid.
int Utf8Sequence(const unsigned char* p, qsizetype left, char32_t* out) {
    const unsigned char b0 = p[0];
    int length = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        *out = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (left < length) {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    *out = c;
    return length;
}

// Where decoded characters go. Put takes a visible character; PutAscii a
// run of printable ASCII bytes, which stand for themselves.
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

// Calls each(byte) for every byte that is not printable ASCII; the runs in
// between go to the sink whole.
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
        const int length = Utf8Sequence(p + i, n - i, &c);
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

// Whole 16-bit units from p on; a last odd byte is left out.
template <typename Sink>
void DecodeUtf16(const unsigned char* p, qsizetype n, bool bigEndian, Sink& sink) {
    const auto unitAt = [&](qsizetype i) -> char32_t {
        return bigEndian ? (p[i] << 8 | p[i + 1]) : (p[i] | p[i + 1] << 8);
    };
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        char32_t c = unitAt(i);
        if (QChar::isHighSurrogate(c) && i + 3 < n && QChar::isLowSurrogate(unitAt(i + 2))) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c),
                                       static_cast<char16_t>(unitAt(i + 2)));
            i += 2;
        } else if (QChar::isSurrogate(c)) {
            c = kReplacement;
        }
        sink.Put(Visible(c));
    }
}

// The engine's bracket bytes in a UTF-16 quote. They are found from the bytes
// alone, so where context or match hold bytes 0x5B and 0x5D too (in "[" and
// "]", but also in many CJK characters) this is a choice: a pair leaves at
// most QuoteReadSize bytes outside it and an even number of bytes, at least
// one unit, inside; the engine gives both sides the same radius, so a pair
// with equal sides wins (only near a file's edges is one side short); among
// equals the innermost pair wins, because stray bracket bytes in the context
// make pairs that enclose the true one.
struct Brackets {
    qsizetype open = -1;   // -1 when the quote has no "[" where one can be
    qsizetype close = -1;  // -1 when no pair was found
};

Brackets LocateBrackets(const unsigned char* p, qsizetype n) {
    constexpr qsizetype kSide = engine::QuoteReadSize;
    Brackets best;
    bool bestEven = false;
    for (qsizetype i = 0; i < std::min(n, kSide + 1); ++i) {
        if (p[i] != '[') {
            continue;
        }
        if (best.open < 0) {
            best.open = i;
        }
        for (qsizetype j = std::max(i + 3, n - 1 - kSide); j < n; ++j) {
            if (p[j] != ']' || (j - i - 1) % 2 != 0) {
                continue;
            }
            const bool even = i == n - 1 - j;
            const bool inner = best.close < 0 || j - i < best.close - best.open;
            if (best.close < 0 || (even && !bestEven) || (even == bestEven && inner)) {
                best = {i, j};
                bestEven = even;
            }
        }
    }
    return best;
}

// Context before the match ends at the match, so its odd byte is its first.
template <typename Sink>
void DecodeUtf16Quote(const unsigned char* p, qsizetype n, bool bigEndian, Sink& sink) {
    static const unsigned char kOpen = '[';
    static const unsigned char kClose = ']';
    const Brackets brackets = LocateBrackets(p, n);
    if (brackets.open < 0) {
        DecodeUtf16(p, n, bigEndian, sink);
        return;
    }
    const qsizetype open = brackets.open;
    DecodeUtf16(p + open % 2, open - open % 2, bigEndian, sink);
    sink.PutAscii(&kOpen, 1);
    const qsizetype close = brackets.close < 0 ? n : brackets.close;
    DecodeUtf16(p + open + 1, close - open - 1, bigEndian, sink);
    if (close < n) {
        sink.PutAscii(&kClose, 1);
        DecodeUtf16(p + close + 1, n - close - 1, bigEndian, sink);
    }
}

template <typename Sink>
void DecodeQuote(const char* bytes, qsizetype n, engine::Encoding encoding, Sink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    switch (encoding) {
        case engine::Encoding::Windows1252:
            DecodeCp1252(p, n, sink);
            return;
        case engine::Encoding::Utf16LE:
        case engine::Encoding::Utf16BE:
            DecodeUtf16Quote(p, n, encoding == engine::Encoding::Utf16BE, sink);
            return;
        case engine::Encoding::Utf8:
            break;
    }
    DecodeUtf8(p, n, engine::Windows1252Char, sink);
}

}  // namespace

QString QuoteDisplayText(const QByteArray& bytes, engine::Encoding encoding) {
    QString out;
    out.reserve(bytes.size());
    QStringSink sink(out);
    DecodeQuote(bytes.constData(), bytes.size(), encoding, sink);
    return out;
}

void AppendQuoteDisplayUtf8(std::string& out, std::string_view bytes, engine::Encoding encoding) {
    Utf8Sink sink(out);
    DecodeQuote(bytes.data(), static_cast<qsizetype>(bytes.size()), encoding, sink);
}

QString PathDisplayText(const QByteArray& nativePath) {
#ifdef _WIN32
    // Native names there are in the system's code page.
    QString shown = QString::fromLocal8Bit(nativePath);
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
