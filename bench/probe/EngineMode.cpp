// --engine: searches every regular file directly inside DIR, in name order,
// driving the engine exactly as the file search does.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Modes.h"
#include "Output.h"
#include "engine/Engine.h"

namespace probe {

namespace {

// Regular files (links to them included) directly inside `dir`, as full
// paths with exactly one separator, sorted by name byte for byte.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::error_code error;
        if (entry.is_regular_file(error)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + '/';
    for (std::string& name : names) {
        name.insert(0, prefix);
    }
    return names;
}

struct Totals {
    std::int64_t matches = 0;
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

void SearchOne(const std::string& path, const Options& options, LineWriter& out, Totals& totals) {
    if (!engine::OpenScanFile(path)) {
        return;
    }
    ++totals.files;
    totals.bytes += engine::ScanFileSize();
    std::string escapedPath;
    AppendEscaped(escapedPath, path);
    engine::ReadBlock();
    std::string quote;
    while (engine::FindFirstChar()) {
        if (!engine::MatchRest()) {
            continue;
        }
        const std::int64_t position = engine::MatchPosition();
        engine::BuildQuote(position, options.radius, quote);
        ++totals.matches;
        if (!options.quiet) {
            out.Raw(escapedPath);
            out.Char('\t');
            out.Number(position);
            out.Char('\t');
            out.Escaped(quote);
            out.Char('\n');
        }
    }
    engine::CloseScanFile();
}

}  // namespace

int RunEngineMode(const Arguments& arguments) {
    const auto options = ParseOptions(arguments, false);
    if (!options) {
        std::fputs(
            "usage: tivoza-probe --engine [--radius N] [--quiet] [--ignore-case] "
            "[--all-encodings] TEXT DIR\n",
            stderr);
        return ExitUsage;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::string> files = FilesIn(options->dir);
    LineWriter out(stdout);
    Totals totals;
    engine::SetPattern(options->text, {options->ignoreCase, options->allEncodings});
    for (const std::string& path : files) {
        SearchOne(path, *options, out, totals);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    if (options->quiet) {
        std::printf("matches %lld files %lld bytes %lld seconds %.3f\n",
                    static_cast<long long>(totals.matches), static_cast<long long>(totals.files),
                    static_cast<long long>(totals.bytes), elapsed.count());
    }
    return ExitOk;
}

}  // namespace probe
