#pragma once
// The uncompressed bytes of an archive member as a source the engine scans
// (engine::ByteSource), read once, front to back, as the walk hands them out.
//
// A scanner reads its source block after block, and now and then a few bytes
// at an offset for a quote or a whole-word test: always near the block it
// scans, behind it or just ahead. So this source keeps the bytes it read in
// a window of at least KeptBytes behind the sequential position, and reads
// ahead where asked; a read at an offset that left the window fails (-1),
// which a scanner takes as a quote it cannot build, never as a wrong byte.
// Memory stays bounded whatever the member's size.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ByteSource.h"
#include "inside/ArchiveWalk.h"

namespace search {

class MemberBytes final : public engine::ByteSource {
  public:
    static constexpr std::int64_t KeptBytes = std::int64_t{1} << 20;
    static constexpr std::int64_t BufferBytes = std::int64_t{8} << 20;

    // `size` is the member's size as its header says, 0 where unknown.
    MemberBytes(inside::ArchiveWalk& walk, std::int64_t size);

    std::int64_t Read(void* into, std::int64_t count) override;
    std::int64_t ReadAt(void* into, std::int64_t count, std::int64_t offset) override;
    bool Seek(std::int64_t offset) override;
    std::int64_t SizeAtOpen() const override { return size_; }
    std::int64_t Size(int& error) const override;
    int Error() const override { return failure_.empty() ? 0 : EIO; }

    // Why the member could not be read to its end (the walk's reason, in
    // Spanish); empty when it could.
    const std::string& Failure() const { return failure_; }
    // Bytes the walk handed out so far.
    std::int64_t BytesRead() const { return heldEnd_; }

  private:
    // Reads from the walk until the member's first `end` bytes were read, the
    // member ends, or the buffer holds nothing it may forget.
    void ReadUpTo(std::int64_t end);
    // Forgets the bytes more than KeptBytes behind the sequential position.
    void Compact();
    std::int64_t Copy(void* into, std::int64_t count, std::int64_t offset) const;

    inside::ArchiveWalk& walk_;
    std::int64_t size_;
    // The member's bytes [heldStart_, heldEnd_), from buffer_'s start.
    std::unique_ptr<char[]> buffer_;
    std::int64_t heldStart_ = 0;
    std::int64_t heldEnd_ = 0;
    std::int64_t position_ = 0;
    bool ended_ = false;
    std::string failure_;
};

}  // namespace search
