#pragma once
// The encodings the engine can look for a text in.

#include <cstdint>

namespace engine {

enum class Encoding : std::uint8_t { Utf8 = 0, Windows1252 = 1, Utf16LE = 2, Utf16BE = 3 };

// "UTF-8", "Windows-1252", "UTF-16LE", "UTF-16BE".
const char* EncodingName(Encoding encoding);

}  // namespace engine
