// --engine: searches the regular files directly inside DIR, in name order,
// through the same search the window runs (its workers, its pieces of large
// files) but with a window that only prints. With --subdirs the
// subdirectories follow, walked in the window's order of names.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "Modes.h"
#include "Output.h"
#include "bench/StandInWindow.h"
#include "engine/PatternError.h"
#include "search/Search.h"
#include "search/SearchFile.h"
#include "ui/filesel/DirectoryReader.h"
#include "ui/filesel/Exclusions.h"
#include "ui/forms/SkippedPlaces.h"
#include "walk/Listing.h"

namespace probe {

namespace {

// Prints each match as `path<TAB>position<TAB>quote`, or only counts them.
class PrintingWindow final : public bench::StandInWindow {
  public:
    explicit PrintingWindow(const Options& options) : options_(options) {}

    bool OpenFileBlock(const std::string& path, std::int64_t /*size*/,
                       const engine::FileStamp& /*stamp*/) override {
        if (!options_.quiet) {  // only files with matches pay for their path
            escapedPath_.clear();
            AppendEscaped(escapedPath_, path);
        }
        return true;
    }
    bool AddMatch(std::int64_t position, std::string_view quote, engine::QuoteShape shape,
                  engine::Encoding) override {
        ++matches;
        if (!options_.quiet) {
            out_.Raw(escapedPath_);
            out_.Char('\t');
            out_.Number(position);
            out_.Char('\t');
            WriteQuote(quote, shape);
            out_.Char('\n');
        }
        return true;
    }
    void NoteSkipped(const std::string& path, search::SkipReason reason) override {
        if (!options_.quiet && IsUnread(reason)) {
            PrintSkipped(out_, path, reason);
        }
    }
    void NoteUnreadInside(const std::string& path, const std::vector<std::string>& member,
                          const std::string& reason) override {
        if (!options_.quiet) {
            PrintSkipped(out_, search::InnerPath(path, member), {search::SkipReason::Kind::Inside},
                         reason);
        }
    }

  private:
    // A quote whose match was cut shows "\..." before its "]": no file byte
    // prints so, since a backslash prints doubled.
    void WriteQuote(std::string_view quote, engine::QuoteShape shape) {
        if (!shape.cut) {
            out_.Escaped(quote);
            return;
        }
        const std::size_t close = quote.size() - static_cast<std::size_t>(shape.after) - 1;
        out_.Escaped(quote.substr(0, close));
        out_.Raw("\\...");
        out_.Escaped(quote.substr(close));
    }

    const Options& options_;
    LineWriter out_{stdout};
    std::string escapedPath_;
};

walk::FileFilter FilesOf(const Options& options) {
    return MaskAndExclusionFilter(QString::fromStdString(options.mask),
                                  QString::fromStdString(options.exclude));
}

// The regular files (links to them included) directly inside the directory
// that the mask takes and the exclusions leave, in the order `sort` gives.
std::vector<std::string> ListedFiles(const std::string& dir, const Options& options,
                                     walk::NameSorter sort) {
    const walk::FileFilter accepts = FilesOf(options);
    const walk::Directory directory = walk::Directory::Open(dir);
    std::vector<walk::Entry> entries;
    if (!walk::ListDirectory(directory, entries)) {
        throw std::runtime_error("cannot read directory " + dir);
    }
    std::vector<std::string> names;
    for (walk::Entry& entry : entries) {
        if (entry.kind == walk::EntryKind::File && accepts(entry.name) &&
            !(options.skipHidden && walk::IsHiddenName(entry.name))) {
            names.push_back(std::move(entry.name));
        }
    }
    sort(names);
    return names;
}

}  // namespace

int RunEngineMode(const Arguments& arguments) {
    const auto options = ParseOptions(arguments, false);
    if (!options) {
        std::fprintf(stderr, "usage: tivoza-probe --engine [--radius N] [--quiet] %s TEXT DIR\n",
                     PatternUsage);
        return ExitUsage;
    }
    if (const auto fault = engine::CheckPattern(options->text, PatternOptionsOf(*options))) {
        std::fprintf(stderr, "%s\n", fault->c_str());
        return ExitUsage;
    }
    const auto started = std::chrono::steady_clock::now();
    // Nothing to dispatch: the loop only waits for the workers.
    search::DispatchInterval = std::chrono::steady_clock::duration::max();
    search::StopRequested = false;
    PrintingWindow window(*options);
    search::Search::Totals totals;
    {
        // With subdirectories, the whole tree in the window's order of
        // names (the lists' own sort, so that a change of that order carries
        // over here), through the masks and exclusions; without, byte order.
        search::SearchPlan plan{
            .directory = options->dir,
            .acceptsFile = FilesOf(*options),
            .acceptsDirectory = KeptByExclusions(QString::fromStdString(options->exclude)),
            .choosesArchive = MaskFilter(QString::fromStdString(options->mask)),
            .pattern = {.text = options->text,
                        .options = PatternOptionsOf(*options),
                        .quoteRadius = options->radius},
            .inside = options->inside};
        plan.names = ListedFiles(options->dir, *options,
                                 options->subdirs ? NativeNameSorter() : walk::SortByBytes);
        plan.limits = options->limits;
        plan.skipHidden = options->skipHidden;
        if (options->subdirs) {
            plan.subfolders = true;
            plan.sortNames = NativeNameSorter();
        }
        search::Search search(window, std::move(plan), {.threads = options->threads});
        search.AddRemainingFiles();
        totals = search.SearchedSoFar();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    if (options->quiet) {
        std::printf("matches %lld files %lld bytes %lld seconds %.3f\n",
                    static_cast<long long>(window.matches), static_cast<long long>(totals.files),
                    static_cast<long long>(totals.bytes), elapsed.count());
    }
    return ExitOk;
}

}  // namespace probe
