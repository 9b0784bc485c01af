#pragma once
// One search command over many files, on every core. The command loop runs on
// the window's thread and takes the files in order, adding each file's rows
// to the window as they become ready; worker threads scan ahead of it, the
// next files of the list or of the walk, and a large file is split into
// pieces that several workers scan at once. The window's thread opens and
// reads no file and no directory: a read that never returns holds a worker,
// never the window, and what the window shows of a file (its size and time)
// comes from the worker that scanned it.
//
// The rows are exactly those of one scan of each file after the other: in
// the files' order and, within a file, by position, leftmost first and never
// overlapping. What the workers hold ahead of the loop is bounded, in files
// and in bytes; at the bound they wait.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "search/SearchWindow.h"
#include "walk/FileLimits.h"
#include "walk/TreeWalk.h"

namespace search {

// What a search looks for, fixed for its whole run.
struct SearchPattern {
    std::string text{};  // as typed: UTF-8, or hex digits for bytes
    engine::PatternOptions options{};
    int quoteRadius = 10;  // bytes of context on each side of a match's quote
};

// What one command searches, in this order: the files `names` of
// `directory`, then, with `subfolders`, its subfolders depth first (their
// files through acceptsFile, in the order sortNames gives, never entering a
// folder that acceptsDirectory refuses; see walk::TreeWalk), for `pattern`.
// The files of `directory` itself are searched only as `names`.
struct SearchPlan {
    std::string directory{};
    std::vector<std::string> names{};
    bool subfolders = false;
    walk::NameSorter sortNames{};
    walk::FileFilter acceptsFile{};
    walk::FileFilter acceptsDirectory{};  // every folder when empty
    // Inside archives (`inside`): the mask alone, without the exclusions. An
    // archive whose own name it takes was chosen by the user, and all its
    // members are searched, through acceptsDirectory only (their folders'
    // and their own names); in any other archive, members pass acceptsFile
    // as files do. Empty: no archive is chosen so (see job::MemberFilter).
    walk::FileFilter choosesArchive{};
    // Files outside these are opened (the open reads their size and time) and left,
    // not counted as searched; names and the walk alike.
    walk::FileLimits limits{};
    // The walk leaves out files and folders whose names start with '.'.
    bool skipHidden = false;
    SearchPattern pattern{};
    // Whether archives, compressed files and documents are searched inside:
    // their members' bytes and their text instead of their own bytes.
    bool inside = false;
};

// Whether this build reads inside archives and documents: not the Windows
// build, which has not the libraries for it (SearchPlan::inside is then
// ignored).
#ifdef TIVOZA_INSIDE_UNAVAILABLE
inline constexpr bool InsideAvailable = false;
#else
inline constexpr bool InsideAvailable = true;
#endif

// Rows the workers may hold ahead of the loop by default, in bytes.
inline constexpr std::int64_t DefaultHeldBytes = std::int64_t{4} << 20;

// A file is split into pieces of about this size when it holds at least two
// and the search has more than one worker.
inline constexpr std::int64_t DefaultPieceBytes = std::int64_t{16} << 20;

struct SearchSettings {
    int threads = 0;                              // workers; 0: one per core
    std::int64_t heldBytes = DefaultHeldBytes;    // rows held ahead of the loop
    std::int64_t pieceBytes = DefaultPieceBytes;  // of a large file's pieces
};

// One worker per processor the system reports, at least one.
int DefaultThreads();

// The most memory a search with `settings` takes for rows found and not yet
// added: what it holds ahead of the loop, and the chunk each worker fills.
std::int64_t MostHeldBytes(const SearchSettings& settings);

// How long the end of a search waits for its workers to leave before it
// lets them end on their own: a worker whose read never returns must not
// hold the window, nor the next search, nor the program's exit.
extern std::chrono::steady_clock::duration WorkerGrace;

class Search {
  public:
    // Starts the workers, which begin scanning the plan's files at once. The
    // window only receives: nothing is read back from it.
    Search(SearchWindow& window, SearchPlan plan, SearchSettings settings = {});
    // Stops the workers (when they have not finished) and waits for them at
    // most WorkerGrace.
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // Adds the rows of the next file, in the plan's order, waiting for them
    // with the window kept alive, and notes the file if it was skipped.
    // False when no file is left, or once StopRequested is set (by the
    // window, or because the results were full); a failure of the file's
    // size query is thrown here, after the rows found before it.
    bool AddNextFile();
    // Adds the rows of every file left, until the end or a stop.
    void AddRemainingFiles();

    // Files opened so far, the bytes their scans went through, and the most
    // bytes of rows held ahead of the loop at any time.
    struct Totals {
        std::int64_t files = 0;
        std::int64_t bytes = 0;
        std::int64_t mostHeld = 0;
    };
    Totals SearchedSoFar() const;

  private:
    class Loop;
    std::unique_ptr<Loop> loop_;
};

}  // namespace search
