#include "engine/PairScan.h"

#include <array>
#include <utility>

#if defined(__x86_64__) || defined(_M_X64)
#define TIVOZA_PAIR_SSE2 1
#include <immintrin.h>
#if defined(__GNUC__)
// GCC and Clang compile single functions for AVX2 and say whether the
// processor (and the OS) support it; elsewhere the SSE2 baseline is used.
#define TIVOZA_PAIR_AVX2 1
#endif
#endif

namespace engine {

namespace {

#if defined(TIVOZA_PAIR_SSE2)

// Each scanner takes Window starts per step (two or four vectors, tested
// together, so the loop branches once per step as memchr's does), then one
// vector at a time, then the last few starts one by one.
constexpr std::int64_t Window = 64;

template <bool Masked>
PairHits ScanTail(const unsigned char* data, std::int64_t from, std::int64_t last,
                  const BytePair& pair) {
    const unsigned char firstMask = Masked ? pair.firstMask : 0;
    const unsigned char secondMask = Masked ? pair.secondMask : 0;
    std::uint64_t mask = 0;
    for (std::int64_t at = from; at <= last; ++at) {
        const bool hit = (data[at + pair.firstOffset] | firstMask) == pair.firstByte &&
                         (data[at + pair.secondOffset] | secondMask) == pair.secondByte;
        mask |= static_cast<std::uint64_t>(hit) << (at - from);
    }
    return {from, last + 1, mask};
}

template <bool Masked>
struct Sse2Pair {
    __m128i first;
    __m128i second;
    __m128i firstMask;
    __m128i secondMask;
    const unsigned char* firstAt;
    const unsigned char* secondAt;

    Sse2Pair(const unsigned char* data, const BytePair& pair)
        : first(_mm_set1_epi8(static_cast<char>(pair.firstByte))),
          second(_mm_set1_epi8(static_cast<char>(pair.secondByte))),
          firstMask(_mm_set1_epi8(static_cast<char>(pair.firstMask))),
          secondMask(_mm_set1_epi8(static_cast<char>(pair.secondMask))),
          firstAt(data + pair.firstOffset),
          secondAt(data + pair.secondOffset) {}

    // 0xFF in lane k when start at + k has both bytes.
    __m128i Both(std::int64_t at) const {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(firstAt + at));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(secondAt + at));
        if constexpr (Masked) {
            a = _mm_or_si128(a, firstMask);
            b = _mm_or_si128(b, secondMask);
        }
        return _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second));
    }
};

std::uint64_t Mask16(__m128i both) {
    return static_cast<std::uint16_t>(_mm_movemask_epi8(both));
}

template <bool Masked>
PairHits ScanSse2(const unsigned char* data, std::int64_t from, std::int64_t last,
                  const BytePair& pair) {
    constexpr std::int64_t Width = 16;
    const Sse2Pair<Masked> vec(data, pair);
    std::int64_t at = from;
    // Every load covers starts <= last: at + Window - 1 <= last.
    for (; last - at >= Window - 1; at += Window) {
        const __m128i b0 = vec.Both(at);
        const __m128i b1 = vec.Both(at + Width);
        const __m128i b2 = vec.Both(at + 2 * Width);
        const __m128i b3 = vec.Both(at + 3 * Width);
        const __m128i any = _mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3));
        if (_mm_movemask_epi8(any) != 0) {
            const std::uint64_t mask =
                Mask16(b0) | Mask16(b1) << 16 | Mask16(b2) << 32 | Mask16(b3) << 48;
            return {at, at + Window, mask};
        }
    }
    for (; last - at >= Width - 1; at += Width) {
        const std::uint64_t mask = Mask16(vec.Both(at));
        if (mask != 0) {
            return {at, at + Width, mask};
        }
    }
    return ScanTail<Masked>(data, at, last, pair);
}

#endif

#if defined(TIVOZA_PAIR_AVX2)

#define TIVOZA_AVX2 __attribute__((target("avx2")))

template <bool Masked>
struct Avx2Pair {
    __m256i first;
    __m256i second;
    __m256i firstMask;
    __m256i secondMask;
    const unsigned char* firstAt;
    const unsigned char* secondAt;

    TIVOZA_AVX2 Avx2Pair(const unsigned char* data, const BytePair& pair)
        : first(_mm256_set1_epi8(static_cast<char>(pair.firstByte))),
          second(_mm256_set1_epi8(static_cast<char>(pair.secondByte))),
          firstMask(_mm256_set1_epi8(static_cast<char>(pair.firstMask))),
          secondMask(_mm256_set1_epi8(static_cast<char>(pair.secondMask))),
          firstAt(data + pair.firstOffset),
          secondAt(data + pair.secondOffset) {}

    // 0xFF in lane k when start at + k has both bytes.
    TIVOZA_AVX2 __m256i Both(std::int64_t at) const {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(firstAt + at));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(secondAt + at));
        if constexpr (Masked) {
            a = _mm256_or_si256(a, firstMask);
            b = _mm256_or_si256(b, secondMask);
        }
        return _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second));
    }
};

TIVOZA_AVX2 std::uint64_t Mask32(__m256i both) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(both));
}

template <bool Masked>
TIVOZA_AVX2 PairHits ScanAvx2(const unsigned char* data, std::int64_t from, std::int64_t last,
                              const BytePair& pair) {
    constexpr std::int64_t Width = 32;
    const Avx2Pair<Masked> vec(data, pair);
    std::int64_t at = from;
    // Every load covers starts <= last: at + Window - 1 <= last.
    for (; last - at >= Window - 1; at += Window) {
        const __m256i b0 = vec.Both(at);
        const __m256i b1 = vec.Both(at + Width);
        const __m256i any = _mm256_or_si256(b0, b1);
        if (!_mm256_testz_si256(any, any)) {
            return {at, at + Window, Mask32(b0) | Mask32(b1) << 32};
        }
    }
    for (; last - at >= Width - 1; at += Width) {
        const std::uint64_t mask = Mask32(vec.Both(at));
        if (mask != 0) {
            return {at, at + Width, mask};
        }
    }
    return ScanTail<Masked>(data, at, last, pair);
}

#endif

}  // namespace

std::span<const PairScanner> PairScanners() {
#if defined(TIVOZA_PAIR_SSE2)
    static const auto scanners = [] {
        std::array<PairScanner, 2> list{};
        std::size_t count = 0;
#if defined(TIVOZA_PAIR_AVX2)
        // A finder built by a static constructor may get here before the
        // library's own constructor has read the processor's features.
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) {
            list[count++] = {"avx2", ScanAvx2<false>, ScanAvx2<true>};
        }
#endif
        list[count++] = {"sse2", ScanSse2<false>, ScanSse2<true>};
        return std::pair{list, count};
    }();
    return {scanners.first.data(), scanners.second};
#else
    return {};
#endif
}

}  // namespace engine
