#pragma once
// The engine's module state beyond the public counters, for the engine's own
// files and for tests that check how the file is used.

#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/FileAccess.h"

namespace engine {

// The file being scanned.
extern ScanHandle ScanFile;
// Valid bytes are ScanBuffer[0, BufLen); BufPos is 1-based, so the current
// byte is ScanBuffer[BufPos - 1]. After a refill the buffer starts with the
// bytes of the previous block that could still begin a match (at most
// PatLen - 1 of them), followed by the new block; its capacity is therefore
// BlockSize + PatLen.
extern std::vector<unsigned char> ScanBuffer;
// File offset of ScanBuffer[0]: the bytes consumed before the buffer, counted
// from what the reads returned rather than assumed from full blocks.
extern std::int64_t BufStart;
// 0-based file offset of the last match MatchRest reported; -1 before one.
extern std::int64_t MatchStart;
// Most bytes one read asks for (at most BlockSize). Tests lower it to play a
// source whose reads return less than a block before its end.
extern std::int64_t ReadLimit;
// Context bytes read from the file for a quote.
extern unsigned char QuoteBuffer[QuoteReadSize];

}  // namespace engine
