#ifndef _WIN32

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "walk/Listing.h"

namespace walk {

namespace {

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool HasExecuteBit(const struct stat& info) {
    return (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

// What a link, or an entry of unknown type, leads to; `follow` says whether
// the entry itself may be a link to follow.
EntryKind KindOfTarget(int directory, const char* name, bool follow, Entry& entry) {
    struct stat info {};
    if (::fstatat(directory, name, &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return EntryKind::Other;  // a broken link, or an entry that just went away
    }
    if (S_ISREG(info.st_mode)) {
        entry.executable = HasExecuteBit(info);
        return EntryKind::File;
    }
    if (S_ISDIR(info.st_mode)) {
        return follow ? EntryKind::DirectoryLink : EntryKind::Directory;
    }
    if (S_ISLNK(info.st_mode)) {
        return KindOfTarget(directory, name, true, entry);
    }
    return EntryKind::Other;
}

EntryKind KindOf(int directory, const char* name, unsigned char type, bool withModes,
                 Entry& entry) {
#ifdef DT_UNKNOWN
    switch (type) {
        case DT_REG:
            return withModes ? KindOfTarget(directory, name, false, entry) : EntryKind::File;
        case DT_DIR:
            return EntryKind::Directory;
        case DT_LNK:
            return KindOfTarget(directory, name, true, entry);
        case DT_UNKNOWN:
            break;
        default:
            return EntryKind::Other;
    }
#endif
    return KindOfTarget(directory, name, false, entry);
}

// One entry as the directory gives it.
struct RawEntry {
    const char* name = nullptr;
    unsigned char type = 0;  // a DT_ value; DT_UNKNOWN where the system has none
};

}  // namespace

#ifdef __linux__

// Reads the directory's own descriptor with getdents64: no copy of the
// descriptor and no stream to allocate per directory, so an empty directory
// costs only its open, one read and its close.
struct Listing::Stream {
    static constexpr std::size_t BufferSize = 32768;
    std::unique_ptr<char[]> buffer = std::make_unique<char[]>(BufferSize);
    int fd = -1;
    std::size_t used = 0;  // bytes the last read returned
    std::size_t at = 0;    // the next entry's offset in the buffer

    bool Start(int directory) {
        if (::lseek(directory, 0, SEEK_SET) < 0) {
            return false;
        }
        fd = directory;
        used = at = 0;
        return true;
    }
    // 1 with the next entry, 0 at the end, -1 when reading failed.
    int Next(RawEntry& raw) {
        if (at == used) {
            const ssize_t got = ::getdents64(fd, buffer.get(), BufferSize);
            if (got <= 0) {
                return got == 0 ? 0 : -1;
            }
            used = static_cast<std::size_t>(got);
            at = 0;
        }
        const auto* found = reinterpret_cast<const dirent64*>(buffer.get() + at);
        at += found->d_reclen;
        raw.name = found->d_name;
        raw.type = found->d_type;
        return 1;
    }
    void Stop() { fd = -1; }
    bool IsOpen() const { return fd >= 0; }
};

#else

// Elsewhere through a directory stream, which owns the descriptor it reads:
// it gets its own copy, so that the directory stays usable for opening
// entries. The copy shares the read position, which starts over here.
struct Listing::Stream {
    DIR* dir = nullptr;

    ~Stream() { Stop(); }
    bool Start(int directory) {
        Stop();
        const int copy = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            return false;
        }
        ::lseek(copy, 0, SEEK_SET);
        dir = ::fdopendir(copy);
        if (dir == nullptr) {
            ::close(copy);
            return false;
        }
        return true;
    }
    int Next(RawEntry& raw) {
        errno = 0;
        const dirent* found = ::readdir(dir);
        if (found == nullptr) {
            return errno == 0 ? 0 : -1;
        }
        raw.name = found->d_name;
#ifdef DT_UNKNOWN
        raw.type = found->d_type;
#endif
        return 1;
    }
    void Stop() {
        if (dir != nullptr) {
            ::closedir(dir);
            dir = nullptr;
        }
    }
    bool IsOpen() const {
        return dir != nullptr;
    }
};

#endif

Listing::Listing(bool withModes) : stream_(std::make_unique<Stream>()), withModes_(withModes) {}

Listing::~Listing() = default;

bool Listing::Start(const Directory& directory) {
    Stop();
    if (!directory.IsOpen() || !stream_->Start(directory.Native())) {
        return false;
    }
    directory_ = directory.Native();
    return true;
}

Listing::Progress Listing::ReadBatch(std::vector<Entry>& entries) {
    if (!stream_->IsOpen()) {
        return Progress::Failed;
    }
    RawEntry raw;
    for (int i = 0; i < BatchSize;) {
        const int got = stream_->Next(raw);
        if (got <= 0) {
            Stop();
            return got == 0 ? Progress::End : Progress::Failed;
        }
        if (IsDotOrDotDot(raw.name)) {
            continue;
        }
        Entry& entry = entries.emplace_back();
        entry.name.assign(raw.name);
        entry.kind = KindOf(directory_, raw.name, raw.type, withModes_, entry);
        ++i;
    }
    return Progress::More;
}

void Listing::Stop() {
    stream_->Stop();
}

}  // namespace walk

#endif
