#pragma once
// Append-only storage in fixed-size chunks: growing never copies what is
// already stored, so there is no moment where old and new storage coexist,
// as there is when one large vector doubles.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/common/LargeChunk.h"

template <typename T>
class ChunkedStore {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "chunks hold raw bytes: no constructors or destructors run");

  public:
    static constexpr std::size_t ChunkLength = LargeChunkBytes / sizeof(T);

    std::int64_t size() const { return size_; }
    std::int64_t capacity() const {
        return static_cast<std::int64_t>(chunks_.size() * ChunkLength);
    }
    T& operator[](std::int64_t i) { return Chunk(i / ChunkLength)[i % ChunkLength]; }
    const T& operator[](std::int64_t i) const { return Chunk(i / ChunkLength)[i % ChunkLength]; }
    T& back() { return (*this)[size_ - 1]; }

    // Chunk bytes that Reserve(count) would allocate.
    std::int64_t BytesToReserve(std::int64_t count) const {
        const std::int64_t chunks = (count + ChunkLength - 1) / ChunkLength;
        const std::int64_t missing = chunks - static_cast<std::int64_t>(chunks_.size());
        return missing > 0 ? missing * static_cast<std::int64_t>(LargeChunkBytes) : 0;
    }
    // Room for count elements; throws std::bad_alloc, leaving the stored
    // elements as they were, when memory runs out.
    void Reserve(std::int64_t count) {
        while (capacity() < count) {
            auto chunk = AllocateLargeChunk();
            chunks_.push_back(std::move(chunk));
        }
    }
    void push_back(const T& value) {
        Reserve(size_ + 1);
        ++size_;
        back() = value;
    }
    // Chunks stay allocated for the elements that come next.
    void pop_back() { --size_; }
    void clear() {
        chunks_.clear();
        chunks_.shrink_to_fit();
        size_ = 0;
    }
    // Where the chunks lie, in order: what is stored there stays put until the
    // chunks are freed, whatever is appended meanwhile.
    std::vector<const T*> ChunkAddresses() const {
        std::vector<const T*> addresses;
        addresses.reserve(chunks_.size());
        for (const auto& chunk : chunks_) {
            addresses.push_back(reinterpret_cast<const T*>(chunk.get()));
        }
        return addresses;
    }
    // Hands the chunks over, leaving the store empty, for a reader that still
    // holds their addresses to keep them alive.
    std::vector<std::unique_ptr<char[], LargeChunkFree>> TakeChunks() {
        size_ = 0;
        return std::exchange(chunks_, {});
    }
    std::int64_t allocatedBytes() const {
        return static_cast<std::int64_t>(chunks_.size() * ChunkLength * sizeof(T) +
                                         chunks_.capacity() * sizeof(chunks_[0]));
    }

  private:
    T* Chunk(std::int64_t n) const { return reinterpret_cast<T*>(chunks_[n].get()); }

    std::vector<std::unique_ptr<char[], LargeChunkFree>> chunks_;
    std::int64_t size_ = 0;
};
