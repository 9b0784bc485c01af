#pragma once
// The byte sequences a search text may take in a file: its forms. A form is
// a sequence of byte classes; a class holds one byte value, two that differ
// only in bit 0x20 (a letter and its other case), or every byte (mask and
// value 0xFF, a wildcard of a byte sequence), so that byte b matches
// position i when (b | masks[i]) == values[i].

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Encoding.h"
#include "engine/Engine.h"

namespace engine {

struct Form {
    Encoding encoding = Encoding::Utf8;
    std::string values;  // with the mask's bit set where the class holds two values
    std::string masks;   // 0x00, 0x20 where the other case matches too, 0xFF for any byte
    // UTF-16 text is written in two-byte units from the start of the file, so
    // its forms match only at even file offsets. Otherwise a UTF-16LE text
    // would also read as UTF-16BE one byte earlier ("\0a\0b" inside
    // "x\0a\0b\0").
    bool evenOnly = false;

    std::int64_t Length() const { return static_cast<std::int64_t>(values.size()); }
    bool Exact() const { return masks.find_first_not_of('\0') == std::string::npos; }
};

// The forms of `utf8Text`, in the order UTF-8, Windows-1252, UTF-16LE,
// UTF-16BE, without repeats (a form equal to an earlier one is left out).
// Options off: one form, the text's bytes exactly. allEncodings needs a valid
// UTF-8 text, and leaves out each encoding that cannot write it. An empty
// text, or one no encoding can write, has no form.
std::vector<Form> BuildForms(std::string_view utf8Text, const PatternOptions& options);

// True for the letters that ignoring case folds: ASCII letters and the
// Latin-1 letters U+00C0-U+00DE / U+00E0-U+00FE, except U+00D7 and U+00F7.
bool FoldsCase(char32_t codePoint);

}  // namespace engine
