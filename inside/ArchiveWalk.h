#pragma once
// A walk through the members of an archive or a single compressed file, one
// step per call, so that the caller keeps control and can stop between any
// two steps. Each member that is a regular file is handed out with its path
// and a reader of its uncompressed bytes; directories, links and devices are
// passed over without a word.
//
// A member that is itself an archive or a compressed file (told by its first
// bytes and name, as Recognise tells files) is walked in its turn instead of
// handed out (a nested zip or 7z of up to NestedCopyLimit bytes is copied
// into memory first, since their indexes lie at their ends; a larger one is
// read as it streams by, which 7z cannot be), down to WalkLimits::maxDepth containers (the
// outermost counts as 1). A member's path has one component per container below the outermost,
// outermost first: in a.zip, b.tar.gz's c/d.txt is
// {"b.tar.gz", "c/d.txt"}. A single compressed file holds one member named
// after the file without its suffix (log.1.gz holds log.1); where that member
// is an archive (the tar of x.tgz), its members stand for it, and a
// compressed tar counts as one container. Names are UTF-8 where libarchive
// can tell them so, else the bytes the archive stores.
//
// Hostile input is reported, never fatal to the walk:
//  - a member whose bytes pass both the bomb limits (see BombLimits) fails
//    its Read with ReasonBomb; the walk goes on with the next member where
//    the archive can skip to it cheaply (zip), and leaves the rest of that
//    container otherwise, since skipping would cost as much as reading;
//  - a container deeper than maxDepth, an encrypted member, a member or an
//    archive that is damaged: Step::Skipped, with its path and reason;
//  - a nested member that looks like a container but cannot be opened as one
//    is handed out as a member, from its first byte, with NotContainerReason
//    set, so that it is searched as plain bytes and listed with its reason;
//  - the outermost file likewise: Step::NotContainer, and the caller reads
//    it as plain bytes itself.
// Failures while a member is read show as Read returning -1, ReadFailure()
// giving the reason; the caller reports that member, and the walk goes on.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inside/BombLimits.h"
#include "inside/ByteSource.h"
#include "inside/Recognition.h"

namespace inside {

inline constexpr std::uint64_t NestedCopyLimit = 64 << 20;

struct WalkLimits {
    int maxDepth = 4;
    BombLimits bomb{};
    // The outermost container's entries the walk looks at, counted from 0 in
    // the archive's order, directories and links included: those before
    // firstEntry are passed over unread (cheaply where the archive can seek
    // to the next one, as a zip can), and the walk ends at endEntry. Lets
    // several walks share a zip's members.
    std::uint64_t firstEntry = 0;
    std::uint64_t endEntry = UINT64_MAX;
};

struct SkippedPlace {
    std::vector<std::string> path;  // of the member, or of the container left
    std::string reason;             // Spanish
};

class ArchiveWalk {
  public:
    enum class Step {
        Member,        // a member to read: MemberPath, MemberSize, Read
        Skipped,       // a place left unread: Skipped()
        NotContainer,  // the outermost file is no container: Skipped().reason
        End,
    };

    // `name` is the outermost file's name (it names a single compressed
    // file's member); `recognition` what Recognise said of it.
    ArchiveWalk(std::unique_ptr<ByteSource> source, std::string name, Recognition recognition,
                WalkLimits limits = {});
    ArchiveWalk(const ArchiveWalk&) = delete;
    ArchiveWalk& operator=(const ArchiveWalk&) = delete;
    ~ArchiveWalk();

    Step Next();

    // The member of the last Step::Member, valid until the next call of Next.
    const std::vector<std::string>& MemberPath() const { return memberPath_; }
    std::optional<std::uint64_t> MemberSize() const { return memberSize_; }
    // What the member's first bytes say it is (Plain, Document or Pdf).
    const Recognition& MemberKind() const { return memberKind_; }
    // Not empty for a member that looked like a container but is none.
    const std::string& NotContainerReason() const { return notContainer_; }
    std::ptrdiff_t Read(char* into, std::size_t max);
    const std::string& ReadFailure() const;

    const SkippedPlace& Skipped() const { return skipped_; }

  private:
    struct Level;

    // Each returns nothing where the walk goes on without a step to show.
    std::optional<Step> NextInLevel();
    std::optional<Step> OnHeaderFailure(Level& level);
    std::optional<Step> OnEntry(Level& level);
    std::optional<Step> Descend(Level& level, std::string name, const Recognition& kind);
    std::optional<Step> DescendIntoCopy(Level& level, std::string name);
    Step HandOut(ByteSource& source, std::vector<std::string> path, const Recognition& kind);
    Step Skip(std::vector<std::string> path, std::string reason);
    std::vector<std::string> PathTo(const std::string& last) const;
    std::vector<std::string> LevelPath() const;
    int Depth() const;

    std::vector<std::unique_ptr<Level>> levels_;
    std::string outerName_;
    WalkLimits limits_;
    bool outerRaw_;
    bool started_ = false;
    std::uint64_t outerEntries_ = 0;  // entries of the outermost container met
    std::vector<std::string> memberPath_;
    std::optional<std::uint64_t> memberSize_;
    Recognition memberKind_;
    std::string notContainer_;
    ByteSource* reading_ = nullptr;
    // A nested zip or 7z copied into memory that proved no archive: read
    // from the copy.
    std::unique_ptr<ByteSource> copyRead_;
    SkippedPlace skipped_;
    std::string noFailure_;
};

// The name of a single compressed file's content: "log.1.gz" -> "log.1",
// "x.tgz" -> "x.tar"; a name without a known suffix stays as it is.
std::string WithoutCompressionSuffix(const std::string& name);

}  // namespace inside
