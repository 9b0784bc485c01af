/*
 * Walks a directory tree depth first, one small step per call of Next, with a stack of frames
 * instead of recursion. The top frame is listed batch by batch, then its files are handed out,
 * then its subdirectories are entered in turn, and at last it is popped. The frames share path_,
 * which holds the top directory's path; each frame remembers just its length in it. Only the
 * deepest frames keep their handles: firstOpen_ marks where they begin, and a closed parent is
 * opened again on the way back and checked by its identity.
 */
#include "walk/TreeWalk.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "walk/FileLimits.h"
#include "walk/VirtualFileSystem.h"

namespace walk {

namespace {

#ifdef _WIN32
constexpr char Separator = '\\';
#else
constexpr char Separator = '/';
#endif

// Appends one more name to a directory's path.
void AppendName(std::string& path, const std::string& name) {
    if (!path.empty() && path.back() != Separator) {
        path.push_back(Separator);
    }
    path.append(name);
}

}  // namespace

void SortByBytes(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end());
}

struct TreeWalk::Frame {
    Directory directory{};         // closed while the frame is below firstOpen_
    std::size_t pathLength = 0;    // of its path, the first bytes of path_
    std::string name{};            // within the parent, to open it again
    DirectoryIdentity identity{};  // recorded when the handle is closed
    std::vector<std::string> files{};
    std::vector<std::string> subdirectories{};
    std::size_t nextFile = 0;
    std::size_t nextSubdirectory = 0;
    bool listing = false;
    bool listed = false;
};

TreeWalk::TreeWalk(const std::string& root, WalkOptions options) : options_(std::move(options)) {
    if (!options_.sortNames) {
        options_.sortNames = SortByBytes;
    }
    // At least one handle must stay open: with 0, CloseUpperLevels would close the top frame too,
    // which is the one being listed.
    options_.maxOpenDirectories = std::max<std::size_t>(options_.maxOpenDirectories, 1);
    Directory directory = Directory::Open(root);
    if (directory.IsOpen()) {
        path_ = root;
        frames_.push_back(Frame{.directory = std::move(directory), .pathLength = path_.size()});
    }
}

TreeWalk::~TreeWalk() = default;

TreeWalk::Step TreeWalk::Next() {
    if (frames_.empty()) {
        return Step::End;
    }
    Frame& top = frames_.back();
    if (!top.listed) {
        return ListSome(top);
    }
    if (top.nextFile < top.files.size()) {
        ++top.nextFile;
        return Step::File;
    }
    if (top.nextSubdirectory < top.subdirectories.size()) {
        // The index moves on before the entry is tried, so a subdirectory that cannot be opened is
        // passed over, not tried again.
        Enter(std::move(top.subdirectories[top.nextSubdirectory++]));
        return Step::Busy;
    }
    Leave();
    return Step::Busy;
}

const Directory& TreeWalk::FileDirectory() const {
    return frames_.back().directory;
}

const std::string& TreeWalk::DirectoryPath() const {
    return path_;
}

// Valid only after Next returned Step::File: nextFile has then already moved past the file, hence
// the - 1.
const std::string& TreeWalk::FileName() const {
    const Frame& top = frames_.back();
    return top.files[top.nextFile - 1];
}

TreeWalk::Step TreeWalk::ListSome(Frame& frame) {
    if (!frame.listing) {
        if (!listing_.Start(frame.directory)) {
            // Told before Leave, which pops the frame whose name is reported; `frame` must not be
            // used after that.
            NoteSkipped(errno);
            Leave();  // unreadable: left out
            return Step::Busy;
        }
        frame.listing = true;
    }
    batch_.clear();
    const Listing::Progress progress = listing_.ReadBatch(batch_);
    if (progress == Listing::Progress::Failed) {
        NoteSkipped(errno);
        Leave();  // broke off: left out, like a directory that cannot be read
        return Step::Busy;
    }
    const bool takeFiles = options_.rootFiles || frames_.size() > 1;
    for (Entry& entry : batch_) {
        if (options_.skipHidden && IsHiddenName(entry.name)) {
            continue;
        }
        // A DirectoryLink matches neither branch, so the walk does not descend through links and
        // cannot loop by way of one.
        if (entry.kind == EntryKind::Directory) {
            if (!options_.acceptsDirectory || options_.acceptsDirectory(entry.name)) {
                frame.subdirectories.push_back(std::move(entry.name));
            }
        } else if (entry.kind == EntryKind::File && takeFiles &&
                   (!options_.acceptsFile || options_.acceptsFile(entry.name))) {
            frame.files.push_back(std::move(entry.name));
        }
    }
    // Sorting waits for the last batch, because names from a later batch may belong before earlier
    // ones.
    if (progress == Listing::Progress::End) {
        FinishListing(frame);
    }
    return Step::Busy;
}

void TreeWalk::FinishListing(Frame& frame) {
    options_.sortNames(frame.files);
    options_.sortNames(frame.subdirectories);
    frame.listed = true;
}

void TreeWalk::Enter(std::string name) {
    const Frame& parent = frames_.back();
    Directory child = parent.directory.OpenChild(name);
    // Stays 0 when the child did open but is left out for its virtual file system; the callback
    // tells the two cases apart by the flag.
    const int error = child.IsOpen() ? 0 : errno;
    const bool virtualFileSystem = child.IsOpen() && IsOnVirtualFileSystem(child);
    if (!child.IsOpen() || virtualFileSystem) {
        if (options_.noteSkipped) {
            options_.noteSkipped(path_, name, error, virtualFileSystem);
        }
        return;
    }
    AppendName(path_, name);
    frames_.push_back(
        Frame{.directory = std::move(child), .pathLength = path_.size(), .name = std::move(name)});
    CloseUpperLevels();
}

// The top directory, which the walk entered but cannot read; the root is the
// caller's own and goes untold.
void TreeWalk::NoteSkipped(int error) {
    if (!options_.noteSkipped || frames_.size() < 2) {
        return;
    }
    const Frame& parent = frames_[frames_.size() - 2];
    // path_ still ends in the unreadable directory's own name, so it is cut to the parent: "/a/b"
    // is told as "/a" and "b".
    options_.noteSkipped(path_.substr(0, parent.pathLength), frames_.back().name, error, false);
}

// With a limit of 2 and firstOpen_ at 0, entering a third level closes frame 0 and moves
// firstOpen_ to 1. The identity is taken first, as it needs the open handle.
void TreeWalk::CloseUpperLevels() {
    while (frames_.size() - firstOpen_ > options_.maxOpenDirectories) {
        Frame& frame = frames_[firstOpen_++];
        frame.identity = frame.directory.Identity();
        frame.directory.Close();
    }
}

void TreeWalk::Leave() {
    const std::size_t top = frames_.size() - 1;
    // The frames share one listing_, which works because a frame is fully listed before a child is
    // entered. One that broke off is ended here.
    if (frames_[top].listing && !frames_[top].listed) {
        listing_.Stop();
    }
    // The top frame is the only open one, so its parent is closed. It is opened again before the
    // pop, while the child's handle can still lead to it.
    if (top > 0 && firstOpen_ == top) {
        firstOpen_ = top - 1;
        if (!ReopenParent(frames_[top].directory)) {
            // The parent moved or went away: the rest of it is left out.
            Frame& parent = frames_[top - 1];
            // The parent's files were handed out before its first subdirectory was entered, so
            // only subdirectories are lost and the next step leaves it.
            parent.nextSubdirectory = parent.subdirectories.size();
        }
    }
    frames_.pop_back();
    path_.resize(frames_.empty() ? 0 : frames_.back().pathLength);
}

bool TreeWalk::ReopenParent(const Directory& child) {
    Frame& parent = frames_[frames_.size() - 2];
    // ".." is one step and works at any depth; the path is the way back when
    // the child is gone. Either must lead to the very directory left.
    const auto isParent = [&parent](const Directory& candidate) {
        return candidate.IsOpen() && candidate.Identity() == parent.identity;
    };
    Directory candidate = child.OpenParent();
    if (!isParent(candidate)) {
        candidate = Directory::Open(path_.substr(0, parent.pathLength));
        if (!isParent(candidate)) {
            return false;
        }
    }
    parent.directory = std::move(candidate);
    return true;
}

}  // namespace walk
