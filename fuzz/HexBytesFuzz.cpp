// The reading of byte sequences typed as hex against a plain model: the text
// is runs of characters between spaces or tabs; each run is pairs, each pair two hex
// digits (one byte) or "??" (any byte); a text with no pair at all is no
// sequence. What the parser accepts, the model accepts, with the same bytes;
// a refusal names a place inside the text, and its status line can be made.
//
// Input: the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/HexBytes.h"
#include "engine/PatternError.h"

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "hex bytes: %s\n", what);
        std::abort();
    }
}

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

// The form's values and masks, or nothing when the text is refused.
struct Bytes {
    std::string values;
    std::string masks;
};

std::optional<Bytes> Model(std::string_view text) {
    Bytes bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) {
            return std::nullopt;
        }
        const char a = text[i];
        const char b = text[i + 1];
        if (a == '?' && b == '?') {
            bytes.values += '\xFF';
            bytes.masks += '\xFF';
        } else if (HexValue(a) >= 0 && HexValue(b) >= 0) {
            bytes.values += static_cast<char>(HexValue(a) * 16 + HexValue(b));
            bytes.masks += '\0';
        } else {
            return std::nullopt;
        }
        i += 2;
    }
    if (bytes.values.empty()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::HexBytes parsed = engine::ParseHexBytes(text);
    const std::optional<Bytes> expected = Model(text);
    Require(parsed.error.has_value() == !expected.has_value(), "accepted differently");
    if (parsed.error) {
        Require(parsed.form.Length() == 0, "a refused text with a form");
        Require(parsed.error->offset == engine::PatternError::NoOffset ||
                    parsed.error->offset <= text.size(),
                "a refusal outside the text");
        Require(!engine::PatternErrorText(engine::PatternKind::Bytes, text, *parsed.error).empty(),
                "no status line");
        return 0;
    }
    Require(parsed.form.values == expected->values, "other bytes");
    Require(parsed.form.masks == expected->masks, "other wildcards");
    return 0;
}
