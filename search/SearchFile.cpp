#include "search/SearchFile.h"

#include <cstdint>

#include "engine/Engine.h"
#include "search/Progress.h"

namespace search {

bool StopRequested = false;
std::chrono::steady_clock::duration DispatchInterval = std::chrono::milliseconds(15);

namespace {

using Clock = std::chrono::steady_clock;

// Reading the clock costs tens of nanoseconds; on dense matches it is read
// only once in this many first-byte hits.
constexpr int HitsPerClockCheck = 64;

// The file being searched, or the last one searched. Module state, like the
// engine's: the engine's between-blocks hook takes no argument, and only one
// search runs at a time.
struct FileProgress {
    SearchWindow* window = nullptr;
    std::string path;  // capacity kept from file to file
    std::int64_t count = 0;
    // Whether the status line shows this path and count. Writing it costs far
    // more than scanning a small file, so it waits until it could be seen.
    bool shown = true;
};

FileProgress Current;
std::uint64_t StartedFiles = 0;
std::string StatusText;  // capacity kept
Clock::time_point LastDispatch{};
int HitsUntilClockCheck = HitsPerClockCheck;

void StartFile(SearchWindow& window, const std::string& path) {
    Current.window = &window;
    Current.path.assign(path);
    Current.count = 0;
    Current.shown = false;
    ++StartedFiles;
}

void ShowProgress() {
    StatusText.assign("Revisando: ");
    StatusText.append(Current.path);
    if (Current.count > 0) {
        StatusText.append("  Apariciones: ");
        StatusText.append(std::to_string(Current.count));
    }
    Current.window->SetStatusText(StatusText);
    Current.shown = true;
}

// Dispatches pending window events once DispatchInterval has passed since the
// last dispatch, after bringing the status line up to date, so that whatever
// gets painted shows the file being read and its count.
void DispatchIfDue(SearchWindow& window, bool showCurrent) {
    if (Clock::now() - LastDispatch < DispatchInterval) {
        return;
    }
    if (showCurrent && !Current.shown) {
        ShowProgress();
    }
    window.ProcessMessages();
    LastDispatch = Clock::now();
}

bool BetweenBlocks() {
    DispatchIfDue(*Current.window, true);
    return !StopRequested;
}

// Ties the engine's open file and hook to one search: whatever way the search
// ends, exceptions included, the file is closed and the hook removed.
class ScanSession {
  public:
    ScanSession() { engine::BetweenBlocks = &search::BetweenBlocks; }
    ~ScanSession() {
        engine::CloseScanFile();
        engine::BetweenBlocks = nullptr;
    }
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;
};

// Writes the match MatchRest just reported into the window: its file's block
// first when it is the file's first. False when the window had no room.
bool StoreMatch(SearchWindow& window, int radius, std::string& quote) {
    const bool first = Current.count == 0;
    if (first && !window.OpenFileBlock(Current.path, engine::ScanFileSize())) {
        return false;
    }
    const std::int64_t position = engine::MatchPosition();
    const engine::QuoteShape shape = engine::BuildQuote(position, radius, quote);
    if (!window.AddMatch(position, quote, shape, engine::MatchEncoding())) {
        return false;
    }
    ++Current.count;
    Current.shown = false;
    if (first) {
        window.CountFileFound();
    }
    return true;
}

void ScanOpenFile(SearchWindow& window) {
    const int radius = window.QuoteRadius();
    std::string quote;
    while (engine::FindFirstChar()) {
        if (StopRequested) {
            return;
        }
        if (engine::MatchRest() && !StoreMatch(window, radius, quote)) {
            // The results are full: this search ends here, with what it has.
            StopRequested = true;
            return;
        }
        if (--HitsUntilClockCheck == 0) {
            HitsUntilClockCheck = HitsPerClockCheck;
            DispatchIfDue(window, true);
        }
    }
}

template <typename OpenFile>
void Search(SearchWindow& window, const std::string& path, OpenFile openFile) {
    StartFile(window, path);
    engine::SetPattern(window.SearchText(), window.SearchOptions());
    if (StopRequested) {
        return;
    }
    const bool opened = openFile();
    const ScanSession session;
    // A run of small files, or of files that cannot be opened, must keep the
    // window alive too.
    DispatchIfDue(window, true);
    if (!opened || StopRequested) {
        return;
    }
    engine::ReadBlock();
    ScanOpenFile(window);
    if (engine::ScanIncomplete()) {
        window.NotePartlySearched(path);
    }
    if (!Current.shown && Current.count > 0) {
        ShowProgress();
    }
}

}  // namespace

void SearchFile(SearchWindow& window, const std::string& path) {
    Search(window, path, [&path] { return engine::OpenScanFile(path); });
}

void SearchFileAt(SearchWindow& window, engine::NativeDirectory directory, const std::string& name,
                  const std::string& path) {
    Search(window, path, [directory, &name] { return engine::OpenScanFileAt(directory, name); });
}

namespace progress {

std::uint64_t FilesStarted() {
    return StartedFiles;
}

void DispatchBetweenFiles(SearchWindow& window, bool showLastFile) {
    DispatchIfDue(window, showLastFile && Current.window == &window);
}

}  // namespace progress

}  // namespace search
