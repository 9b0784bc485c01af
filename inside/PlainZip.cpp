/*
 * Decides whether a zip is simple enough to be read directly, and lists its entries if so. Open
 * hands the source to ReadDirectory, which finds the end record in the file's tail, loads the
 * central directory and has DirectoryEntry parse it entry by entry. One doubtful field refuses the
 * whole zip, and Open then returns null. The accepted entries are sorted by offset, and the
 * directory's own offset is kept as the limit for later checks of local headers. Without ISA-L,
 * stubs refuse every zip.
 */
#include "inside/PlainZip.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "inside/ZipBytes.h"

namespace inside {

#ifdef TIVOZA_HAVE_ISAL

namespace {

constexpr std::size_t EndRecordBytes = 22;
// The comment's length is a 16-bit field, so the end record starts at most 65557 bytes before the
// end of the file.
constexpr std::size_t MostCommentBytes = 65535;
constexpr std::size_t DirectoryEntryBytes = 46;
constexpr std::size_t LocalHeaderBytes = 30;
constexpr std::size_t Zip64LocatorBytes = 20;
// A directory larger than this is left to libarchive.
constexpr std::uint64_t MostDirectoryBytes = std::uint64_t{64} << 20;
// In a 32-bit field this value says that the real one is in a ZIP64 extra field.
constexpr std::uint32_t Unset32 = 0xFFFFFFFF;
// Flags: encrypted, strongly encrypted, directory encrypted.
constexpr std::uint16_t EncryptionFlags = 0x0001 | 0x0040 | 0x2000;
// Extra fields that change how libarchive reads an entry: ZIP64 sizes, and
// the Info-ZIP Unicode path, which replaces the name.
constexpr std::uint16_t Zip64Field = 0x0001;
constexpr std::uint16_t UnicodePathField = 0x7075;

// A field of a zip's record (32 bits at most).
std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t count) {
    return static_cast<std::uint32_t>(LittleEndian(bytes, at, count));
}

// Bytes above 0x7E are refused whether char is signed or not: as negative values they fail the
// lower bound instead.
bool PlainName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](char c) { return c >= 0x20 && c <= 0x7E && c != '\\'; });
}

constexpr std::uint32_t MadeOnUnix = 3;
constexpr std::uint32_t TypeMask = 0170000;
constexpr std::uint32_t LinkType = 0120000;
constexpr std::uint32_t FileType = 0100000;
constexpr std::uint32_t FolderAttribute = 0x10;

// The file type in a Unix zip's attributes, 0 where it names none.
std::uint32_t UnixType(std::uint32_t madeBy, std::uint32_t external) {
    // The high byte of `madeBy` names the system, and on Unix the upper half of `external` is the
    // file mode: 0x81A40000 gives 0100644, whose type is 0100000, a regular file.
    return (madeBy >> 8) == MadeOnUnix ? (external >> 16) & TypeMask : 0;
}

bool Regular(std::string_view name, std::uint32_t madeBy, std::uint32_t external) {
    if (name.ends_with('/')) {
        return false;
    }
    if ((madeBy >> 8) == MadeOnUnix) {
        const std::uint32_t type = UnixType(madeBy, external);
        // A Unix zip that names no type counts as a regular file.
        return type == 0 || type == FileType;
    }
    return (external & FolderAttribute) == 0;
}

// One entry of the central directory at `at`, or nothing where it is not
// plain; `at` moves past it.
std::optional<PlainZip::Entry> DirectoryEntry(std::string_view directory, std::size_t& at) {
    // `at` never passes the directory's end, because it moves by a length already checked, so the
    // subtraction cannot wrap.
    if (directory.size() - at < DirectoryEntryBytes ||
        directory.substr(at, 4) != std::string_view("PK\x01\x02", 4)) {
        return std::nullopt;
    }
    const std::string_view fixed = directory.substr(at, DirectoryEntryBytes);
    const std::size_t nameLength = Little(fixed, 28, 2);
    const std::size_t extraLength = Little(fixed, 30, 2);
    const std::size_t commentLength = Little(fixed, 32, 2);
    // Three 16-bit lengths and the fixed part make at most 196651, so the sum cannot overflow.
    const std::size_t whole = DirectoryEntryBytes + nameLength + extraLength + commentLength;
    if (directory.size() - at < whole) {
        return std::nullopt;
    }
    PlainZip::Entry entry;
    entry.method = static_cast<std::uint16_t>(Little(fixed, 10, 2));
    entry.crc = Little(fixed, 16, 4);
    entry.compressedSize = Little(fixed, 20, 4);
    entry.size = Little(fixed, 24, 4);
    entry.headerOffset = Little(fixed, 42, 4);
    entry.name = directory.substr(at + DirectoryEntryBytes, nameLength);
    const std::string_view extra =
        directory.substr(at + DirectoryEntryBytes + nameLength, extraLength);
    // Besides the flags and the method, this asks that the entry start on disk 0 and that a stored
    // entry have equal sizes. A link refuses the zip, whereas a folder or device is merely marked
    // by `regular` below.
    const bool plain =
        (Little(fixed, 8, 2) & EncryptionFlags) == 0 && (entry.method == 0 || entry.method == 8) &&
        entry.compressedSize != Unset32 && entry.size != Unset32 && entry.headerOffset != Unset32 &&
        Little(fixed, 34, 2) == 0 && (entry.method != 0 || entry.compressedSize == entry.size) &&
        PlainName(entry.name) && PlainExtraFields(extra) &&
        UnixType(Little(fixed, 4, 2), Little(fixed, 38, 4)) != LinkType;
    entry.regular = Regular(entry.name, Little(fixed, 4, 2), Little(fixed, 38, 4));
    at += whole;
    return plain ? std::optional(std::move(entry)) : std::nullopt;
}

}  // namespace

// Each field is a 2-byte id, a 2-byte length and that many bytes, so a length of 5 takes 9 bytes.
// One to three bytes left over are refused; no extra fields at all is plain.
bool PlainExtraFields(std::string_view extra) {
    while (!extra.empty()) {
        if (extra.size() < 4) {
            return false;
        }
        const std::uint32_t id = Little(extra, 0, 2);
        const std::size_t length = Little(extra, 2, 2);
        if (id == Zip64Field || id == UnicodePathField || extra.size() < 4 + length) {
            return false;
        }
        extra.remove_prefix(4 + length);
    }
    return true;
}

bool PlainZip::Available() {
    return true;
}

std::unique_ptr<PlainZip> PlainZip::Open(std::unique_ptr<ByteSource> source) {
    if (source == nullptr || !source->CanSeek()) {
        return nullptr;
    }
    auto zip = std::make_unique<PlainZip>(Key(), std::move(source));
    return zip->ReadDirectory() ? std::move(zip) : nullptr;
}

bool PlainZip::ReadDirectory() {
    const std::int64_t size = source_->Seek(0, SEEK_END);
    // The signed comparison also turns away a negative result from Seek.
    if (size < static_cast<std::int64_t>(EndRecordBytes)) {
        return false;
    }
    const auto fileSize = static_cast<std::uint64_t>(size);
    // A file shorter than 65557 bytes is read from its start, as the min keeps the subtraction
    // from going below 0.
    const std::uint64_t from =
        fileSize - std::min<std::uint64_t>(fileSize, EndRecordBytes + MostCommentBytes);
    const std::string tail = ReadAt(*source_, from, static_cast<std::size_t>(fileSize - from));
    // Searched from the back. If the comment itself holds the signature, the length test below
    // normally fails and the zip is refused.
    const std::size_t end = tail.rfind(std::string_view("PK\x05\x06", 4));
    // The last end record, its comment reaching exactly to the end of the file.
    if (end == std::string::npos || tail.size() - end < EndRecordBytes ||
        end + EndRecordBytes + Little(tail, end + 20, 2) != tail.size()) {
        return false;
    }
    const std::string_view record = std::string_view(tail).substr(end, EndRecordBytes);
    const std::uint64_t recordOffset = from + end;
    const std::uint32_t count = Little(record, 10, 2);
    const std::uint64_t directorySize = Little(record, 12, 4);
    const std::uint64_t directoryOffset = Little(record, 16, 4);
    // The ZIP64 locator would stand directly before the end record.
    const bool zip64 =
        end >= Zip64LocatorBytes && std::string_view(tail).substr(end - Zip64LocatorBytes, 4) ==
                                        std::string_view("PK\x06\x07", 4);
    // The directory must end exactly where the end record begins: offset 1000 and size 200 need a
    // record at 1200. Bytes put before the zip without adjusting its offsets break this sum. Both
    // terms are 32-bit values added in 64 bits, so it cannot wrap.
    if (Little(record, 4, 2) != 0 || Little(record, 6, 2) != 0 || Little(record, 8, 2) != count ||
        count == 0xFFFF || zip64 || directorySize > MostDirectoryBytes ||
        directoryOffset + directorySize != recordOffset) {
        return false;
    }
    const std::string directory =
        ReadAt(*source_, directoryOffset, static_cast<std::size_t>(directorySize));
    if (directory.size() != directorySize) {
        return false;
    }
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::optional<Entry> entry = DirectoryEntry(directory, at);
        // The name and extra field of the local header are not counted yet; CheckLocalHeader
        // repeats the test with them, against the same limit.
        if (!entry || entry->headerOffset + LocalHeaderBytes > directoryOffset ||
            entry->headerOffset + LocalHeaderBytes + entry->compressedSize > directoryOffset) {
            return false;
        }
        entries_.push_back(std::move(*entry));
    }
    // Bytes left after the announced number of entries mean that the count and the size disagree.
    if (at != directory.size()) {
        return false;
    }
    directoryOffset_ = directoryOffset;
    // The directory may list entries in another order than their data. Sorting gives the order
    // that At promises and brings equal offsets side by side for the search below.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.headerOffset < b.headerOffset; });
    // The first part at the zip's start, so that libarchive takes it for a zip too.
    if (entries_.empty() || entries_.front().headerOffset != 0) {
        return false;
    }
    const auto shared = std::adjacent_find(
        entries_.begin(), entries_.end(),
        [](const Entry& a, const Entry& b) { return a.headerOffset == b.headerOffset; });
    // Two entries that share one local header refuse the zip.
    return shared == entries_.end();
}

#else

bool PlainZip::Available() {
    return false;
}

std::unique_ptr<PlainZip> PlainZip::Open(std::unique_ptr<ByteSource>) {
    return nullptr;
}

bool PlainZip::ReadDirectory() {
    return false;
}

#endif

}  // namespace inside
