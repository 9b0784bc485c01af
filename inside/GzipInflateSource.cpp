/*
 * Inflates gzip data on a worker thread while the reader uses what is ready. Blocks go round: the
 * constructor fills free_, Inflate fills a block and queues it in ready_, and Read hands its bytes
 * out and gives it back. The mutex guards the queues, the flags and endFailure_; current_,
 * position_, taken_ and failure_ belong to the reader, so Read must stay on one thread at a time.
 * Read reports the end only once ready_ is empty, so bytes inflated before a failure still arrive.
 * Without ISA-L, Inflate only finishes with a failure.
 */
#include "inside/GzipInflateSource.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "inside/ArchiveErrors.h"

#ifdef TIVOZA_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace inside {

namespace {

// Blocks of inflated bytes in flight: the reader holds one, the thread fills
// the others; each as large as the scanner's reads, so that a hand-over is
// rare beside the inflating.
constexpr std::size_t BlockBytes = std::size_t{1} << 20;
// Four blocks of 1 MiB cost 4 MiB per source and bound how far the thread runs ahead: with none
// free it waits.
constexpr int Blocks = 4;
constexpr std::size_t InputBytes = std::size_t{256} << 10;

}  // namespace

bool GzipInflateSource::Reads(std::span<const char> head) {
#ifdef TIVOZA_HAVE_ISAL
    // The literals are char like the bytes they are compared with, so '\x8b' matches whether char
    // is signed or not.
    return head.size() >= 3 && head[0] == '\x1f' && head[1] == '\x8b' && head[2] == '\x08';
#else
    (void)head;
    return false;
#endif
}

GzipInflateSource::GzipInflateSource(std::unique_ptr<ByteSource> compressed)
    : below_(std::move(compressed)) {
    for (int i = 0; i < Blocks; ++i) {
        free_.push_back({std::make_unique<char[]>(BlockBytes)});
    }
    // Started last, when the free blocks are queued, so the constructor needs no lock.
    thread_ = std::thread([this] { Inflate(); });
}

GzipInflateSource::~GzipInflateSource() {
    {
        const std::lock_guard lock(mutex_);
        // Inflate looks at this only when it wants a free block, so the join lasts until the block
        // being filled is done, reads from below included.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::ptrdiff_t GzipInflateSource::Read(char* into, std::size_t max) {
    if (!failure_.empty()) {
        return -1;
    }
    if (position_ == current_.size) {
        std::unique_lock lock(mutex_);
        if (current_.bytes) {
            // Given back only when fully read, so the thread never writes into bytes still to be
            // copied.
            free_.push_back(std::move(current_));
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
        if (ready_.empty()) {
            // current_ is made empty, so that a further Read after the end comes here again and
            // returns 0 again.
            failure_ = endFailure_;
            current_ = {};
            position_ = 0;
            return failure_.empty() ? 0 : -1;
        }
        current_ = std::move(ready_.front());
        ready_.pop_front();
        position_ = 0;
        taken_ = current_.taken;
    }
    const std::size_t count = std::min(max, current_.size - position_);
    std::memcpy(into, current_.bytes.get() + position_, count);
    position_ += count;
    return static_cast<std::ptrdiff_t>(count);
}

void GzipInflateSource::Finish(std::string failure) {
    const std::lock_guard lock(mutex_);
    endFailure_ = std::move(failure);
    ended_ = true;
    changed_.notify_all();
}

#ifdef TIVOZA_HAVE_ISAL

namespace {

// igzip's state, with the compressed bytes it reads from.
struct Inflater {
    inflate_state state{};
    std::vector<unsigned char> input = std::vector<unsigned char>(InputBytes);
    std::uint64_t taken = 0;
    bool belowEnded = false;

    Inflater() {
        isal_inflate_init(&state);
        state.crc_flag = ISAL_GZIP;
    }
    // More compressed bytes where igzip used all it had; false on failure.
    bool Refill(ByteSource& below, std::string& failure) {
        // Input still unused must not be overwritten, and once the source below has ended it is
        // not read again.
        if (state.avail_in > 0 || belowEnded) {
            return true;
        }
        const std::ptrdiff_t count =
            below.Read(reinterpret_cast<char*>(input.data()), input.size());
        if (count < 0) {
            failure = below.Failure();
            return false;
        }
        belowEnded = count == 0;
        state.next_in = input.data();
        state.avail_in = static_cast<std::uint32_t>(count);
        taken += static_cast<std::uint64_t>(count);
        return true;
    }
    // After a member's end: whether another begins, and igzip is ready for it.
    bool NextMember(ByteSource& below, std::string& failure) {
        if (!Refill(below, failure) || state.avail_in == 0 || *state.next_in != 0x1f) {
            return false;
        }
        // The buffer may already hold the next member's first bytes, so the position in it is
        // carried over the reset.
        unsigned char* next = state.next_in;
        const std::uint32_t left = state.avail_in;
        isal_inflate_reset(&state);
        state.crc_flag = ISAL_GZIP;
        state.next_in = next;
        state.avail_in = left;
        return true;
    }
};

}  // namespace

void GzipInflateSource::Inflate() {
    Inflater inflater;
    inflate_state& state = inflater.state;
    std::string failure;
    bool ended = false;
    while (!ended) {
        Block block;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !free_.empty() || stopping_; });
            if (stopping_) {
                return;
            }
            block = std::move(free_.front());
            free_.pop_front();
        }
        state.next_out = reinterpret_cast<unsigned char*>(block.bytes.get());
        state.avail_out = static_cast<std::uint32_t>(BlockBytes);
        while (state.avail_out > 0) {
            if (!inflater.Refill(*below_, failure)) {
                ended = true;
                break;
            }
            if (isal_inflate(&state) != ISAL_DECOMP_OK) {
                failure = SpanishArchiveError("decompression failed");
                ended = true;
                break;
            }
            if (state.block_state == ISAL_BLOCK_FINISH) {
                if (!failure.empty() || !inflater.NextMember(*below_, failure)) {
                    ended = true;
                    break;
                }
            } else if (state.avail_in == 0 && inflater.belowEnded) {
                // belowEnded is set only by a Refill that finds nothing, so igzip has had one last
                // call without new input before the stream is judged cut short.
                failure = SpanishArchiveError("truncated");
                ended = true;
                break;
            }
        }
        block.size = BlockBytes - state.avail_out;
        block.taken = inflater.taken;
        // Held until this turn of the loop ends, and so released before Finish takes the same
        // mutex.
        const std::lock_guard lock(mutex_);
        if (block.size > 0) {
            ready_.push_back(std::move(block));
            changed_.notify_all();
        }
    }
    Finish(std::move(failure));
}

#else

void GzipInflateSource::Inflate() {
    Finish(SpanishArchiveError("decompression failed"));
}

#endif

}  // namespace inside
