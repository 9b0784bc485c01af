#pragma once
// A depth-first walk of a directory tree, one small step per call, so that
// the caller can keep a window alive and honour a stop between any two steps.
// In each directory: its files in the caller's order, then each subdirectory
// in the caller's order, walked the same way before the next.
//
// Symbolic links to directories are never followed, so no loop can arise;
// links to files count as files. Directories that cannot be opened or read
// are left out, and so are directories on virtual file systems (see
// VirtualFileSystem.h), each told to the caller's note; other mount points are
// entered.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "walk/Directory.h"
#include "walk/Listing.h"

namespace walk {

// Sorts the names of one directory's files, or of its subdirectories, in
// place: the order is the caller's (a window sorts by a collation the walk
// does not know).
using NameSorter = std::function<void(std::vector<std::string>& names)>;
// Whether a file (by its name) is visited, or a directory (by its name)
// entered.
using FileFilter = std::function<bool(const std::string& name)>;
// Told of a directory below the root that the walk leaves out: the path of
// the directory it lies in, its name, the system's error code (0 where there
// is none) and whether it lies on a virtual file system.
using SkipNote = std::function<void(const std::string& parentPath, const std::string& name,
                                    int error, bool virtualFileSystem)>;

void SortByBytes(std::vector<std::string>& names);

struct WalkOptions {
    NameSorter sortNames{};    // byte order when empty
    FileFilter acceptsFile{};  // every file when empty
    // Subdirectories it refuses are neither opened nor listed, nor is
    // anything below them; every one is entered when empty. The root is
    // always walked.
    FileFilter acceptsDirectory{};
    bool rootFiles = true;  // whether the root's own files are visited
    // Files and subdirectories whose names start with '.' are left out, before the
    // filters are asked.
    bool skipHidden = false;
    SkipNote noteSkipped{};  // nobody is told when empty
    // Directories kept open at once. Deeper trees close their upper levels and
    // open them again on the way back, so that no depth runs out of handles.
    std::size_t maxOpenDirectories = 64;
};

class TreeWalk {
  public:
    enum class Step {
        File,  // a file to visit: see FileDirectory, DirectoryPath, FileName
        Busy,  // some work done, no file yet
        End,   // the whole tree was walked
    };

    TreeWalk(const std::string& root, WalkOptions options);
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;
    ~TreeWalk();

    // Does one bounded piece of work: lists a batch of entries, enters or
    // leaves a directory, or hands out the next file.
    Step Next();

    // The file of the last Step::File, valid until the next call of Next.
    const Directory& FileDirectory() const;
    const std::string& DirectoryPath() const;  // as the root was given, plus names
    const std::string& FileName() const;

  private:
    struct Frame;

    Step ListSome(Frame& frame);
    void FinishListing(Frame& frame);
    void Enter(std::string name);
    void NoteSkipped(int error);
    void Leave();
    void CloseUpperLevels();
    bool ReopenParent(const Directory& child);

    WalkOptions options_;
    std::vector<Frame> frames_;
    // The top frame's path; each frame below holds how much of it is its own,
    // so that memory grows with the depth, not with its square.
    std::string path_;
    std::size_t firstOpen_ = 0;  // frames below this index have their handle closed
    Listing listing_;
    std::vector<Entry> batch_;
};

}  // namespace walk
