/*
 * Turns a search text into the byte classes to look for, one form per encoding that can write it.
 * BuildForms either wraps the raw bytes as a single UTF-8 form or decodes the text once and hands
 * the code points to the Windows-1252 and UTF-16 builders. The builders add their bytes through
 * Append, which keeps values and masks the same length, and FoldsCase decides which characters get
 * a two-valued class. Forms with identical classes are merged before they are returned.
 */
#include "engine/Forms.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "engine/Engine.h"

namespace engine {

namespace {

constexpr unsigned char CaseBit = 0x20;

// Outside U+0080-U+009F, code points up to U+00FF are their own byte. Anything else must be listed
// in Windows1252High, whose index counts from byte 0x80; otherwise there is no byte and the whole
// form is dropped.
std::optional<unsigned char> Windows1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<unsigned char>(c);
    }
    const auto* at = std::find(std::begin(Windows1252High), std::end(Windows1252High), c);
    if (at == std::end(Windows1252High)) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(0x80 + (at - std::begin(Windows1252High)));
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<std::u32string> DecodeUtf8(std::string_view text) {
    std::u32string codePoints;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Continuation bytes after the lead; -1 for a byte that cannot lead.
        const int extra = lead < 0x80   ? 0
                          : lead < 0xC2 ? -1
                          : lead < 0xE0 ? 1
                          : lead < 0xF0 ? 2
                          : lead < 0xF5 ? 3
                                        : -1;
        // Needs extra + 1 bytes from i on, so a sequence cut off by the end of the text is refused
        // before its bytes are read.
        if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra)) {
            return std::nullopt;
        }
        // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // continuation bytes. E2 82 AC starts with 0x2, becomes 0x82 and ends as U+20AC.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            c = (c << 6) | (next & 0x3F);
        }
        constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below the 0x800 that
        // three bytes must reach, and ED A0 80 gives the surrogate U+D800.
        if (c < Smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return std::nullopt;
        }
        codePoints += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return codePoints;
}

// Folding sets the case bit in both value and mask, as a match compares (b | mask) with the value.
// 'A' (0x41) is stored as 0x61 with mask 0x20, which both 0x41 and 0x61 satisfy.
void Append(Form& form, unsigned char byte, bool fold) {
    form.values += static_cast<char>(fold ? byte | CaseBit : byte);
    form.masks += static_cast<char>(fold ? CaseBit : 0);
}

// The text's own bytes. Ignoring case folds ASCII letters, and the second
// byte of the two-byte sequences 0xC3 0x80-0xBF that write U+00C0-U+00FF.
Form Utf8Form(std::string_view text, bool ignoreCase) {
    Form form{Encoding::Utf8, {}, {}, false};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool afterC3 = i > 0 && static_cast<unsigned char>(text[i - 1]) == 0xC3;
        // The second byte after 0xC3 differs by the same 0x20 between cases: 0x89 stands for
        // U+00C9, which folds, so the class holds 0x89 and 0xA9 (U+00E9). The lead 0xC3 itself
        // stays exact.
        const bool fold =
            ignoreCase &&
            ((byte < 0x80 && FoldsCase(byte)) ||
             (afterC3 && byte >= 0x80 && byte <= 0xBF && FoldsCase(0xC0 + (byte - 0x80))));
        Append(form, byte, fold);
    }
    return form;
}

std::optional<Form> Windows1252Form(std::u32string_view text, bool ignoreCase) {
    Form form{Encoding::Windows1252, {}, {}, false};
    for (const char32_t c : text) {
        const auto byte = Windows1252Byte(c);
        if (!byte) {
            return std::nullopt;
        }
        // The code point is tested, not the byte, so characters found through the table, which lie
        // above U+00FF, stay exact.
        Append(form, *byte, ignoreCase && FoldsCase(c));
    }
    return form;
}

Form Utf16Form(std::u32string_view text, bool ignoreCase, bool bigEndian) {
    Form form{bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE, {}, {}, true};
    // Appends one code unit in the chosen byte order. Only the low byte can fold, because every
    // letter FoldsCase accepts is below U+0100 and has a high byte of 0.
    const auto unit = [&](char32_t u, bool fold) {
        const auto low = static_cast<unsigned char>(u & 0xFF);
        const auto high = static_cast<unsigned char>(u >> 8);
        if (bigEndian) {
            Append(form, high, false);
        }
        Append(form, low, fold);
        if (!bigEndian) {
            Append(form, high, false);
        }
    };
    for (const char32_t c : text) {
        if (c < 0x10000) {
            unit(c, ignoreCase && FoldsCase(c));
        } else {
            // Code points above U+FFFF take a surrogate pair of ten bits each: U+1F600 leaves
            // 0xF600, giving 0xD83D and 0xDE00.
            unit(0xD800 + ((c - 0x10000) >> 10), false);
            unit(0xDC00 + ((c - 0x10000) & 0x3FF), false);
        }
    }
    return form;
}

// The encoding is left out on purpose of the comparison: plain ASCII gives the same classes in
// UTF-8 and Windows-1252, and searching both would be double work.
bool SameClasses(const Form& a, const Form& b) {
    return a.values == b.values && a.masks == b.masks && a.evenOnly == b.evenOnly;
}

}  // namespace

// U+00DF and U+00FF are excluded because setting or clearing bit 0x20 does not give their other
// case; U+00D7 and U+00F7 differ by that bit but are signs, not letters.
bool FoldsCase(char32_t c) {
    const char32_t lower = c | CaseBit;
    return (lower >= 'a' && lower <= 'z') ||
           (c >= 0xC0 && c <= 0xFE && c != 0xD7 && c != 0xDF && c != 0xF7);
}

std::vector<Form> BuildForms(std::string_view utf8Text, const PatternOptions& options) {
    std::vector<Form> forms;
    if (utf8Text.empty()) {
        return forms;
    }
    // This path never decodes, so text that is not valid UTF-8 can still be searched for byte by
    // byte.
    if (!options.allEncodings) {
        forms.push_back(Utf8Form(utf8Text, options.ignoreCase));
        return forms;
    }
    const auto text = DecodeUtf8(utf8Text);
    if (!text) {
        return forms;
    }
    const auto add = [&forms](Form form) {
        const auto same = [&form](const Form& other) { return SameClasses(form, other); };
        if (std::none_of(forms.begin(), forms.end(), same)) {
            forms.push_back(std::move(form));
        }
    };
    // The order matters: of two equal forms the first added survives, and with it its encoding
    // label.
    add(Utf8Form(utf8Text, options.ignoreCase));
    if (auto form = Windows1252Form(*text, options.ignoreCase)) {
        add(std::move(*form));
    }
    add(Utf16Form(*text, options.ignoreCase, false));
    add(Utf16Form(*text, options.ignoreCase, true));
    return forms;
}

}  // namespace engine
