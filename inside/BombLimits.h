#pragma once
// How far a member's bytes may outgrow the compressed bytes they come from
// before they count as a decompression bomb: past both `ratio` times those
// bytes and `floor`.

#include <cstdint>

namespace inside {

struct BombLimits {
    std::uint64_t ratio = 1000;
    std::uint64_t floor = std::uint64_t{1} << 30;
};

}  // namespace inside
