#include "inside/ArchiveErrors.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace inside {
namespace {

struct Translation {
    std::string_view english;  // lower case, found anywhere in the message
    std::string_view spanish;
};

// The first that matches wins: encryption before damage, since libarchive
// says "damaged" of archives it cannot decrypt.
constexpr std::array<Translation, 15> Translations{{
    {"encrypt", ReasonEncrypted},
    {"passphrase", ReasonEncrypted},
    {"decryption", ReasonEncrypted},
    {"truncated", "dañado: el archivo está truncado"},
    {"premature end", "dañado: el archivo está truncado"},
    {"unexpected end", "dañado: el archivo está truncado"},
    {"crc", "dañado: la suma de comprobación no coincide"},
    {"checksum", "dañado: la suma de comprobación no coincide"},
    {"decompression failed", "dañado: los datos comprimidos no son válidos"},
    {"unsupported", "usa un método de compresión que no se puede leer"},
    {"unrecognized archive format", "formato de comprimido no reconocido"},
    {"damaged", "dañado"},
    {"corrupt", "dañado"},
    {"invalid", "dañado: datos no válidos"},
    {"cannot allocate", "no hay memoria suficiente para leerlo"},
}};

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

bool IsSpanishAlready(std::string_view message) {
    // Reasons of our own (a bomb, a source that failed, an enclosing member
    // that was damaged) come back through the archive's error unchanged.
    for (const Translation& translation : Translations) {
        if (message == translation.spanish) {
            return true;
        }
    }
    return message.starts_with(ReasonBomb) || message.starts_with("dañado") ||
           message.starts_with("error de lectura") || message.starts_with("no se puede");
}

}  // namespace

std::string SpanishArchiveError(std::string_view message) {
    if (message.empty()) {
        return "dañado";
    }
    if (IsSpanishAlready(message)) {
        return std::string(message);
    }
    const std::string lowered = Lowered(message);
    for (const Translation& translation : Translations) {
        if (lowered.find(translation.english) != std::string::npos) {
            return std::string(translation.spanish);
        }
    }
    return "dañado: " + std::string(message);
}

}  // namespace inside
