#pragma once
// One libarchive reader over a ByteSource, owned: the archive is freed in the
// destructor, and the source must outlive the reader. It reads every format
// and filter libarchive has; with `rawStream` (a single compressed file) it
// reads the decompressed stream as one entry instead, and leaves the
// recognition of what it holds (perhaps a tar) to the caller: libarchive would
// take a stream of zeros for an empty tar and read none of it.
//
// Failures show in the results of Open, NextHeader and ReadData; Error() then
// says why, in Spanish where libarchive's message is a common one (see
// ArchiveErrors.h). Once a call fails fatally, the reader is spent.

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <memory>
#include <string>

#include "inside/ByteSource.h"

namespace inside {

class ArchiveReader {
  public:
    enum class Header {
        Entry,   // Entry() is the next entry
        End,     // no more entries
        Skip,    // this entry cannot be read; the next one may
        Failed,  // the archive cannot be read further
    };

    ArchiveReader(ByteSource& source, bool rawStream);
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    ~ArchiveReader();

    bool Open();
    Header NextHeader();
    archive_entry* Entry() const { return entry_; }
    // The entry's path: UTF-8 where libarchive can give it so, else from its
    // wide form (7z keeps UTF-16 names, which libarchive cannot put in the
    // bytes of a locale like "C"), else the bytes as stored.
    std::string EntryPath() const;
    // Up to `max` bytes of the current entry's data; 0 at its end, -1 on failure.
    std::ptrdiff_t ReadData(char* into, std::size_t max);

    // Bytes taken from the source so far (a member's compressed size is
    // measured by this count's growth while it is read).
    std::uint64_t SourceBytes() const;
    // A single compressed stream read as one entry (no archive inside).
    bool IsRawStream() const;
    // Whether an entry can be skipped without decompressing it (a zip keeps
    // each member's compressed size; a compressed tar or a solid 7z must be
    // decompressed through).
    bool SkipsCheaply() const;
    bool Spent() const { return spent_; }
    std::string Error() const;

  private:
    static la_ssize_t ReadCallback(archive* handle, void* self, const void** buffer);
    static la_int64_t SeekCallback(archive* handle, void* self, la_int64_t offset, int whence);
    static la_int64_t SkipCallback(archive* handle, void* self, la_int64_t request);

    struct Free {
        void operator()(archive* handle) const { archive_read_free(handle); }
    };

    ByteSource& source_;
    std::unique_ptr<archive, Free> handle_;
    archive_entry* entry_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    bool rawStream_;
    bool spent_ = false;
};

}  // namespace inside
