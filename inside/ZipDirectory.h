#pragma once
// How many entries a zip holds, as its central directory's end record says:
// a read of the file's last bytes, without reading any entry. Lets a search
// share a large zip's members between workers before it walks them.

#include <cstdint>
#include <optional>

#include "inside/ByteSource.h"

namespace inside {

// Nothing when the source cannot seek or holds no end record (no zip, or a
// damaged one: its walk then tells why).
std::optional<std::uint64_t> ZipEntryCount(ByteSource& zip);

}  // namespace inside
