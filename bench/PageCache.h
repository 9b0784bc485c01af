#pragma once
// Benchmarks that time a first, cold read drop the file's pages first.

#include <fcntl.h>
#include <unistd.h>

// Asks the system to forget the cached pages of the file at `path`.
inline void DropCachedPages(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}
