#pragma once
// Which files hold binary content rather than text, told from the bytes they
// start with. Plain C++: a search reads a file's first block anyway and asks
// this of it before it goes on.

#include <cstdint>
#include <string_view>

namespace engine {

// How many of a file's first bytes the rule looks at.
inline constexpr std::int64_t BinaryProbeSize = 8192;

// True when a file that starts with `firstBytes` is binary: a NUL byte among
// its first BinaryProbeSize bytes, unless it starts with a UTF-16 byte-order
// mark (FF FE or FE FF), since UTF-16 text is full of NUL bytes. Bytes past
// BinaryProbeSize are not looked at; fewer may be given (a short file, or
// the bytes a first read returned), and an empty file is text.
bool LooksBinary(std::string_view firstBytes);

}  // namespace engine
