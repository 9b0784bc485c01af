/*
 * Parses typed hexadecimal into a single form in one pass from left to right, two characters per
 * byte. ParseHexBytes stops at the first problem and returns an empty form with the byte offset
 * and a message for the user; NotHexDigit and Refused build that result. On success the form may
 * match at odd or even offsets, since evenOnly keeps its default.
 */
#include "engine/HexBytes.h"

#include <string>

namespace engine {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// The whole character (UTF-8) that starts at `at`, for the message.
std::string_view CharacterAt(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return text.substr(at, end - at);
}

HexBytes Refused(std::size_t offset, std::string reason) {
    return {Form{}, PatternError{offset, std::move(reason)}};
}

HexBytes NotHexDigit(std::string_view text, std::size_t at) {
    std::string reason("'");
    reason.append(CharacterAt(text, at));
    reason.append("' no es un dígito hexadecimal");
    return Refused(at, std::move(reason));
}

}  // namespace

HexBytes ParseHexBytes(std::string_view text) {
    Form form;
    form.encoding = Encoding::Utf8;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSpace(text[i])) {
            ++i;
            continue;
        }
        const char first = text[i];
        const bool wildcard = first == '?';
        if (!wildcard && HexValue(first) < 0) {
            return NotHexDigit(text, i);
        }
        // Spaces may separate bytes but not the two digits of one: "5 0" is refused at 0, and
        // "504" at 2.
        const bool paired = i + 1 < text.size() && !IsSpace(text[i + 1]);
        if (!paired) {
            // The backslash keeps the two question marks and the quote from being read as a
            // trigraph where the language mode still has them.
            return wildcard ? Refused(i, "'?' va en parejas: '?\?' es cualquier byte")
                            : Refused(i, "número impar de dígitos");
        }
        const char second = text[i + 1];
        // Exactly one of the two is '?'. For "?4" the offset is that of the '?' at i, for "4?" the
        // one at i + 1; in "?g" the bad digit is reported instead.
        if (wildcard != (second == '?')) {
            const std::size_t at = wildcard ? i : i + 1;
            if (second != '?' && HexValue(second) < 0) {
                return NotHexDigit(text, i + 1);
            }
            return Refused(at, "'?' va en parejas: '?\?' es cualquier byte");
        }
        if (wildcard) {
            // Every byte b fits: (b | 0xFF) == 0xFF.
            form.values += '\xFF';
            form.masks += '\xFF';
        } else {
            if (HexValue(second) < 0) {
                return NotHexDigit(text, i + 1);
            }
            // "4B" gives 4 << 4 | 11, which is 0x4B. The zero mask makes the byte exact.
            form.values += static_cast<char>(HexValue(first) << 4 | HexValue(second));
            form.masks += '\0';
        }
        i += 2;
    }
    // Reached for empty text or nothing but spaces, where no character is to blame and so no
    // offset is given.
    if (form.values.empty()) {
        return Refused(PatternError::NoOffset, "no hay ningún byte");
    }
    return {std::move(form), std::nullopt};
}

}  // namespace engine
