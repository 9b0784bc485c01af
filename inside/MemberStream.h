#pragma once
// The uncompressed bytes of the current entry of an ArchiveReader, with two
// things the walk needs on top:
//  - a decompression bomb stops the entry: once its bytes pass both
//    `ratio` times the bytes the reader took from its source since the entry
//    began and `floor`, Read fails with ReasonBomb;
//  - its first bytes can be looked at before it is read (Peek), and, while
//    Recording, every byte handed out is kept (up to RecordLimit), so that an
//    entry that looked like an archive but was none is read again from its
//    start as plain bytes.

#include <cstdint>
#include <span>
#include <string>

#include "inside/ArchiveReader.h"
#include "inside/BombLimits.h"
#include "inside/ByteSource.h"

namespace inside {

class MemberStream final : public ByteSource {
  public:
    // The most bytes kept while recording: enough for libarchive to tell a
    // format and read a first header.
    static constexpr std::size_t RecordLimit = 1 << 20;

    MemberStream(ArchiveReader& reader, BombLimits limits);

    std::ptrdiff_t Read(char* into, std::size_t max) override;
    const std::string& Failure() const override { return failure_; }

    // Up to `count` first bytes, read ahead and handed out again by Read.
    std::span<const char> Peek(std::size_t count);

    void StartRecording();
    // Ends recording; with `rewind`, Read starts again from the entry's first
    // byte. Returns false when that is impossible (too much was read).
    bool StopRecording(bool rewind);

  private:
    std::ptrdiff_t ReadEntry(char* into, std::size_t max);

    ArchiveReader& reader_;
    BombLimits limits_;
    std::uint64_t sourceStart_;
    std::uint64_t produced_ = 0;
    std::string kept_;  // bytes read ahead, or recorded
    std::size_t keptPosition_ = 0;
    bool recording_ = false;
    bool overflowed_ = false;
    std::string failure_;
};

}  // namespace inside
