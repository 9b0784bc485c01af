#pragma once
// A scratch tree for the walk tests, built and removed relative to directory
// handles so that it may hold paths longer than the system's path limit.

#include <string>
#include <string_view>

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
    void Link(const std::string& relative, const std::string& target) const;
    void Fifo(const std::string& relative) const;

  private:
    std::string root_;
};

// Builds `depth` nested directories of `nameLength` bytes each under `at`
// (relative to the tree's root), one mkdirat at a time, and returns the
// relative path of the deepest one.
std::string BuildDeepChain(const ScratchTree& tree, const std::string& at, int depth,
                           int nameLength);

// Removes `name` inside the directory `parent` (a descriptor), whatever its
// depth.
void RemoveAt(int parent, const std::string& name);

int OpenDescriptorCount();

// The whole content of the entry `name` of an open directory.
std::string ReadAt(int directory, const std::string& name);

}  // namespace walktest
