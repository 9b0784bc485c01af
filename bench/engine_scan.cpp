// The engine alone on one thread, driven as a search's worker drives it but
// without the workers and the loop around them: each regular file directly
// inside DIR, in name order, opened relative to DIR and scanned, every
// match's quote appended to one buffer as a worker's chunk takes them. The
// measure of the engine's own speed from one version to the next. Prints
// "matches M files F bytes B seconds S".
//
//   engine_scan [--radius N] TEXT DIR

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/PreparedPattern.h"
#include "engine/Scanner.h"
#include "walk/Directory.h"
#include "walk/Listing.h"

int main(int argc, char** argv) {
    int radius = 10;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--radius") {
        radius = std::stoi(argv[2]);
        first = 3;
    }
    if (argc - first != 2) {
        std::fputs("usage: engine_scan [--radius N] TEXT DIR\n", stderr);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const walk::Directory directory = walk::Directory::Open(argv[first + 1]);
    std::vector<walk::Entry> entries;
    if (!walk::ListDirectory(directory, entries)) {
        std::fprintf(stderr, "cannot read directory %s\n", argv[first + 1]);
        return 1;
    }
    std::vector<std::string> names;
    for (walk::Entry& entry : entries) {
        if (entry.kind == walk::EntryKind::File) {
            names.push_back(std::move(entry.name));
        }
    }
    std::sort(names.begin(), names.end());
    engine::Scanner scanner{engine::PreparedPattern(argv[first])};
    constexpr std::size_t QuoteBytes = 64 * 1024;  // as a worker's chunk holds
    std::string quotes;
    quotes.reserve(2 * QuoteBytes);
    std::int64_t matches = 0;
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    for (const std::string& name : names) {
        engine::Scan scan = scanner.OpenFileAt(directory.Native(), name, true);
        if (!scan) {
            continue;
        }
        ++files;
        scan.ReadBlock();
        while (scan.FindFirstChar()) {
            if (!scan.MatchRest()) {
                continue;
            }
            scan.AppendQuote(scan.MatchPosition(), radius, quotes);
            ++matches;
            if (quotes.size() >= QuoteBytes) {
                quotes.clear();
            }
        }
        bytes += scan.ReadOffset();
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    std::printf("matches %lld files %lld bytes %lld seconds %.3f\n",
                static_cast<long long>(matches), static_cast<long long>(files),
                static_cast<long long>(bytes), seconds.count());
    return 0;
}
