#pragma once
// Append-only storage in fixed-size chunks: growing never copies what is
// already stored, so there is no moment where old and new storage coexist,
// as there is when one large vector doubles.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <typename T, std::size_t ChunkLength>
class ChunkedStore {
  public:
    std::int64_t size() const { return size_; }
    T& operator[](std::int64_t i) { return chunks_[i / ChunkLength][i % ChunkLength]; }
    const T& operator[](std::int64_t i) const { return chunks_[i / ChunkLength][i % ChunkLength]; }
    T& back() { return (*this)[size_ - 1]; }

    void push_back(const T& value) {
        if (size_ == static_cast<std::int64_t>(chunks_.size() * ChunkLength)) {
            chunks_.push_back(std::make_unique_for_overwrite<T[]>(ChunkLength));
        }
        ++size_;
        back() = value;
    }
    void clear() {
        chunks_.clear();
        chunks_.shrink_to_fit();
        size_ = 0;
    }
    std::int64_t allocatedBytes() const {
        return static_cast<std::int64_t>(chunks_.size() * ChunkLength * sizeof(T) +
                                         chunks_.capacity() * sizeof(chunks_[0]));
    }

  private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::int64_t size_ = 0;
};
