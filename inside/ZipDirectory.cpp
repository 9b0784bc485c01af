/*
 * Finds a zip's end record by searching back through the file's tail and returns its entry count.
 * Where that 16-bit count is 0xFFFF, it follows the ZIP64 locator to the larger record; if any
 * step of that fails, 65,535 is returned as it stands.
 */
#include "inside/ZipDirectory.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "inside/ZipBytes.h"

namespace inside {

namespace {

// The end record is 22 bytes and a comment of at most 65,535.
constexpr std::int64_t MostEndBytes = 22 + 65535;
// The ZIP64 locator, 20 bytes, lies right before the end record.
constexpr std::int64_t Zip64LocatorBytes = 20;
constexpr std::size_t Zip64EndBytes = 56;

}  // namespace

std::optional<std::uint64_t> ZipEntryCount(ByteSource& zip) {
    if (!zip.CanSeek()) {
        return std::nullopt;
    }
    const std::int64_t size = zip.Seek(0, SEEK_END);
    if (size < 22) {
        return std::nullopt;
    }
    const std::int64_t from = std::max<std::int64_t>(0, size - MostEndBytes);
    const std::string tail = ReadAt(zip, from, static_cast<std::size_t>(size - from));
    // The last mark is the one wanted, as the tail may also hold entry data.
    const std::size_t end = tail.rfind(std::string_view("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > tail.size()) {
        return std::nullopt;
    }
    const std::uint64_t entries = LittleEndian(tail, end + 10, 2);
    // 0xFFFF can also be a true count of 65,535, so a missing locator is no error.
    if (entries != 0xFFFF) {
        return entries;
    }
    // ZIP64: the locator names where the larger end record lies.
    const std::int64_t locator = from + static_cast<std::int64_t>(end) - Zip64LocatorBytes;
    // The offset is clamped only to keep the read valid; a negative locator is turned down just
    // below.
    const std::string found = ReadAt(zip, std::max<std::int64_t>(locator, 0), Zip64LocatorBytes);
    if (locator < 0 || found.size() != Zip64LocatorBytes ||
        !std::string_view(found).starts_with(std::string_view("PK\x06\x07", 4))) {
        return entries;
    }
    const auto at = static_cast<std::int64_t>(LittleEndian(found, 8, 8));
    const std::string record = ReadAt(zip, at, Zip64EndBytes);
    if (record.size() != Zip64EndBytes ||
        !std::string_view(record).starts_with(std::string_view("PK\x06\x06", 4))) {
        return entries;
    }
    // The total is the 8 bytes at 32, within the 56 read.
    return LittleEndian(record, 32, 8);
}

}  // namespace inside
