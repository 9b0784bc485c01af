#pragma once
// Fixtures for the engine tests: a scratch directory removed afterwards, and
// a scan driven exactly as the file search drives the engine.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Scanner.h"

namespace enginetest {

// Every read of the files scanned returns at most `bytes` bytes (0: as the
// system returns them) while it lives: of those the ScanFile helpers below
// open, or of those `scanner` opens.
class CappedReads {
  public:
    explicit CappedReads(std::int64_t bytes);
    CappedReads(engine::Scanner& scanner, std::int64_t bytes);
    CappedReads(const CappedReads&) = delete;
    CappedReads& operator=(const CappedReads&) = delete;
    ~CappedReads();

  private:
    engine::Scanner* scanner_ = nullptr;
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

// A scanner for `pattern`, whose reads are capped as CappedReads says.
std::unique_ptr<engine::Scanner> NewScanner(std::string_view pattern,
                                            engine::PatternOptions options = {});

// Runs right after a match's quote, while the file is still open.
using AfterQuote = void (*)(engine::Scanner& scanner, engine::Scan& scan);

// Open, one ReadBlock, FindFirstChar / MatchRest until the end, with the
// position, length, encoding and quote of every match, then Close. `between`
// runs right after each match's quote.
Found ScanFile(const std::string& path, std::string_view pattern, int radius = 10,
               AfterQuote between = nullptr);
Found ScanFile(const std::string& path, std::string_view pattern, engine::PatternOptions options,
               int radius = 10);
// The same with a scanner of the caller's (capped reads, a hook).
Found ScanFile(engine::Scanner& scanner, const std::string& path, int radius = 10);
// The same over the bytes of any source.
Found ScanSource(engine::Scanner& scanner, engine::ByteSource& source, int radius = 10);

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
