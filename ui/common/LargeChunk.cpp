#include "ui/common/LargeChunk.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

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

namespace {

using Chunk = std::unique_ptr<char[], LargeChunkFree>;

// A new chunk, its pages not yet touched; null when memory runs out.
Chunk NewChunk() {
#if defined(_WIN32)
    void* chunk = _aligned_malloc(LargeChunkBytes, LargeChunkBytes);
#else
    void* chunk = std::aligned_alloc(LargeChunkBytes, LargeChunkBytes);
#endif
#if defined(__linux__)
    if (chunk != nullptr) {
        // Only a request: without huge pages the chunk works as ordinary memory.
        madvise(chunk, LargeChunkBytes, MADV_HUGEPAGE);
    }
#endif
    return Chunk(static_cast<char*>(chunk));
}

// Chunks made ready ahead of need by a thread of their own. The first touch
// of fresh memory costs the system a fault per page, and on a virtual machine
// that hands freed memory back to its host, the host's work on top: a
// hundred milliseconds and more for the rows of a dense search. Done here,
// that time is not spent by the thread that adds the rows, which the whole
// search waits for.
//
// The reserve lives as long as the process and is never destroyed, so that
// its thread, blocked between chunks, needs no stopping at exit.
class ChunkReserve {
  public:
    // A ready chunk, or null when there is none at the moment. The first call
    // starts the thread.
    Chunk Take() {
        const std::lock_guard lock(mutex_);
        if (!started_) {
            started_ = true;
            try {
                std::thread([this] { Fill(); }).detach();
            } catch (const std::system_error&) {
                // No thread to be had: every chunk is made when it is asked for.
            }
        }
        mayTry_ = true;
        wanted_.notify_one();
        if (ready_.empty()) {
            return nullptr;
        }
        Chunk chunk = std::move(ready_.back());
        ready_.pop_back();
        return chunk;
    }

  private:
    // Ready chunks kept: a dense search takes one every few tens of
    // milliseconds, and the thread needs a few to make one.
    static constexpr std::size_t Kept = 2;

    [[noreturn]] void Fill() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wanted_.wait(lock, [this] { return mayTry_ && ready_.size() < Kept; });
            }
            Chunk chunk = NewChunk();
            if (chunk == nullptr) {
                // Out of memory: the takers allocate for themselves, and
                // find out. The thread tries again after the next take.
                const std::lock_guard lock(mutex_);
                mayTry_ = false;
                continue;
            }
            // One write a page makes the system provide it now.
            constexpr std::size_t Page = 4096;
            for (std::size_t at = 0; at < LargeChunkBytes; at += Page) {
                static_cast<volatile char*>(chunk.get())[at] = 0;
            }
            const std::lock_guard lock(mutex_);
            ready_.push_back(std::move(chunk));
        }
    }

    std::mutex mutex_;
    std::condition_variable wanted_;
    std::vector<Chunk> ready_;
    bool started_ = false;
    bool mayTry_ = true;  // false after an allocation failed, until a take
};

ChunkReserve& Reserve() {
    static ChunkReserve* reserve = new ChunkReserve;  // never destroyed: see above
    return *reserve;
}

}  // namespace

std::unique_ptr<char[], LargeChunkFree> AllocateLargeChunk() {
    Chunk chunk = Reserve().Take();
    if (chunk == nullptr) {
        chunk = NewChunk();
    }
    if (chunk == nullptr) {
        throw std::bad_alloc();
    }
    return chunk;
}
