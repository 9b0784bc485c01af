#pragma once
// A read-only handle on one regular file. The engine needs only: open an
// existing file for reading, read the next bytes, read bytes at an absolute
// offset without moving the sequential position, ask the size, and close.
// Every operation reports failure through its result; nothing here throws.

#include <algorithm>
#include <cstdint>
#include <string>

namespace engine {

// An open directory as the operating system names it: a descriptor, or a
// handle on Windows. Files are opened relative to it, so that a path of any
// length reaches them and the directory's own path is looked up only once.
#ifdef _WIN32
using NativeDirectory = void*;
#else
using NativeDirectory = int;
#endif

class ScanHandle {
  public:
    ScanHandle() = default;
    ScanHandle(const ScanHandle&) = delete;
    ScanHandle& operator=(const ScanHandle&) = delete;
    ~ScanHandle() { Close(); }

    // Opens `path` for reading only. Succeeds only for a regular file (or a
    // link to one); FIFOs, sockets, devices and directories count as files
    // that cannot be opened, and trying them never blocks. Reads of the
    // opened file do block: they wait for the bytes rather than fail.
    bool Open(const std::string& path);
    // Opens the entry `name` of the open `directory`, with the same rules as
    // Open: a link to a regular file is followed, anything else is refused.
    bool OpenAt(NativeDirectory directory, const std::string& name);
    // True when a file was open and closing it succeeded.
    bool Close();
    bool IsOpen() const;

    // Moves the sequential position to `offset` from the file's start.
    bool Seek(std::int64_t offset);
    // Reads up to `count` bytes at the sequential position and advances it.
    // Returns the number of bytes read (0 at end of file), or -1 on error.
    // Fewer bytes than asked do not mean the end: network, FUSE and /proc
    // files return what they have at hand.
    std::int64_t Read(void* buffer, std::int64_t count);
    // Reads the `count` bytes at `offset`, fewer only where the file ends;
    // the sequential position stays. Returns the number of bytes read, or -1
    // on error. It reads on after a read that returned less than it asked.
    std::int64_t ReadAt(void* buffer, std::int64_t count, std::int64_t offset) const;
    // Current size of the file, or -1 with the error code in `error`.
    std::int64_t Size(int& error) const;
    // The size the open found, without asking again; 0 when no file is open,
    // and for files that report 0, as /proc files do.
    std::int64_t SizeAtOpen() const { return sizeAtOpen_; }

    // Makes every later read, sequential or addressed, of this handle return
    // at most `bytes` bytes, as the file systems above do; 0 lifts the cap.
    // For tests: it outlives Open and Close.
    void CapReads(std::int64_t bytes) { readCap_ = bytes; }

#ifdef _WIN32
    void* NativeHandle() const {
        return handle_;
    }
#else
    int NativeHandle() const {
        return fd_;
    }
#endif

  private:
    std::int64_t Capped(std::int64_t count) const {
        return readCap_ > 0 ? std::min(count, readCap_) : count;
    }

    std::int64_t readCap_ = 0;
    std::int64_t sizeAtOpen_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr;
    // Windows moves the file pointer on every read of a synchronous handle,
    // even an addressed one, so the sequential position is kept here.
    std::int64_t position_ = 0;
#else
    int fd_ = -1;
#endif
};

}  // namespace engine
