#ifndef _WIN32

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/FileAccess.h"
#include "engine/VirtualFileSystem.h"

namespace engine {

namespace {

bool IsRegular(const struct stat& info) {
    return S_ISREG(info.st_mode);
}

// The opens ask not to block, in case a FIFO or a device slipped in after the
// first look. Once the file is known to be regular the flag has no use left,
// and kept it would let a network or FUSE file answer a read with EAGAIN,
// which the scan would take for an error, ending the file early. Local disk
// file systems ignore it for regular files, so there the call is saved.
// The open set no other status flag, so all are cleared: one call per file,
// not two.
bool MakeReadsBlock(int fd) {
    return ::fcntl(fd, F_SETFL, 0) == 0;
}

// Readies the descriptor just opened: a regular file on a file system that
// is not virtual, now with reads that wait; its size, time and identity go to
// `size`, `modifiedNs` and `identity`.
OpenFailure ReadyToScan(int fd, std::int64_t& size, std::int64_t& modifiedNs,
                        FileIdentity& identity) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return OpenFailure::SystemError;
    }
    if (!IsRegular(info)) {
        return OpenFailure::NotRegular;
    }
    const FileSystemTraits traits = FileSystemOf(fd, static_cast<std::uint64_t>(info.st_dev));
    if (traits.isVirtual) {
        return OpenFailure::VirtualFileSystem;
    }
    if (!traits.readsAlwaysWait && !MakeReadsBlock(fd)) {
        return OpenFailure::SystemError;
    }
    size = info.st_size;
#ifdef __APPLE__
    const struct timespec modified = info.st_mtimespec;
#else
    const struct timespec modified = info.st_mtim;
#endif
    modifiedNs = static_cast<std::int64_t>(modified.tv_sec) * 1000000000 + modified.tv_nsec;
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return OpenFailure::None;
}

constexpr int OpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

}  // namespace

bool ScanHandle::Open(const std::string& path) {
    return OpenAt(AT_FDCWD, path);
}

bool ScanHandle::OpenAt(NativeDirectory directory, const std::string& name, bool listedAsFile) {
    Close();
    PassOpenGate();
    error_ = 0;
    const auto fail = [this](OpenFailure failure) {
        failure_ = failure;
        error_ = failure == OpenFailure::SystemError ? errno : 0;
        return false;
    };
    // Looking first keeps devices and FIFOs from being opened at all (opening
    // some devices has side effects), unless a listing just did; the check
    // after the open closes the race with a file replaced in between.
    if (!listedAsFile) {
        struct stat info {};
        if (::fstatat(directory, name.c_str(), &info, 0) != 0) {
            return fail(OpenFailure::SystemError);
        }
        if (!IsRegular(info)) {
            return fail(OpenFailure::NotRegular);
        }
    }
    int fd = -1;
    do {
        fd = ::openat(directory, name.c_str(), OpenFlags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return fail(OpenFailure::SystemError);
    }
    if (const OpenFailure failure = ReadyToScan(fd, sizeAtOpen_, modifiedAtOpen_, identity_);
        failure != OpenFailure::None) {
        fail(failure);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    failure_ = OpenFailure::None;
    return true;
}

bool ScanHandle::Close() {
    if (fd_ < 0) {
        return false;
    }
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried.
    const int result = ::close(fd_);
    fd_ = -1;
    sizeAtOpen_ = 0;
    modifiedAtOpen_ = 0;
    identity_ = {};
    return result == 0;
}

bool ScanHandle::IsOpen() const {
    return fd_ >= 0;
}

// NOLINTNEXTLINE(readability-make-member-function-const): moves the file position
bool ScanHandle::Seek(std::int64_t offset) {
    return fd_ >= 0 && offset >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

// NOLINTNEXTLINE(readability-make-member-function-const): moves the file position
std::int64_t ScanHandle::Read(void* buffer, std::int64_t count) {
    if (fd_ < 0) {
        return -1;
    }
    PassReadGate();
    ssize_t got = 0;
    do {
        got = ::read(fd_, buffer, static_cast<size_t>(Capped(count)));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        error_ = errno;
    }
    return got;
}

std::int64_t ScanHandle::ReadAt(void* buffer, std::int64_t count, std::int64_t offset) const {
    if (fd_ < 0 || offset < 0) {
        return -1;
    }
    PassReadGate();
    auto* into = static_cast<unsigned char*>(buffer);
    std::int64_t got = 0;
    while (got < count) {
        const ssize_t part = ::pread(fd_, into + got, static_cast<size_t>(Capped(count - got)),
                                     static_cast<off_t>(offset + got));
        if (part < 0 && errno == EINTR) {
            continue;
        }
        if (part < 0) {
            error_ = errno;
            return -1;
        }
        if (part == 0) {
            break;
        }
        got += part;
    }
    return got;
}

std::int64_t ScanHandle::Size(int& error) const {
    struct stat info {};
    if (fd_ < 0) {
        error = EBADF;
        return -1;
    }
    if (::fstat(fd_, &info) != 0) {
        error = errno;
        return -1;
    }
    return info.st_size;
}

}  // namespace engine

#endif
