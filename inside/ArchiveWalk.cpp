#include "inside/ArchiveWalk.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>
#include <utility>

#include "inside/ArchiveErrors.h"
#include "inside/ArchiveReader.h"
#include "inside/GzipInflateSource.h"
#include "inside/MemberStream.h"

namespace inside {
namespace {

// A source that reads from a stream owned elsewhere: a nested container
// reads its enclosing member, which its parent level owns and outlives it.
class BorrowedSource final : public ByteSource {
  public:
    explicit BorrowedSource(ByteSource& source) : source_(source) {}
    std::ptrdiff_t Read(char* into, std::size_t max) override { return source_.Read(into, max); }
    const std::string& Failure() const override { return source_.Failure(); }

  private:
    ByteSource& source_;
};

// An archive that keeps answering "retry" is given up after this many in a row.
constexpr int MaxRetriesInARow = 64;

// A copy of a member in memory, and a source over it.
class CopySource final : public ByteSource {
  public:
    explicit CopySource(std::string bytes) : bytes_(std::move(bytes)), source_(bytes_) {}
    std::ptrdiff_t Read(char* into, std::size_t max) override { return source_.Read(into, max); }
    const std::string& Failure() const override { return source_.Failure(); }
    bool CanSeek() const override { return true; }
    std::int64_t Seek(std::int64_t offset, int whence) override {
        return source_.Seek(offset, whence);
    }

  private:
    std::string bytes_;
    MemorySource source_;
};

// Whether a container's index lies at its end, so that it is read far
// better (7z: only) from a copy that can seek.
bool WantsCopy(std::span<const char> head) {
    const std::string_view start(head.data(), std::min<std::size_t>(head.size(), 6));
    return start.starts_with("PK\x03\x04") || start == std::string_view("7z\xBC\xAF\x27\x1C", 6);
}

// The outermost source, or, for a plain gzip stream that ISA-L can inflate,
// its uncompressed bytes (see GzipInflateSource).
std::unique_ptr<ByteSource> Inflated(std::unique_ptr<ByteSource> source, bool compressed) {
    if (!compressed || !source->CanSeek()) {
        return source;
    }
    std::array<char, 3> head{};
    const std::ptrdiff_t got = source->Read(head.data(), head.size());
    if (source->Seek(0, SEEK_SET) != 0) {
        return source;  // cannot happen for a file; libarchive then fails alike
    }
    if (got != static_cast<std::ptrdiff_t>(head.size()) || !GzipInflateSource::Reads(head)) {
        return source;
    }
    return std::make_unique<GzipInflateSource>(std::move(source));
}

}  // namespace

struct ArchiveWalk::Level {
    Level(std::unique_ptr<ByteSource> from, std::string component, bool raw)
        : source(std::move(from)), reader(*source, raw), name(std::move(component)) {}

    std::unique_ptr<ByteSource> source;
    ArchiveReader reader;
    std::string name;  // its path component; empty for the outermost
    // The archive inside a single compressed file (the tar of a .tar.gz):
    // it adds no component to paths and no level to the depth.
    bool transparent = false;
    // The stream of the current entry: handed out, or the source of the
    // level below.
    std::unique_ptr<MemberStream> stream;
    // The enclosing member, recording until this level reads its first
    // header, so that it can be read again as plain bytes.
    MemberStream* recordedParent = nullptr;
    bool anyHeader = false;
    bool failureReported = false;  // a member's Read told of the failure
    bool abandoned = false;
    int retries = 0;
};

ArchiveWalk::ArchiveWalk(std::unique_ptr<ByteSource> source, std::string name,
                         Recognition recognition, WalkLimits limits)
    : outerName_(std::move(name)),
      limits_(limits),
      outerRaw_(recognition.kind == Kind::Compressed) {
    levels_.push_back(
        std::make_unique<Level>(Inflated(std::move(source), outerRaw_), std::string(), outerRaw_));
}

ArchiveWalk::~ArchiveWalk() {
    // Inner levels read from their parents' streams: free them first.
    while (!levels_.empty()) {
        levels_.pop_back();
    }
}

ArchiveWalk::Step ArchiveWalk::Next() {
    reading_ = nullptr;
    copyRead_.reset();
    notContainer_.clear();
    if (!started_) {
        started_ = true;
        if (!levels_.back()->reader.Open()) {
            skipped_ = {{}, levels_.back()->reader.Error()};
            levels_.clear();
            return Step::NotContainer;
        }
    }
    while (!levels_.empty()) {
        if (std::optional<Step> step = NextInLevel()) {
            return *step;
        }
    }
    return Step::End;
}

std::optional<ArchiveWalk::Step> ArchiveWalk::NextInLevel() {
    Level& level = *levels_.back();
    if (level.stream && level.stream->Failure() == ReasonBomb && !level.reader.SkipsCheaply()) {
        level.abandoned = true;
    }
    level.stream.reset();
    // A single compressed stream holds one member: asking libarchive for a
    // next one would decompress the rest of it only to skip it.
    if (level.abandoned || (level.reader.IsRawStream() && level.anyHeader)) {
        levels_.pop_back();
        return std::nullopt;
    }
    switch (level.reader.NextHeader()) {
        case ArchiveReader::Header::Entry:
            level.retries = 0;
            return OnEntry(level);
        case ArchiveReader::Header::Skip:
            if (++level.retries > MaxRetriesInARow) {
                level.abandoned = true;
            }
            return Skip(LevelPath(), level.reader.Error());
        case ArchiveReader::Header::End:
            levels_.pop_back();
            return std::nullopt;
        case ArchiveReader::Header::Failed:
            break;
    }
    return OnHeaderFailure(level);
}

std::optional<ArchiveWalk::Step> ArchiveWalk::OnHeaderFailure(Level& level) {
    std::string reason = level.reader.Error();
    const bool reported = level.failureReported;
    const bool opened = level.anyHeader;
    MemberStream* parent = level.recordedParent;
    std::vector<std::string> path = LevelPath();
    const bool transparent = level.transparent;
    std::string name = level.name;
    const bool outermost = levels_.size() == 1;
    levels_.pop_back();
    if (reported) {
        return std::nullopt;
    }
    if (!opened && outermost) {
        skipped_ = {{}, std::move(reason)};
        return Step::NotContainer;
    }
    if (!opened && parent != nullptr && parent->StopRecording(true)) {
        // The tar that a .tar.gz seemed to hold has no component of its own
        // in paths; read as bytes, it is a member and gets one.
        if (transparent) {
            path.push_back(std::move(name));
        }
        notContainer_ = std::move(reason);
        return HandOut(*levels_.back()->stream, std::move(path), Recognition{});
    }
    return Skip(std::move(path), std::move(reason));
}

std::optional<ArchiveWalk::Step> ArchiveWalk::OnEntry(Level& level) {
    if (!level.anyHeader) {
        level.anyHeader = true;
        if (level.recordedParent != nullptr) {
            level.recordedParent->StopRecording(false);
            level.recordedParent = nullptr;
        }
    }
    if (levels_.size() == 1) {
        const std::uint64_t index = outerEntries_++;
        if (index >= limits_.endEntry) {
            levels_.clear();
            return Step::End;
        }
        if (index < limits_.firstEntry) {
            return std::nullopt;
        }
    }
    archive_entry* entry = level.reader.Entry();
    if (archive_entry_filetype(entry) != AE_IFREG) {
        return std::nullopt;
    }
    std::string name = level.reader.IsRawStream()
                           ? WithoutCompressionSuffix(levels_.size() == 1 ? outerName_ : level.name)
                           : level.reader.EntryPath();
    if (archive_entry_is_encrypted(entry)) {
        return Skip(PathTo(name), std::string(ReasonEncrypted));
    }
    level.stream = std::make_unique<MemberStream>(level.reader, limits_.bomb);
    memberSize_.reset();
    if (archive_entry_size_is_set(entry)) {
        memberSize_ = static_cast<std::uint64_t>(archive_entry_size(entry));
    }
    const Recognition kind =
        Recognise(level.stream->Peek(RecognitionBytes), name, memberSize_.value_or(0));
    if (IsContainer(kind.kind)) {
        return Descend(level, std::move(name), kind);
    }
    return HandOut(*level.stream, PathTo(name), kind);
}

std::optional<ArchiveWalk::Step> ArchiveWalk::Descend(Level& level, std::string name,
                                                      const Recognition& kind) {
    const bool transparent = level.reader.IsRawStream() && kind.kind == Kind::Archive;
    if (!transparent && Depth() >= limits_.maxDepth) {
        return Skip(PathTo(name), std::string(ReasonTooDeep));
    }
    MemberStream& stream = *level.stream;
    if (WantsCopy(stream.Peek(RecognitionBytes)) && memberSize_ &&
        *memberSize_ <= NestedCopyLimit) {
        return DescendIntoCopy(level, std::move(name));
    }
    stream.StartRecording();
    auto inner = std::make_unique<Level>(std::make_unique<BorrowedSource>(stream), name,
                                         kind.kind == Kind::Compressed);
    inner->transparent = transparent;
    inner->recordedParent = &stream;
    if (inner->reader.Open()) {
        levels_.push_back(std::move(inner));
        return std::nullopt;
    }
    std::string reason = inner->reader.Error();
    inner.reset();
    if (!stream.StopRecording(true)) {
        return Skip(PathTo(name), std::move(reason));
    }
    notContainer_ = std::move(reason);
    return HandOut(stream, PathTo(name), Recognition{});
}

std::optional<ArchiveWalk::Step> ArchiveWalk::DescendIntoCopy(Level& level, std::string name) {
    std::string bytes;
    char piece[64 * 1024];
    std::ptrdiff_t count;
    while ((count = level.stream->Read(piece, sizeof piece)) > 0) {
        bytes.append(piece, static_cast<std::size_t>(count));
    }
    if (count < 0) {
        return Skip(PathTo(name), level.stream->Failure());
    }
    auto inner =
        std::make_unique<Level>(std::make_unique<CopySource>(std::move(bytes)), name, false);
    if (inner->reader.Open()) {
        levels_.push_back(std::move(inner));
        return std::nullopt;
    }
    notContainer_ = inner->reader.Error();
    inner->source->Seek(0, SEEK_SET);
    copyRead_ = std::move(inner->source);
    return HandOut(*copyRead_, PathTo(name), Recognition{});
}

ArchiveWalk::Step ArchiveWalk::HandOut(ByteSource& source, std::vector<std::string> path,
                                       const Recognition& kind) {
    memberPath_ = std::move(path);
    memberKind_ = kind;
    reading_ = &source;
    return Step::Member;
}

ArchiveWalk::Step ArchiveWalk::Skip(std::vector<std::string> path, std::string reason) {
    skipped_ = {std::move(path), std::move(reason)};
    return Step::Skipped;
}

std::ptrdiff_t ArchiveWalk::Read(char* into, std::size_t max) {
    if (reading_ == nullptr) {
        return -1;
    }
    const std::ptrdiff_t count = reading_->Read(into, max);
    // A failure that leaves the archive unreadable is told once, here.
    if (count < 0 && !levels_.empty() && levels_.back()->reader.Spent()) {
        levels_.back()->failureReported = true;
    }
    return count;
}

const std::string& ArchiveWalk::ReadFailure() const {
    return reading_ != nullptr ? reading_->Failure() : noFailure_;
}

std::vector<std::string> ArchiveWalk::LevelPath() const {
    std::vector<std::string> path;
    for (std::size_t i = 1; i < levels_.size(); ++i) {
        if (!levels_[i]->transparent) {
            path.push_back(levels_[i]->name);
        }
    }
    return path;
}

int ArchiveWalk::Depth() const {
    int depth = 0;
    for (const std::unique_ptr<Level>& level : levels_) {
        depth += level->transparent ? 0 : 1;
    }
    return depth;
}

std::vector<std::string> ArchiveWalk::PathTo(const std::string& last) const {
    std::vector<std::string> path = LevelPath();
    path.push_back(last);
    return path;
}

std::string WithoutCompressionSuffix(const std::string& name) {
    struct Suffix {
        std::string_view suffix;
        std::string_view replacement;
    };
    static constexpr std::array<Suffix, 13> Suffixes{{
        {".tgz", ".tar"},
        {".taz", ".tar"},
        {".tbz2", ".tar"},
        {".tbz", ".tar"},
        {".txz", ".tar"},
        {".tzst", ".tar"},
        {".gz", ""},
        {".bz2", ""},
        {".xz", ""},
        {".zst", ""},
        {".lz4", ""},
        {".lzma", ""},
        {".z", ""},
    }};
    for (const Suffix& entry : Suffixes) {
        const std::size_t length = entry.suffix.size();
        if (name.size() > length) {
            std::string tail = name.substr(name.size() - length);
            for (char& c : tail) {
                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            }
            if (tail == entry.suffix) {
                return name.substr(0, name.size() - length) + std::string(entry.replacement);
            }
        }
    }
    return name;
}

}  // namespace inside
