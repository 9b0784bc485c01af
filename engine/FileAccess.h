#pragma once
// A read-only handle on one regular file. The engine needs only: open an
// existing file for reading, read the next bytes, read bytes at an absolute
// offset without moving the sequential position, ask the size, and close.
// Every operation reports failure through its result; nothing here throws.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

namespace engine {

// An open file or directory as the operating system names it: a descriptor,
// or a handle on Windows.
#ifdef _WIN32
using NativeHandle = void*;
#else
using NativeHandle = int;
#endif
// An open directory. Files are opened relative to it, so that a path of any
// length reaches them and the directory's own path is looked up only once.
using NativeDirectory = NativeHandle;

// Why an open failed.
enum class OpenFailure : std::uint8_t {
    None,
    NotRegular,         // a FIFO, socket, device or directory: never opened
    VirtualFileSystem,  // on a virtual file system (VirtualFileSystem.h): never read
    SystemError,        // the system refused, or the file is gone: see Error()
};

// What tells two files apart on one machine: device and inode on POSIX,
// volume and file index on Windows.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

class ScanHandle;

// For tests: when set, every read of every handle calls it first, on the
// reading thread, with the handle, so that a test can hold a read as a file
// system that never answers would. Null in the program.
using ReadGate = void (*)(const ScanHandle& file);
inline std::atomic<ReadGate> ReadGateForTests{nullptr};
// For tests: when set, every open of a file calls it first, on the opening
// thread, so that a test can tell which threads open files. Null in the
// program.
using OpenGate = void (*)();
inline std::atomic<OpenGate> OpenGateForTests{nullptr};

class ScanHandle {
  public:
    ScanHandle() = default;
    ScanHandle(const ScanHandle&) = delete;
    ScanHandle& operator=(const ScanHandle&) = delete;
    ~ScanHandle() { Close(); }

    // Opens `path` for reading only. Succeeds only for a regular file (or a
    // link to one) on a file system that is not virtual; FIFOs, sockets,
    // devices and directories count as files that cannot be opened, and
    // trying them never blocks. Reads of the opened file do block: they wait
    // for the bytes rather than fail.
    bool Open(const std::string& path);
    // Opens the entry `name` of the open `directory`, with the same rules as
    // Open: a link to a regular file is followed, anything else is refused.
    // `listedAsFile`: a listing of the directory has just found a regular file
    // (or a link to one) under that name, so the look before the open, which
    // keeps devices and FIFOs from being opened at all, is left out; anything
    // else is still refused after the open.
    bool OpenAt(NativeDirectory directory, const std::string& name, bool listedAsFile = false);
    // True when a file was open and closing it succeeded.
    bool Close();
    bool IsOpen() const;
    // Why the last Open or OpenAt failed; None after one that succeeded.
    OpenFailure Failure() const { return failure_; }
    // The system's error code of the last failed open, or of the last read
    // that failed since; 0 when there was none.
    int Error() const { return error_; }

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
    // and for files that report 0.
    std::int64_t SizeAtOpen() const { return sizeAtOpen_; }
    // The file's last modification as the open found it, in nanoseconds since the
    // Unix epoch; 0 when no file is open.
    std::int64_t ModifiedAtOpen() const { return modifiedAtOpen_; }
    // Which file the open reached; all zero when no file is open.
    FileIdentity Identity() const { return identity_; }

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
    static void PassOpenGate() {
        if (const OpenGate gate = OpenGateForTests.load(std::memory_order_acquire)) {
            gate();
        }
    }
    void PassReadGate() const {
        if (const ReadGate gate = ReadGateForTests.load(std::memory_order_acquire)) {
            gate(*this);
        }
    }

    std::int64_t readCap_ = 0;
    std::int64_t sizeAtOpen_ = 0;
    std::int64_t modifiedAtOpen_ = 0;
    FileIdentity identity_;
    OpenFailure failure_ = OpenFailure::None;
    // Written by the const ReadAt too: what failed last is no part of the
    // file's state.
    mutable int error_ = 0;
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
