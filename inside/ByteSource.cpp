/*
 * Serves container bytes from a memory span or from a POSIX descriptor behind one reading
 * interface, and builds openers that start over on the same bytes. Both sources advance their own
 * position as they read, so two sources from one opener don't disturb each other. A file that
 * fails to open still yields a source: the reason is stored at construction and shows when the
 * first Read returns -1.
 */
#include "inside/ByteSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace inside {

std::ptrdiff_t MemorySource::Read(char* into, std::size_t max) {
    const std::size_t count = std::min(max, bytes_.size() - position_);
    std::memcpy(into, bytes_.data() + position_, count);
    position_ += count;
    return static_cast<std::ptrdiff_t>(count);
}

std::int64_t MemorySource::Seek(std::int64_t offset, int whence) {
    const std::int64_t base = whence == SEEK_SET   ? 0
                              : whence == SEEK_CUR ? static_cast<std::int64_t>(position_)
                                                   : static_cast<std::int64_t>(bytes_.size());
    const std::int64_t target = base + offset;
    if (target < 0) {
        return -1;
    }
    // Clamped to the end, so that the subtraction in Read cannot wrap: in a 10-byte buffer, a seek
    // to 25 lands on 10 and the next Read returns 0.
    position_ = std::min(static_cast<std::size_t>(target), bytes_.size());
    return static_cast<std::int64_t>(position_);
}

#ifndef _WIN32  // the Windows build has its own, in Unavailable.cpp
FileSource::FileSource(const std::string& path) {
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0) {
        failure_ = std::string("no se puede abrir: ") + std::strerror(errno);
    }
}

FileSource::~FileSource() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::ptrdiff_t FileSource::Read(char* into, std::size_t max) {
    if (descriptor_ < 0) {
        return -1;
    }
    for (;;) {
        const ssize_t count = ::read(descriptor_, into, max);
        if (count >= 0) {
            return count;
        }
        // A signal that interrupts the read before any byte arrives is no failure; the same read
        // is tried again.
        if (errno != EINTR) {
            failure_ = std::string("error de lectura: ") + std::strerror(errno);
            return -1;
        }
    }
}

std::int64_t FileSource::Seek(std::int64_t offset, int whence) {
    const off_t position = ::lseek(descriptor_, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

#endif

SourceOpener OpenerOfFile(std::string path) {
    return [path = std::move(path)]() -> std::unique_ptr<ByteSource> {
        return std::make_unique<FileSource>(path);
    };
}

// The opener captures the span, not the bytes, so the buffer must outlive the opener and the
// sources it makes.
SourceOpener OpenerOfMemory(std::span<const char> bytes) {
    return
        [bytes]() -> std::unique_ptr<ByteSource> { return std::make_unique<MemorySource>(bytes); };
}

}  // namespace inside
