#include "ui/common/LargeChunk.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void LargeChunkFree::operator()(void* chunk) const {
#if defined(_WIN32)
    _aligned_free(chunk);
#else
    std::free(chunk);
#endif
}

std::unique_ptr<char[], LargeChunkFree> AllocateLargeChunk() {
#if defined(_WIN32)
    void* chunk = _aligned_malloc(LargeChunkBytes, LargeChunkBytes);
#else
    void* chunk = std::aligned_alloc(LargeChunkBytes, LargeChunkBytes);
#endif
    if (chunk == nullptr) {
        throw std::bad_alloc();
    }
#if defined(__linux__)
    // Only a request: without huge pages the chunk works as ordinary memory.
    madvise(chunk, LargeChunkBytes, MADV_HUGEPAGE);
#endif
    return std::unique_ptr<char[], LargeChunkFree>(static_cast<char*>(chunk));
}
