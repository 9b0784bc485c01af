/*
 * Words a pattern's fault as one status line. CheckPattern runs the parser or compiler for the
 * kind, drops what it built and passes on just the error.
 */
#include "engine/PatternError.h"

#include "engine/HexBytes.h"
#include "engine/Regex.h"

namespace engine {

std::string PatternErrorText(PatternKind kind, std::string_view text, const PatternError& error) {
    std::string line =
        kind == PatternKind::Bytes ? "Bytes no válidos: " : "Expresión regular no válida: ";
    if (error.offset == PatternError::NoOffset) {
        // Nowhere in particular.
    } else if (error.offset >= text.size()) {
        // Taking this case before the count below keeps that loop's index inside the text.
        line += "al final, ";
    } else {
        // Characters, not bytes, counted from 1.
        std::size_t position = 1;
        for (std::size_t i = 0; i < error.offset; ++i) {
            // Adds 1 for each byte that is not a UTF-8 continuation byte: for offset 2 in "é)", C3
            // counts and A9 does not, so the position is 2.
            position += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        }
        line += "en la posición " + std::to_string(position) + ", ";
    }
    return line + error.reason;
}

std::optional<std::string> CheckPattern(std::string_view text, const PatternOptions& options) {
    std::optional<PatternError> error;
    switch (options.kind) {
        case PatternKind::Literal:
            return std::nullopt;
        case PatternKind::Bytes:
            error = ParseHexBytes(text).error;
            break;
        case PatternKind::Regex:
            error = CompileRegex(text, options).error;
            break;
    }
    if (!error) {
        return std::nullopt;
    }
    return PatternErrorText(options.kind, text, *error);
}

}  // namespace engine
