#pragma once
// Why a search text is not a valid pattern of its kind, and the status line
// that says so: "Expresión regular no válida: " or "Bytes no válidos: ", then
// where (the character's position in the text, counted from 1, or "al final")
// and what is wrong, in Spanish.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.h"

namespace engine {

struct PatternError {
    // Byte offset in the text where the fault lies; NoOffset when it lies
    // nowhere in particular (an empty byte sequence).
    static constexpr std::size_t NoOffset = std::string_view::npos;
    std::size_t offset = NoOffset;
    std::string reason;  // what is wrong, UTF-8

    bool operator==(const PatternError&) const = default;
};

// The whole status line for `error` in `text`, a pattern of `kind`.
std::string PatternErrorText(PatternKind kind, std::string_view text, const PatternError& error);

}  // namespace engine

namespace engine {

// Nothing when `text` is a valid pattern of the options' kind (literal text
// always is); otherwise the status line that says why not.
std::optional<std::string> CheckPattern(std::string_view text, const PatternOptions& options);

}  // namespace engine
