#pragma once
// The byte forms a search text can be found in. Plain C++, no Qt.

#include <cstdint>

namespace engine {

enum class Encoding : std::uint8_t { Utf8 = 0, Windows1252 = 1, Utf16LE = 2, Utf16BE = 3 };

// "UTF-8", "Windows-1252", "UTF-16LE", "UTF-16BE".
const char* EncodingName(Encoding);

}  // namespace engine
