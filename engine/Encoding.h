#pragma once
// The encodings the engine can look for a text in.

#include <cstdint>

namespace engine {

enum class Encoding : std::uint8_t { Utf8 = 0, Windows1252 = 1, Utf16LE = 2, Utf16BE = 3 };

// "UTF-8", "Windows-1252", "UTF-16LE", "UTF-16BE".
const char* EncodingName(Encoding encoding);

// Code points of Windows-1252 bytes 0x80-0x9F. The five bytes the code page
// leaves undefined stand for the C1 controls of the same number, as Windows
// itself converts them.
inline constexpr char32_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The character a Windows-1252 byte stands for.
constexpr char32_t Windows1252Char(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : byte;
}

}  // namespace engine
