#pragma once
// How file bytes become characters to show, by the rules the grid's quotes follow too:
// which bytes form a valid UTF-8 character, and how a control character is shown so that
// it neither breaks a line nor vanishes.

#include <QtGlobal>

namespace chars {

inline constexpr char32_t kReplacement = 0xFFFD;

// "↵", legible at any size, unlike the Control Pictures' "␊".
inline constexpr char32_t kLineBreak = 0x21B5;

inline bool IsLineBreak(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Line breaks (LF, CR, NEL and the Unicode line and paragraph separators) as "↵", the
// other control characters as the Control Pictures symbols, the C1 controls as the
// replacement character; every other character as itself.
inline char32_t Visible(char32_t c) {
    if (IsLineBreak(c)) {
        return kLineBreak;
    }
    if (c < 0x20) {
        return 0x2400 + c;
    }
    if (c == 0x7F) {
        return 0x2421;
    }
    if (c >= 0x80 && c < 0xA0) {
        return kReplacement;
    }
    return c;
}

// Length of the valid UTF-8 sequence at p (strict: no overlong forms, no surrogates,
// nothing above U+10FFFF), its character in *out; 0 when it is not valid or does not end
// within the `left` bytes.
inline int Utf8Sequence(const unsigned char* p, qsizetype left, char32_t* out) {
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

}  // namespace chars
