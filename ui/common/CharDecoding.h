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

// The length a UTF-8 lead byte announces, and the range its second byte must lie in
// (strict: no overlong forms, no surrogates, nothing above U+10FFFF); length 0 for a byte
// that starts no sequence.
struct Utf8Lead {
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

inline Utf8Lead LeadOf(unsigned char b0) {
    if (b0 < 0x80) {
        return {1};
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        return {2};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        return {3, static_cast<unsigned char>(b0 == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(b0 == 0xED ? 0x9F : 0xBF)};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        return {4, static_cast<unsigned char>(b0 == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(b0 == 0xF4 ? 0x8F : 0xBF)};
    }
    return {};
}

// Length of the valid UTF-8 sequence at p, by LeadOf's rules, its character in *out; 0
// when it is not valid or does not end within the `left` bytes.
inline int Utf8Sequence(const unsigned char* p, qsizetype left, char32_t* out) {
    const Utf8Lead lead = LeadOf(p[0]);
    if (lead.length == 0 || left < lead.length) {
        return 0;
    }
    if (lead.length == 1) {
        *out = p[0];
        return 1;
    }
    if (p[1] < lead.low || p[1] > lead.high) {
        return 0;
    }
    char32_t c = p[0] & (0x7F >> lead.length);
    for (int i = 1; i < lead.length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    *out = c;
    return lead.length;
}

}  // namespace chars
