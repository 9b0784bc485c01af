#pragma once
// Where the bytes of a container come from: a file, a buffer in memory, or
// the member of an enclosing archive. The archive walk and the document
// readers pull from a source in pieces and never ask for more than they use.
//
// Read returns the count of bytes put into `into` (at most `max`), 0 at the
// end, or -1 on failure, with Failure() saying why in Spanish. A source that
// can seek (a file, a buffer) lets libarchive read formats whose index lies
// at the end (7z, and a zip's central directory, which is sturdier than its
// local headers); a member of an archive cannot.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace inside {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::ptrdiff_t Read(char* into, std::size_t max) = 0;
    virtual const std::string& Failure() const = 0;
    virtual bool CanSeek() const { return false; }
    // As lseek: the new offset from the start, or -1.
    virtual std::int64_t Seek(std::int64_t /*offset*/, int /*whence*/) { return -1; }
    // For a source that decompresses what lies below it: the compressed
    // bytes taken so far (they measure a decompression bomb, and tell that
    // the stream was compressed); -1 for any other source.
    virtual std::int64_t TakenFromBelow() const { return -1; }
};

// Opens a fresh source on the same bytes, from their start: the document
// readers read a container twice (its index first, then its parts in order).
// Returns nothing when the bytes cannot be reached.
using SourceOpener = std::function<std::unique_ptr<ByteSource>()>;

// The bytes of a buffer that outlives the source.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::span<const char> bytes) : bytes_(bytes) {}
    std::ptrdiff_t Read(char* into, std::size_t max) override;
    const std::string& Failure() const override { return failure_; }
    bool CanSeek() const override { return true; }
    std::int64_t Seek(std::int64_t offset, int whence) override;

  private:
    std::span<const char> bytes_;
    std::size_t position_ = 0;
    std::string failure_;
};

// The bytes of a file, read through its own descriptor, closed at the end.
// A file that cannot be opened reads as a failure.
class FileSource final : public ByteSource {
  public:
    explicit FileSource(const std::string& path);
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override;
    std::ptrdiff_t Read(char* into, std::size_t max) override;
    const std::string& Failure() const override { return failure_; }
    bool CanSeek() const override { return descriptor_ >= 0; }
    std::int64_t Seek(std::int64_t offset, int whence) override;

  private:
    int descriptor_ = -1;
    std::string failure_;
};

SourceOpener OpenerOfFile(std::string path);
SourceOpener OpenerOfMemory(std::span<const char> bytes);

}  // namespace inside
