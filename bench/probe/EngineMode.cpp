// --engine: searches the regular files directly inside DIR, in name order,
// driving the engine exactly as the file search does: the directory is opened
// once and each file relative to it. With --subdirs the subdirectories follow,
// walked in the window's order of names.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "Modes.h"
#include "Output.h"
#include "engine/Engine.h"
#include "engine/PatternError.h"
#include "engine/ScanState.h"
#include "search/JoinPath.h"
#include "ui/filesel/DirectoryReader.h"
#include "walk/Listing.h"
#include "walk/TreeWalk.h"

namespace probe {

namespace {

struct Totals {
    std::int64_t matches = 0;
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

class Searcher {
  public:
    Searcher(const Options& options, Totals& totals) : options_(options), totals_(totals) {}

    void Search(engine::NativeDirectory directory, const std::string& directoryPath,
                const std::string& name) {
        if (!engine::OpenScanFileAt(directory, name)) {
            return;
        }
        ++totals_.files;
        engine::ReadBlock();
        bool pathWritten = false;
        while (engine::FindFirstChar()) {
            if (!engine::MatchRest()) {
                continue;
            }
            const std::int64_t position = engine::MatchPosition();
            const engine::QuoteShape shape = engine::BuildQuote(position, options_.radius, quote_);
            ++totals_.matches;
            if (!options_.quiet) {
                if (!pathWritten) {  // only files with matches pay for their path
                    search::JoinPathInto(path_, directoryPath, name);
                    escapedPath_.clear();
                    AppendEscaped(escapedPath_, path_);
                    pathWritten = true;
                }
                out_.Raw(escapedPath_);
                out_.Char('\t');
                out_.Number(position);
                out_.Char('\t');
                WriteQuote(shape);
                out_.Char('\n');
            }
        }
        // The bytes the scan went through, which is the whole file: counted
        // from the reads, as the window's search asks no size per file.
        totals_.bytes += engine::BufStart + engine::BufLen;
        engine::CloseScanFile();
    }

  private:
    // A quote whose match was cut shows "\..." before its "]": no file byte
    // prints so, since a backslash prints doubled.
    void WriteQuote(engine::QuoteShape shape) {
        if (!shape.cut) {
            out_.Escaped(quote_);
            return;
        }
        const std::string_view quote(quote_);
        const std::size_t close = quote.size() - static_cast<std::size_t>(shape.after) - 1;
        out_.Escaped(quote.substr(0, close));
        out_.Raw("\\...");
        out_.Escaped(quote.substr(close));
    }

    const Options& options_;
    Totals& totals_;
    LineWriter out_{stdout};
    std::string quote_;
    std::string path_;
    std::string escapedPath_;
};

// The regular files (links to them included) directly inside the directory,
// sorted by name byte for byte.
void SearchDirectory(const std::string& dir, Searcher& searcher) {
    const walk::Directory directory = walk::Directory::Open(dir);
    std::vector<walk::Entry> entries;
    if (!walk::ListDirectory(directory, entries)) {
        throw std::runtime_error("cannot read directory " + dir);
    }
    std::vector<std::string> names;
    for (walk::Entry& entry : entries) {
        if (entry.kind == walk::EntryKind::File) {
            names.push_back(std::move(entry.name));
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        searcher.Search(directory.Native(), dir, name);
    }
}

// The directory's files, then its subdirectories depth first, in the window's
// order (the lists' own sort, so that a change of that order carries over
// here) and without a mask ("Todos").
void SearchTree(const std::string& dir, Searcher& searcher) {
    if (!walk::Directory::Open(dir).IsOpen()) {
        throw std::runtime_error("cannot read directory " + dir);
    }
    walk::TreeWalk tree(dir, {.sortNames = SortNativeNames});
    for (walk::TreeWalk::Step step; (step = tree.Next()) != walk::TreeWalk::Step::End;) {
        if (step == walk::TreeWalk::Step::File) {
            searcher.Search(tree.FileDirectory().Native(), tree.DirectoryPath(), tree.FileName());
        }
    }
}

}  // namespace

int RunEngineMode(const Arguments& arguments) {
    const auto options = ParseOptions(arguments, false);
    if (!options) {
        std::fprintf(stderr, "usage: tivoza-probe --engine [--radius N] [--quiet] %s TEXT DIR\n",
                     PatternUsage);
        return ExitUsage;
    }
    const engine::PatternOptions patternOptions = PatternOptionsOf(*options);
    if (const auto fault = engine::CheckPattern(options->text, patternOptions)) {
        std::fprintf(stderr, "%s\n", fault->c_str());
        return ExitUsage;
    }
    const auto started = std::chrono::steady_clock::now();
    Totals totals;
    {
        Searcher searcher(*options, totals);
        engine::SetPattern(options->text, patternOptions);
        if (options->subdirs) {
            SearchTree(options->dir, searcher);
        } else {
            SearchDirectory(options->dir, searcher);
        }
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
