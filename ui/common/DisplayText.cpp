#include "ui/common/DisplayText.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 for 0x80..0x9F; the five unassigned bytes have no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

char32_t Cp1252(unsigned char byte) {
    return (byte >= 0x80 && byte < 0xA0) ? kCp1252High[byte - 0x80] : byte;
}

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

template <typename Fallback>
QString Decode(const QByteArray& bytes, Fallback fallback) {
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        char32_t c = 0;
        const int length = Utf8Sequence(p + i, n - i, &c);
        if (length == 0) {
            c = fallback(p[i]);
            i += 1;
        } else {
            i += length;
        }
        const char32_t shown = Visible(c);
        if (shown > 0xFFFF) {
            out.append(QChar::highSurrogate(shown));
            out.append(QChar::lowSurrogate(shown));
        } else {
            out.append(QChar(static_cast<char16_t>(shown)));
        }
    }
    return out;
}

}  // namespace

QString QuoteDisplayText(const QByteArray& bytes) {
    return Decode(bytes, Cp1252);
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
    return Decode(nativePath, [](unsigned char) { return kReplacement; });
#endif
}
