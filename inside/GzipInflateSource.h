#pragma once
// The uncompressed bytes of a plain gzip stream (one member, or several one
// after the other as gzip writes them), inflated by ISA-L's igzip on a thread
// of its own: igzip inflates two to three times as fast as zlib, and the
// caller scans the bytes before while the next ones are inflated. A .tar.gz
// is read through it instead of through libarchive's gzip filter, which is
// bound by zlib on one core. Built only where ISA-L is (TIVOZA_HAVE_ISAL);
// elsewhere, and for any stream that is not plain gzip, libarchive's own
// filter reads it.
//
// Bytes after the last member that begin no member are left unread, as
// gzip leaves them. A damaged or truncated stream fails with the reason
// libarchive's filter would give, in Spanish.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "inside/ByteSource.h"

namespace inside {

class GzipInflateSource final : public ByteSource {
  public:
    // Whether ISA-L is built in and `head` begins a gzip member that uses
    // deflate, the only method gzip writes.
    static bool Reads(std::span<const char> head);

    explicit GzipInflateSource(std::unique_ptr<ByteSource> compressed);
    GzipInflateSource(const GzipInflateSource&) = delete;
    GzipInflateSource& operator=(const GzipInflateSource&) = delete;
    // Stops the inflating thread and waits for it.
    ~GzipInflateSource() override;

    std::ptrdiff_t Read(char* into, std::size_t max) override;
    const std::string& Failure() const override { return failure_; }
    std::int64_t TakenFromBelow() const override { return static_cast<std::int64_t>(taken_); }

  private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::uint64_t taken = 0;  // compressed bytes taken when it was filled
    };

    void Inflate();
    bool Fill(Block& block);
    void Finish(std::string failure);

    std::unique_ptr<ByteSource> below_;
    std::mutex mutex_;  // guards the queues and the flags below
    std::condition_variable changed_;
    std::deque<Block> ready_;
    std::deque<Block> free_;
    bool ended_ = false;  // the thread filled its last block
    bool stopping_ = false;
    std::string endFailure_;  // set before ended_
    // The reader's side.
    Block current_;
    std::size_t position_ = 0;
    std::uint64_t taken_ = 0;
    std::string failure_;
    std::thread thread_;
};

}  // namespace inside
