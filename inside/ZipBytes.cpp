/*
 * Decodes a zip's little-endian fields and fetches runs of bytes at an offset.
 */
#include "inside/ZipBytes.h"

#include <cstdio>

namespace inside {

std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    // From the highest byte down: 34 12 gives 0x12, then 0x1234. At most 8 bytes fit.
    for (std::size_t i = count; i-- > 0;) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::string ReadAt(ByteSource& source, std::int64_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    if (source.Seek(offset, SEEK_SET) != offset) {
        return {};
    }
    std::size_t got = 0;
    while (got < count) {
        const std::ptrdiff_t n = source.Read(bytes.data() + got, count - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // Drops the zeros that no read replaced, so the length tells what was got.
    bytes.resize(got);
    return bytes;
}

}  // namespace inside
