#pragma once
// A document's zip read without libarchive, in the common case where it is
// plain: its central directory is read once, each wanted part is read from
// its own offset and inflated by ISA-L's igzip (two to three times as fast as
// zlib, with a CRC as fast), and the parts nobody wants are never read. A
// workbook's index and then its sheets cost one read of the directory, not
// two passes through the zip.
//
// Plain means: the end record and the central directory where they say they
// are, on one disk, without ZIP64, the first entry at the file's start; every
// entry stored or deflated, unencrypted, no symbolic link (libarchive reads a
// link's bytes with its header), its name printable ASCII without '\' and
// without a Unicode path field, its local header at an offset of its own,
// agreeing with the directory. Open gives nothing for any other zip, and for
// every zip where ISA-L is not built in (TIVOZA_HAVE_ISAL): libarchive reads
// those.
//
// A part whose bytes turn out damaged (a broken deflate stream, a wrong size
// or CRC, a decompression bomb by BombLimits) fails to read and sets
// Damaged(); so does a local header that disagrees. The caller then reads the
// whole document again through libarchive, which says why in its own words
// (as it does where a wanted part is a folder or a device). So the plain
// reading gives exactly the text libarchive's would, or nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "inside/ByteSource.h"
#include "inside/MemberStream.h"

namespace inside {

class PlainZip {
  public:
    struct Entry {
        std::string name;
        std::uint16_t method = 0;  // 0 stored, 8 deflated
        std::uint32_t crc = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t size = 0;
        std::uint64_t headerOffset = 0;  // of its local header
        std::uint64_t dataOffset = 0;    // 0 until its local header is checked
        // A plain file, as libarchive takes it: not a folder nor a device,
        // whose bytes libarchive would not hand out.
        bool regular = true;
    };

    // Whether this build reads zips plainly at all (ISA-L is built in).
    static bool Available();
    // The zip in `source`, or nothing where it is not plain.
    static std::unique_ptr<PlainZip> Open(std::unique_ptr<ByteSource> source);

    // In the order of their offsets, which is the order libarchive reads.
    std::size_t Count() const { return entries_.size(); }
    const Entry& At(std::size_t index) const { return entries_[index]; }
    // Checks the entry's local header, as libarchive does for every entry it
    // passes; false (and Damaged) where it is not plain.
    bool CheckLocalHeader(std::size_t index);
    // The uncompressed bytes of a checked entry. One part is read at a time:
    // the stream must be done with before the next is made.
    std::unique_ptr<ByteSource> Read(std::size_t index, const BombLimits& bomb);
    bool Damaged() const { return damaged_; }

    // For the part streams.
    ByteSource& Source() { return *source_; }
    void NoteDamage() { damaged_ = true; }

    // Only Open makes one.
    class Key {
        friend class PlainZip;
        Key() = default;
    };
    PlainZip(Key, std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

  private:
    bool ReadDirectory();

    std::unique_ptr<ByteSource> source_;
    std::vector<Entry> entries_;
    std::uint64_t directoryOffset_ = 0;  // where the parts' bytes end
    bool damaged_ = false;
};

// Whether a header's extra fields are well formed and none changes how
// libarchive reads the entry (shared by both files of PlainZip).
bool PlainExtraFields(std::string_view extra);

}  // namespace inside
