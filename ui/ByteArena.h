#pragma once
// The bytes of every path and quote of the results table, back to back in
// 1 MiB chunks. A piece may straddle two chunks; reading copies it out.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class ByteArena {
  public:
    // Returns the offset of the stored copy.
    std::uint64_t Append(std::string_view bytes);
    // Copies length bytes from offset into out, which must hold them.
    void CopyOut(std::uint64_t offset, std::uint32_t length, char* out) const;
    void Clear();
    std::int64_t AllocatedBytes() const;

  private:
    static constexpr std::uint64_t kChunkBytes = std::uint64_t{1} << 20;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::uint64_t used_ = 0;
};
