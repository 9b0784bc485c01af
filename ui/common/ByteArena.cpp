/*
 * Stores byte strings back to back in equal chunks, addressed by one running offset: dividing by
 * the chunk size gives the chunk, the remainder the place in it. Appending reserves chunks first
 * and then copies piecewise; reading splits at the same borders. Stored bytes do not move as the
 * arena grows.
 */
#include "ui/common/ByteArena.h"

#include <algorithm>
#include <cstring>
#include <utility>

std::uint64_t ByteArena::Append(std::string_view bytes) {
    Reserve(bytes.size());  // first, so that running out of memory stores nothing
    const std::uint64_t start = used_;
    std::size_t done = 0;
    // With 1,048,570 bytes used, appending 10 puts 6 at the end of the first chunk and 4 in the
    // second, and returns 1,048,570.
    while (done < bytes.size()) {
        const std::uint64_t inChunk = used_ % kChunkBytes;
        const std::size_t n = std::min<std::uint64_t>(kChunkBytes - inChunk, bytes.size() - done);
        std::memcpy(chunks_[used_ / kChunkBytes].get() + inChunk, bytes.data() + done, n);
        done += n;
        used_ += n;
    }
    return start;
}

namespace {

template <typename Chunks>
void CopyOutOfChunks(const Chunks& chunks, std::uint64_t offset, std::uint32_t length, char* out,
                     std::uint64_t chunkBytes) {
    while (length > 0) {
        const std::uint64_t inChunk = offset % chunkBytes;
        const std::uint32_t n =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(chunkBytes - inChunk, length));
        std::memcpy(out, &chunks[offset / chunkBytes][inChunk], n);
        out += n;
        offset += n;
        length -= n;
    }
}

}  // namespace

void ByteArena::CopyOut(std::uint64_t offset, std::uint32_t length, char* out) const {
    CopyOutOfChunks(chunks_, offset, length, out, kChunkBytes);
}

void ByteArena::CopyOutOf(const std::vector<const char*>& chunks, std::uint64_t offset,
                          std::uint32_t length, char* out) {
    CopyOutOfChunks(chunks, offset, length, out, kChunkBytes);
}

// The addresses are borrowed: they hold while the chunks live, so not past Clear.
std::vector<const char*> ByteArena::ChunkAddresses() const {
    std::vector<const char*> addresses;
    addresses.reserve(chunks_.size());
    for (const auto& chunk : chunks_) {
        addresses.push_back(chunk.get());
    }
    return addresses;
}

std::vector<std::unique_ptr<char[], LargeChunkFree>> ByteArena::TakeChunks() {
    used_ = 0;
    return std::exchange(chunks_, {});
}

std::int64_t ByteArena::BytesToAppend(std::uint64_t length) const {
    // Rounds up to whole chunks: 1,048,570 used plus 10 needs two, so an arena holding one reports
    // 1,048,576 more bytes.
    const std::uint64_t chunks = (used_ + length + kChunkBytes - 1) / kChunkBytes;
    return chunks > chunks_.size()
               ? static_cast<std::int64_t>((chunks - chunks_.size()) * kChunkBytes)
               : 0;
}

void ByteArena::Reserve(std::uint64_t length) {
    while (Capacity() < used_ + length) {
        auto chunk = AllocateLargeChunk();
        chunks_.push_back(std::move(chunk));
    }
}

void ByteArena::Truncate(std::uint64_t offset) {
    // Chunks are kept for later appends, which overwrite what lay past offset. An offset beyond
    // the end changes nothing.
    used_ = std::min(used_, offset);
}

void ByteArena::Clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    used_ = 0;
}

std::int64_t ByteArena::AllocatedBytes() const {
    return static_cast<std::int64_t>(chunks_.size() * kChunkBytes +
                                     chunks_.capacity() * sizeof(chunks_[0]));
}
