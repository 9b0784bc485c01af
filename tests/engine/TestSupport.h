#pragma once
// Fixtures for the engine tests: a scratch directory removed afterwards, and
// a scan driven exactly as the file search drives the engine.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/ScanState.h"

namespace enginetest {

// Every read of the scanned file returns at most `bytes` bytes (0: as the
// system returns them) while it lives.
class CappedReads {
  public:
    explicit CappedReads(std::int64_t bytes) { engine::ScanFile.CapReads(bytes); }
    CappedReads(const CappedReads&) = delete;
    CappedReads& operator=(const CappedReads&) = delete;
    ~CappedReads() { engine::ScanFile.CapReads(0); }
};

class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& Path() const { return path_; }
    // Writes `bytes` to a new file `name` in the directory; returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

struct Found {
    std::vector<std::int64_t> positions;
    std::vector<std::string> quotes;
    std::vector<std::int64_t> lengths;
    std::vector<engine::Encoding> encodings;
};

// Open, one ReadBlock, FindFirstChar / MatchRest until the end, with the
// position, length, encoding and quote of every match, then Close. `between`
// runs right after each match's quote, while the file is still open.
Found ScanFile(const std::string& path, std::string_view pattern, int radius = 10,
               void (*between)() = nullptr);
Found ScanFile(const std::string& path, std::string_view pattern, engine::PatternOptions options,
               int radius = 10);

// `count` bytes of `filler`, with `insert` written at each given offset.
std::string Filled(std::int64_t count, char filler,
                   const std::vector<std::pair<std::int64_t, std::string>>& inserts = {});

// Latin-1 text as UTF-16: each byte with a 0x00 byte after it (LE) or before
// it (big endian).
std::string Latin1AsUtf16(std::string_view latin1, bool bigEndian = false);
// The UTF-8 bytes of one code point.
std::string Utf8Of(char32_t c);

// Number of open file descriptors of this process.
int OpenDescriptorCount();

}  // namespace enginetest
