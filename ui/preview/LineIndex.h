#pragma once
// Where a byte of a file stands among its lines, found by counting line breaks from the
// file's start, and remembered sparsely so that the next question about the same file
// costs little: every IndexStep bytes the index keeps how many line breaks came before
// and where the line there started. A question about any offset then reads at most
// IndexStep bytes past what was counted before, plus what lies between. Plain C++ over
// the engine's file access, so a worker thread can count while the window goes on.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "engine/Encoding.h"
#include "engine/FileAccess.h"

namespace preview {

// What a line break is: the byte 0x0A, or the 16-bit unit 0x000A at an even offset.
enum class NewlineKind : std::uint8_t { Byte, Utf16LE, Utf16BE };
NewlineKind NewlineKindOf(engine::Encoding encoding);

// Bytes between two checkpoints of the index; a multiple of ReadSize.
inline constexpr std::int64_t IndexStep = std::int64_t{1} << 20;
// Bytes read at a time while counting.
inline constexpr std::int64_t CountReadSize = std::int64_t{256} << 10;

struct LinePlace {
    std::int64_t line = 0;       // 1-based
    std::int64_t lineStart = 0;  // 0-based offset of the line's first byte

    bool operator==(const LinePlace&) const = default;
};

// The index of one file for one kind of line break. Safe to use from several threads.
class FileLineIndex {
  public:
    explicit FileLineIndex(NewlineKind kind);
    FileLineIndex(const FileLineIndex&) = delete;
    FileLineIndex& operator=(const FileLineIndex&) = delete;

    NewlineKind Kind() const { return kind_; }
    // The line of the byte at 0-based `offset`, reading `file` from the nearest
    // checkpoint before it and keeping the checkpoints it passes. Nothing when a read
    // fails, the file ends before `offset`, or `stop` is set meanwhile.
    std::optional<LinePlace> Locate(const engine::ScanHandle& file, std::int64_t offset,
                                    const std::atomic<bool>* stop = nullptr);
    // The bytes Locate would read for `offset`.
    std::int64_t CostOf(std::int64_t offset) const;
    // How far the checkpoints reach.
    std::int64_t Indexed() const;

  private:
    // At offset i * IndexStep: line breaks before it, and where the line there starts.
    struct Checkpoint {
        std::int64_t newlines = 0;
        std::int64_t lineStart = 0;
    };
    Checkpoint Nearest(std::int64_t offset, std::int64_t& at) const;
    void Keep(std::int64_t at, const Checkpoint& checkpoint);

    const NewlineKind kind_;
    mutable std::mutex mutex_;
    std::vector<Checkpoint> checkpoints_;  // checkpoint i stands at i * IndexStep
};

// Line breaks in bytes that start at an even file offset where units matter, and the
// offset (relative to `bytes`) just after the last one, or -1 when there is none.
struct NewlineCount {
    std::int64_t count = 0;
    std::int64_t lastEnd = -1;
};
NewlineCount CountNewlines(const unsigned char* bytes, std::int64_t size, NewlineKind kind);

// The lines of ascending 0-based `offsets` of one file, counted in one pass from its
// start on the calling thread: how an export places many matches of a file without
// reading any byte twice. `keepGoing` is asked before each read of CountReadSize bytes, so
// the caller can show progress and be stopped. Nothing when it says no, a read fails,
// or the file ends before the last offset. UTF-16 breaks are looked for at even offsets.
std::optional<std::vector<LinePlace>> LocateAscending(const engine::ScanHandle& file,
                                                      NewlineKind kind,
                                                      std::span<const std::int64_t> offsets,
                                                      const std::function<bool()>& keepGoing = {});

// The length of the byte-order mark of the encoding that `bytes` (a file's first bytes)
// start with, or 0. A mark is not a character: columns on a file's first line start after
// it, as editors count them.
int ByteOrderMarkLength(const unsigned char* bytes, std::int64_t size, engine::Encoding encoding);

// Characters from `from` to `to` (0-based offsets, `from` at a character's start) as the
// preview decodes them: UTF-8 sequences and stray bytes one each, Windows-1252 bytes one
// each, UTF-16 code points one each. Reads the file; nothing when a read fails or `stop`
// is set.
std::optional<std::int64_t> CountCharacters(const engine::ScanHandle& file,
                                            engine::Encoding encoding, std::int64_t from,
                                            std::int64_t to,
                                            const std::atomic<bool>* stop = nullptr);
// The same over bytes at hand; `atEnd` says no more bytes follow, so a sequence cut at
// the end counts its bytes one by one. Returns the characters and sets `used` to the bytes
// they took (fewer than `size` when a sequence may go on past them).
std::int64_t CountCharactersIn(const unsigned char* bytes, std::int64_t size,
                               engine::Encoding encoding, bool atEnd, std::int64_t& used);

}  // namespace preview
