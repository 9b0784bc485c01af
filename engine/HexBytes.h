#pragma once
// Byte sequences typed as hexadecimal: two digits a byte, in either case,
// with or without spaces between the bytes ("50 4B 03 04", "504b0304"), and
// "??" for any byte. The result is one form (Forms.h) whose wildcards are
// classes that every byte fits.

#include <optional>
#include <string_view>

#include "engine/Forms.h"
#include "engine/PatternError.h"

namespace engine {

struct HexBytes {
    Form form;  // empty when the text is refused
    std::optional<PatternError> error;
};

// Refuses an odd number of digits in a run of them, a character that is not a
// hex digit, a space or half of "??", and a text with no byte at all.
HexBytes ParseHexBytes(std::string_view text);

}  // namespace engine
