/*
 * Builds and removes test trees on POSIX systems through directory descriptors, so that a deep
 * path is never looked up in one piece. The tree's making methods open the parent directory
 * component by component, then create the last component relative to that descriptor. A deep chain
 * instead keeps its newest directory open and steps down from there. Removal recurses on
 * descriptors in the same way, and the destructor uses it for the whole tree. A failure to build
 * throws, while a failure to remove is not reported.
 */
#ifndef _WIN32

#include "WalkTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace walktest {

namespace {

// Opens the directory holding `relative` (relative to `root`), one component
// at a time, and leaves the last component's name in `name`.
int OpenParentOf(const std::string& root, const std::string& relative, std::string& name) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 0;
    // A failed open leaves -1, on which the following openat calls fail as well, so the one check
    // after the loop covers each component. For "a/b/c" the loop opens a, then b, and name becomes
    // "c"; without a slash the root itself is the parent.
    for (std::size_t slash; (slash = relative.find('/', start)) != std::string::npos;
         start = slash + 1) {
        const int next = ::openat(fd, relative.substr(start, slash - start).c_str(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    name = relative.substr(start);
    if (fd < 0) {
        throw std::runtime_error("cannot open the directory of " + relative);
    }
    return fd;
}

template <typename Make>
void MakeAt(const std::string& root, const std::string& relative, Make make) {
    std::string name;
    const int parent = OpenParentOf(root, relative, name);
    // The result is kept until the parent is closed, so the throw below leaves no descriptor open.
    const bool made = make(parent, name);
    ::close(parent);
    if (!made) {
        throw std::runtime_error("cannot make " + relative);
    }
}

}  // namespace

ScratchTree::ScratchTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tivoza-walk.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch directory");
    }
    root_ = pattern;
}

ScratchTree::~ScratchTree() {
    const std::filesystem::path root(root_);
    const int parent = ::open(root.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    RemoveAt(parent, root.filename().string());
    ::close(parent);
}

void ScratchTree::Dir(const std::string& relative) const {
    MakeAt(root_, relative,
           [](int at, const std::string& name) { return ::mkdirat(at, name.c_str(), 0755) == 0; });
}

void ScratchTree::File(const std::string& relative, int mode) const {
    MakeAt(root_, relative, [&](int at, const std::string& name) {
        // O_EXCL makes an existing name a failure. The mode limits later opens only, so even a
        // file made with mode 0 takes its content through this descriptor.
        const int fd = ::openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            return false;
        }
        const bool written =
            ::write(fd, relative.data(), relative.size()) == static_cast<ssize_t>(relative.size());
        return ::close(fd) == 0 && written;
    });
}

void ScratchTree::Link(const std::string& relative, const std::string& target) const {
    MakeAt(root_, relative, [&](int at, const std::string& name) {
        return ::symlinkat(target.c_str(), at, name.c_str()) == 0;
    });
}

void ScratchTree::Fifo(const std::string& relative) const {
    MakeAt(root_, relative,
           [](int at, const std::string& name) { return ::mkfifoat(at, name.c_str(), 0600) == 0; });
}

std::string BuildDeepChain(const ScratchTree& tree, const std::string& at, int depth,
                           int nameLength) {
    // Each level is made relative to the one before: one lookup a level.
    std::string relative = at;
    std::string unused;
    // The added "/." becomes the last component, so the directory opened is `at` itself and not
    // its parent.
    int fd = OpenParentOf(tree.Root(), at.empty() ? "." : at + "/.", unused);
    for (int level = 0; level < depth && fd >= 0; ++level) {
        // Names begin with 10 to 99, starting over after 90 levels, and are padded with d: level 3
        // with a length of 6 gives "13dddd".
        std::string name = std::to_string(10 + level % 90);
        name.resize(static_cast<std::size_t>(nameLength), 'd');
        if (!relative.empty()) {
            relative += '/';
        }
        relative += name;
        const int next = ::mkdirat(fd, name.c_str(), 0755) == 0
                             ? ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(fd);
        fd = next;
    }
    if (fd < 0) {
        throw std::runtime_error("cannot make " + relative);
    }
    ::close(fd);
    return relative;
}

void RemoveAt(int parent, const std::string& name) {
    // A symbolic link fails here through O_NOFOLLOW, a file or FIFO through O_DIRECTORY. Both then
    // reach the plain unlinkat below, which removes a link and not its target.
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        std::vector<std::string> names;
        // closedir also closes the descriptor behind its stream, so the stream gets a duplicate
        // and fd stays usable for the recursion. Names are collected first so that nothing is
        // deleted while the directory is being read.
        if (DIR* dir = ::fdopendir(::dup(fd))) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string entryName = entry->d_name;
                if (entryName != "." && entryName != "..") {
                    names.push_back(entryName);
                }
            }
            ::closedir(dir);
        }
        for (const std::string& entryName : names) {
            RemoveAt(fd, entryName);
        }
        ::close(fd);
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    } else {
        ::unlinkat(parent, name.c_str(), 0);
    }
}

// The count includes the descriptor that the iteration itself opens, so it is meant for comparing
// with another count.
int OpenDescriptorCount() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                          std::filesystem::directory_iterator()));
}

std::string ReadAt(int directory, const std::string& name) {
    const int fd = ::openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "(cannot open " + name + ")";
    }
    std::string content;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

}  // namespace walktest

#endif
