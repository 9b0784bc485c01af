#pragma once
// The reading of a zip's own records, which the zip readers of this module
// share: little-endian fields, and bytes at an offset of a source that seeks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "inside/ByteSource.h"

namespace inside {

// The `count`-byte little-endian number at `at` (which `bytes` must hold).
std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t count);

// `count` bytes from `offset`, fewer where the source ends or fails, none
// where it cannot seek there.
std::string ReadAt(ByteSource& source, std::int64_t offset, std::size_t count);

}  // namespace inside
