#pragma once
// The bytes of every path and quote of the results table, back to back in
// large chunks. A piece may straddle two chunks; reading copies it out.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ui/common/LargeChunk.h"

class ByteArena {
  public:
    // Returns the offset of the stored copy. Throws std::bad_alloc, storing
    // nothing, when memory runs out.
    std::uint64_t Append(std::string_view bytes);
    // Where to write the next length bytes, taken at once, when they fit in
    // the last chunk's room; null, taking nothing, when they do not.
    char* AppendInPlace(std::uint64_t length) {
        const std::uint64_t inChunk = used_ % kChunkBytes;
        if (length > kChunkBytes - inChunk || used_ / kChunkBytes >= chunks_.size()) {
            return nullptr;
        }
        char* at = chunks_[used_ / kChunkBytes].get() + inChunk;
        used_ += length;
        return at;
    }
    // The most bytes AppendInPlace takes now.
    std::uint64_t RoomInPlace() const {
        return used_ / kChunkBytes < chunks_.size() ? kChunkBytes - used_ % kChunkBytes : 0;
    }
    // Replaces the stored byte at offset.
    void Overwrite(std::uint64_t offset, char byte) {
        chunks_[offset / kChunkBytes][offset % kChunkBytes] = byte;
    }
    // Copies length bytes from offset into out, which must hold them.
    void CopyOut(std::uint64_t offset, std::uint32_t length, char* out) const;
    // Chunk bytes that appending length bytes would allocate.
    std::int64_t BytesToAppend(std::uint64_t length) const;
    // Room to append length bytes; throws std::bad_alloc when memory runs out.
    void Reserve(std::uint64_t length);
    // Forgets the bytes from offset on; their chunks stay for what comes next.
    void Truncate(std::uint64_t offset);
    std::uint64_t Used() const { return used_; }
    std::uint64_t Capacity() const { return chunks_.size() * kChunkBytes; }
    void Clear();
    // Where the chunks lie, in order; bytes stored there stay put until the
    // chunks are freed. CopyOutOf reads them without the arena.
    std::vector<const char*> ChunkAddresses() const;
    static void CopyOutOf(const std::vector<const char*>& chunks, std::uint64_t offset,
                          std::uint32_t length, char* out);
    // Hands the chunks over, leaving the arena empty (see ChunkedStore::TakeChunks).
    std::vector<std::unique_ptr<char[], LargeChunkFree>> TakeChunks();
    std::int64_t AllocatedBytes() const;

  private:
    static constexpr std::uint64_t kChunkBytes = LargeChunkBytes;
    std::vector<std::unique_ptr<char[], LargeChunkFree>> chunks_;
    std::uint64_t used_ = 0;
};
