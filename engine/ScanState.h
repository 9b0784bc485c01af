#pragma once
// The engine's module state beyond the public counters, for the engine's own
// files and for tests that check how the file is used.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/FileAccess.h"

namespace engine {

// The first bytes of the match MatchRest last reported, as many as a quote
// may show and a character more; capacity kept.
extern thread_local std::string MatchBytes;

// The file being scanned. Tests cap its reads (ScanHandle::CapReads) to play
// a source whose reads return less than asked before its end.
extern thread_local ScanHandle ScanFile;
// Valid bytes are ScanBuffer[0, BufLen); BufPos is 1-based, so the current
// byte is ScanBuffer[BufPos - 1]. After a refill the buffer starts with the
// bytes of the previous block that could still begin a match (at most
// the longest form's length - 1 of them), followed by the new block; its
// capacity is therefore BlockSize + that length.
extern thread_local std::vector<unsigned char> ScanBuffer;
// File offset of ScanBuffer[0]: the bytes consumed before the buffer, counted
// from what the reads returned rather than assumed from full blocks.
extern constinit thread_local std::int64_t BufStart;
// 0-based file offset of the last match MatchRest reported; -1 before one.
extern constinit thread_local std::int64_t MatchStart;
// Context bytes read from the file for a quote.
extern constinit thread_local unsigned char QuoteBuffer[QuoteReadSize];

}  // namespace engine
