#pragma once
// Memory for the results table's chunks: large blocks filled front to back.
//
// A search with millions of matches touches hundreds of megabytes of fresh
// memory, and on some machines (virtual ones in particular) every 4 KiB page
// fault costs microseconds. Chunks are therefore whole 2 MiB huge pages
// where the system offers them, which cuts those faults five-hundredfold.

#include <cstddef>
#include <memory>

struct LargeChunkFree {
    void operator()(void* chunk) const;
};

// The size every chunk has: one huge page.
inline constexpr std::size_t LargeChunkBytes = std::size_t{2} << 20;

// An uninitialized chunk of LargeChunkBytes; throws std::bad_alloc when the
// memory cannot be had.
std::unique_ptr<char[], LargeChunkFree> AllocateLargeChunk();
