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

EntryKind KindOf(int directory, const dirent& found, bool withModes, Entry& entry) {
#ifdef _DIRENT_HAVE_D_TYPE
    switch (found.d_type) {
        case DT_REG:
            return withModes ? KindOfTarget(directory, found.d_name, false, entry)
                             : EntryKind::File;
        case DT_DIR:
            return EntryKind::Directory;
        case DT_LNK:
            return KindOfTarget(directory, found.d_name, true, entry);
        case DT_UNKNOWN:
            break;
        default:
            return EntryKind::Other;
    }
#endif
    return KindOfTarget(directory, found.d_name, false, entry);
}

}  // namespace

struct Listing::Stream {
    DIR* dir = nullptr;
    ~Stream() {
        if (dir != nullptr) {
            ::closedir(dir);
        }
    }
};

Listing::Listing(bool withModes) : withModes_(withModes) {}

Listing::~Listing() = default;

bool Listing::Start(const Directory& directory) {
    Stop();
    if (!directory.IsOpen()) {
        return false;
    }
    // The stream owns the descriptor it reads, so it gets its own copy and the
    // directory stays usable for opening entries; the copy shares the read
    // position, which starts over here.
    const int copy = ::fcntl(directory.Native(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return false;
    }
    ::lseek(copy, 0, SEEK_SET);
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return false;
    }
    stream_ = std::make_unique<Stream>();
    stream_->dir = dir;
    directory_ = directory.Native();
    return true;
}

Listing::Progress Listing::ReadBatch(std::vector<Entry>& entries) {
    if (!stream_) {
        return Progress::Failed;
    }
    for (int i = 0; i < BatchSize; ++i) {
        errno = 0;
        const dirent* found = ::readdir(stream_->dir);
        if (found == nullptr) {
            const bool failed = errno != 0;
            Stop();
            return failed ? Progress::Failed : Progress::End;
        }
        if (IsDotOrDotDot(found->d_name)) {
            continue;
        }
        Entry& entry = entries.emplace_back();
        entry.name.assign(found->d_name);
        entry.kind = KindOf(directory_, *found, withModes_, entry);
    }
    return Progress::More;
}

void Listing::Stop() {
    stream_.reset();
}

}  // namespace walk

#endif
