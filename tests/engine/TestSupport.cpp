/*
 * Gives the engine tests their scratch files, byte strings and a common way to run a scan. Every
 * ScanFile overload and ScanSource ends in Collect, which steps through the scan, checks the
 * brackets of each quote and returns the matches as parallel lists. Scanners made by NewScanner
 * take their read cap from one variable shared by the whole process, which CappedReads sets and
 * clears; scanners handed in by the caller keep their own.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "engine/WindowsApi.h"
#endif

#include <fstream>
#include <random>
#include <stdexcept>
#include <utility>

#include "engine/Engine.h"
#include "engine/PreparedPattern.h"

namespace enginetest {

TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("tivoza-engine-test-" + std::to_string(random()));
        // create_directory returns false when the name already exists, and the next random name is
        // tried. So path_ is always a directory this object created itself, which matters because
        // the destructor deletes everything in it.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code is used so that a file that cannot be deleted does not throw
    // out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, std::string_view bytes) const {
    // The engine takes paths as UTF-8 on every system.
    const std::filesystem::path path =
        path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
    const std::u8string utf8 = path.u8string();
    const std::string file(utf8.begin(), utf8.end());
    // Writing the same name again replaces the old content, which lets a loop of cases reuse one
    // file name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened is noticed here too, because the stream is then already in a
    // failed state.
    if (!out) {
        throw std::runtime_error("cannot write " + file);
    }
    return file;
}

namespace {

// The cap of the reads of the ScanFile helpers' own scanners.
std::int64_t HelperReadCap = 0;

}  // namespace

CappedReads::CappedReads(std::int64_t bytes) {
    // A plain variable without a lock: set it before starting threads that scan, not while they
    // run.
    HelperReadCap = bytes;
}

// Caps this one scanner and keeps a pointer to it for the destructor, so the scanner must outlive
// this object.
CappedReads::CappedReads(engine::Scanner& scanner, std::int64_t bytes) : scanner_(&scanner) {
    scanner.FileHandle().CapReads(bytes);
}

// Puts the cap back to 0, not to the value it had before, so an inner object also ends the cap of
// an outer one.
CappedReads::~CappedReads() {
    if (scanner_ != nullptr) {
        scanner_->FileHandle().CapReads(0);
    } else {
        HelperReadCap = 0;
    }
}

namespace {

// The shape names the quote's own brackets, around the whole match or, for a
// match longer than QuoteMatchBytes, around its first bytes (cut at most a
// character short of that), and a context of at most the radius on either
// side.
void ExpectBracketsWhereTheShapeSays(const std::string& quote, engine::QuoteShape shape,
                                     std::int64_t matchLength) {
    if (quote.empty()) {
        EXPECT_EQ(shape, engine::QuoteShape{});
        return;
    }
    const auto size = static_cast<std::int64_t>(quote.size());
    // Checked first because both numbers serve as indexes below, where a negative one would turn
    // into a huge size_t.
    ASSERT_GE(shape.before, 0);
    ASSERT_GE(shape.after, 0);
    // What is left after the context and the two brackets. A quote of 14 bytes with 3 before and 4
    // after shows 14 - 3 - 4 - 2 = 5 bytes of the match, with '[' at index 3 and ']' at index 9.
    const std::int64_t shown = size - shape.before - shape.after - 2;
    EXPECT_EQ(shape.cut, matchLength > engine::QuoteMatchBytes) << quote;
    if (shape.cut) {
        EXPECT_LE(shown, engine::QuoteMatchBytes);
        // A UTF-8 character has at most four bytes, so cutting before a split one drops at most
        // three.
        EXPECT_GT(shown, engine::QuoteMatchBytes - 4);
    } else {
        ASSERT_EQ(shown, matchLength) << quote;
    }
    EXPECT_EQ(quote[static_cast<std::size_t>(shape.before)], '[') << quote;
    EXPECT_EQ(quote[static_cast<std::size_t>(size - shape.after - 1)], ']') << quote;
}

// Drives `scan` as the search does, every match recorded and its quote
// checked.
Found Collect(engine::Scanner& scanner, engine::Scan& scan, int radius, AfterQuote between) {
    Found found;
    // A scan that did not open gives the same empty result as one without matches. Tests that need
    // to tell them apart must open the scan themselves.
    if (!scan) {
        return found;
    }
    scan.ReadBlock();
    while (scan.FindFirstChar()) {
        if (scan.MatchRest()) {
            found.positions.push_back(scan.MatchPosition());
            found.lengths.push_back(scan.MatchLength());
            found.encodings.push_back(scan.MatchEncoding());
            std::string quote;
            const engine::QuoteShape shape = scan.BuildQuote(scan.MatchPosition(), radius, quote);
            ExpectBracketsWhereTheShapeSays(quote, shape, scan.MatchLength());
            found.quotes.push_back(std::move(quote));
            // Runs after the quote is stored and before the search goes on, so a callback can act
            // on the scanner or the scan between two matches.
            if (between != nullptr) {
                between(scanner, scan);
            }
        }
    }
    scan.Close();
    return found;
}

Found Scan(const std::string& path, std::string_view pattern, engine::PatternOptions options,
           int radius, AfterQuote between) {
    const auto scanner = NewScanner(pattern, options);
    engine::Scan scan = scanner->OpenFile(path);
    return Collect(*scanner, scan, radius, between);
}

}  // namespace

std::unique_ptr<engine::Scanner> NewScanner(std::string_view pattern,
                                            engine::PatternOptions options) {
    auto scanner = std::make_unique<engine::Scanner>(engine::PreparedPattern(pattern, options));
    // The cap is copied when the scanner is made. A CappedReads created later does not change it.
    scanner->FileHandle().CapReads(HelperReadCap);
    return scanner;
}

Found ScanFile(const std::string& path, std::string_view pattern, int radius, AfterQuote between) {
    return Scan(path, pattern, {}, radius, between);
}

Found ScanFile(const std::string& path, std::string_view pattern, engine::PatternOptions options,
               int radius) {
    return Scan(path, pattern, options, radius, nullptr);
}

// Uses the caller's scanner as it is, with its hook and its own read cap; HelperReadCap plays no
// part.
Found ScanFile(engine::Scanner& scanner, const std::string& path, int radius) {
    engine::Scan scan = scanner.OpenFile(path);
    return Collect(scanner, scan, radius, nullptr);
}

Found ScanSource(engine::Scanner& scanner, engine::ByteSource& source, int radius) {
    engine::Scan scan = scanner.Feed(source);
    return Collect(scanner, scan, radius, nullptr);
}

std::string Filled(std::int64_t count, char filler,
                   const std::vector<std::pair<std::int64_t, std::string>>& inserts) {
    std::string bytes(static_cast<std::size_t>(count), filler);
    for (const auto& [offset, text] : inserts) {
        // Overwrites as many bytes as it inserts, so the length and later offsets stay as given,
        // provided the text ends within count. Offsets start at 0, and where inserts overlap the
        // later one wins.
        bytes.replace(static_cast<std::size_t>(offset), text.size(), text);
    }
    return bytes;
}

std::string Latin1AsUtf16(std::string_view latin1, bool bigEndian) {
    std::string out;
    for (const char c : latin1) {
        // A Latin-1 byte is the low half of its UTF-16 unit and the high half is zero: 'H' becomes
        // 48 00, or 00 48 in big-endian order.
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

std::string Utf8Of(char32_t c) {
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes, of five and six bits: U+00F1 gives 0xC0 | 3 and 0x80 | 0x31, that is C3 B1.
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes: U+20AC becomes E2 82 AC. Surrogates are not rejected here but encoded like
        // any other value.
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Four bytes: U+1F600 becomes F0 9F 98 80.
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

int OpenDescriptorCount() {
#ifdef _WIN32
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return static_cast<int>(count);
#else
    int count = 0;
    // The iterator holds a descriptor of its own while it runs and is counted too. Compare two
    // results of this function rather than reading one as an exact number.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
#endif
}

}  // namespace enginetest
