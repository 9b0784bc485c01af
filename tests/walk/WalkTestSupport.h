#pragma once
// A scratch tree for the walk tests, built and removed relative to directory
// handles so that it may hold paths longer than the system's path limit.

#include <string>
#include <string_view>

#include "engine/FileAccess.h"

namespace walktest {

class ScratchTree {
  public:
    ScratchTree();
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;
    ~ScratchTree();

    const std::string& Root() const { return root_; }
    // Each takes a path relative to the root, whose directories exist.
    void Dir(const std::string& relative) const;
    // The file's content is its relative path, so a reader can tell which
    // file it opened.
    void File(const std::string& relative, int mode = 0644) const;
    // A symbolic link (on Windows, to a directory when `target`, relative to
    // the link's directory, is one when the link is made).
    void Link(const std::string& relative, const std::string& target) const;
    void Fifo(const std::string& relative) const;  // POSIX only
#ifdef _WIN32
    // A junction at `relative` to the directory `target` (relative to the root);
    // false where the file system makes none (Wine).
    bool Junction(const std::string& relative, const std::string& target) const;
#endif

  private:
    std::string root_;
};

// Nested directories whose path is past the system's limit on a path looked
// up in one piece: PATH_MAX (4,096 bytes) on Linux; MAX_PATH (260) on
// Windows, past which a path needs the "\\?\" form (Wine, which runs on Linux,
// reaches no further than PATH_MAX).
struct LongChain {
    int depth;
    int nameLength;
    std::size_t systemLimit;
};
#ifdef _WIN32
inline constexpr LongChain PastPathLimit{8, 100, 260};
#else
inline constexpr LongChain PastPathLimit{20, 250, 4096};
#endif

// Builds `depth` nested directories of `nameLength` bytes each under `at`
// (relative to the tree's root), one mkdirat at a time, and returns the
// relative path of the deepest one.
std::string BuildDeepChain(const ScratchTree& tree, const std::string& at, int depth,
                           int nameLength);

// Removes `name` inside the directory `parent` (a descriptor), whatever its
// depth.
void RemoveAt(engine::NativeDirectory parent, const std::string& name);

// Descriptors, or on Windows handles, the process holds open.
int OpenDescriptorCount();

// The whole content of the entry `name` of an open directory.
std::string ReadAt(engine::NativeDirectory directory, const std::string& name);

}  // namespace walktest
