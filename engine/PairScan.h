#pragma once
// Vector filters for the finder: they look for the positions where two bytes
// of the needle, at their offsets, are both present, many positions per
// instruction. Candidates that pass still need the full compare. The masked
// filters test byte classes instead: data byte b passes when (b | mask) equals
// the pair's byte, so one compare accepts a letter in either case.

#include <cstdint>
#include <span>

namespace engine {

struct BytePair {
    std::int64_t firstOffset = 0;
    unsigned char firstByte = 0;
    std::int64_t secondOffset = 0;
    unsigned char secondByte = 0;
    unsigned char firstMask = 0;  // used by the masked filters only
    unsigned char secondMask = 0;
};

// A window of candidate starts [at, end): bit k of mask is set when start
// at + k has both bytes of the pair. A mask of 0 means the scan reached the
// last start without a hit.
struct PairHits {
    std::int64_t at = 0;
    std::int64_t end = 0;
    std::uint64_t mask = 0;
};

// Scans the starts from..last (inclusive) and returns the first window with
// a hit. Reads only data[from + offset, last + offset] for each offset of the
// pair.
using PairScanFn = PairHits (*)(const unsigned char* data, std::int64_t from, std::int64_t last,
                                const BytePair& pair);

struct PairScanner {
    const char* name;
    PairScanFn scan;
    PairScanFn scanMasked = nullptr;
};

// The scanners this build can run on this processor, fastest first; empty
// where there is none (the finder then skips with memchr).
std::span<const PairScanner> PairScanners();

}  // namespace engine
