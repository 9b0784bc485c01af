#pragma once
// Where a scan's bytes come from. A scanner reads its source a block at a
// time (one virtual call per block, never per byte), and at an offset for
// the few bytes a quote or a whole-word test needs beside a match. The file
// is one source; the bytes of a buffer in memory are another, for tests and
// fuzz targets, and for text that was never a file of its own.
//
// Every operation reports failure through its result; nothing here throws.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/FileAccess.h"

namespace engine {

class ByteSource {
  public:
    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Reads up to `count` bytes at the sequential position and advances it:
    // the number read (0 at the end), or -1 on an error. Fewer than asked do
    // not mean the end.
    virtual std::int64_t Read(void* into, std::int64_t count) = 0;
    // Reads the `count` bytes at `offset`, fewer only where the bytes end;
    // the sequential position stays. The number read, or -1 on an error.
    virtual std::int64_t ReadAt(void* into, std::int64_t count, std::int64_t offset) = 0;
    // Moves the sequential position to `offset`.
    virtual bool Seek(std::int64_t offset) = 0;
    // How many bytes the source held when it was opened; 0 when unknown
    // (files that report 0, such as those of /proc, still have bytes).
    virtual std::int64_t SizeAtOpen() const = 0;
    // How many bytes the source holds now, or -1 with the system's error code
    // in `error`.
    virtual std::int64_t Size(int& error) const = 0;
    // The system's error code of the last read that failed; 0 when none did.
    virtual int Error() const = 0;

  protected:
    ~ByteSource() = default;
};

// One file, opened by the scanner that owns this source. Its reads and opens
// are ScanHandle's (FileAccess.h).
class FileSource final : public ByteSource {
  public:
    std::int64_t Read(void* into, std::int64_t count) override { return file_.Read(into, count); }
    std::int64_t ReadAt(void* into, std::int64_t count, std::int64_t offset) override {
        return file_.ReadAt(into, count, offset);
    }
    bool Seek(std::int64_t offset) override { return file_.Seek(offset); }
    std::int64_t SizeAtOpen() const override { return file_.SizeAtOpen(); }
    std::int64_t Size(int& error) const override { return file_.Size(error); }
    int Error() const override { return file_.Error(); }

    ScanHandle& Handle() { return file_; }
    const ScanHandle& Handle() const { return file_; }

  private:
    ScanHandle file_;
};

// Bytes held in memory, which must outlive the source. Its reads never fail;
// `readCap` (0: none) makes each read return at most that many bytes, as the
// file systems that return what they have at hand do.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes, std::int64_t readCap = 0)
        : bytes_(bytes), readCap_(readCap) {}

    std::int64_t Read(void* into, std::int64_t count) override;
    std::int64_t ReadAt(void* into, std::int64_t count, std::int64_t offset) override;
    bool Seek(std::int64_t offset) override;
    std::int64_t SizeAtOpen() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t Size(int& /*error*/) const override { return SizeAtOpen(); }
    int Error() const override { return 0; }

  private:
    std::int64_t Copy(void* into, std::int64_t count, std::int64_t offset) const;

    std::string_view bytes_;
    std::int64_t readCap_;
    std::int64_t position_ = 0;
};

}  // namespace engine
