#include "search/SearchFile.h"

#include <cstdint>

#include "engine/Engine.h"

namespace search {

bool StopRequested = false;
std::chrono::steady_clock::duration DispatchInterval = std::chrono::milliseconds(15);

namespace {

using Clock = std::chrono::steady_clock;

// Reading the clock costs tens of nanoseconds; on dense matches it is read
// only once in this many first-byte hits.
constexpr int HitsPerClockCheck = 64;

struct FileProgress {
    SearchWindow& window;
    const std::string& path;
    std::int64_t count = 0;
    std::int64_t shownCount = 0;
};

// The file being searched, for the engine's between-blocks hook, which takes
// no argument. Only one search runs at a time.
FileProgress* Current = nullptr;
Clock::time_point LastDispatch{};
int HitsUntilClockCheck = HitsPerClockCheck;

void ShowProgress(FileProgress& file) {
    std::string text = "Revisando: " + file.path;
    if (file.count > 0) {
        text += "  Apariciones: ";
        text += std::to_string(file.count);
    }
    file.window.SetStatusText(text);
    file.shownCount = file.count;
}

// Dispatches pending window events once DispatchInterval has passed since the
// last dispatch. The status count is brought up to date first, so whatever
// gets painted shows the right number.
void DispatchIfDue(FileProgress& file) {
    if (Clock::now() - LastDispatch < DispatchInterval) {
        return;
    }
    if (file.count != file.shownCount) {
        ShowProgress(file);
    }
    file.window.ProcessMessages();
    LastDispatch = Clock::now();
}

bool BetweenBlocks() {
    DispatchIfDue(*Current);
    return !StopRequested;
}

// Ties the engine's open file and hook to one SearchFile call: whatever way
// the call ends, exceptions included, the file is closed and the hook removed.
class ScanSession {
  public:
    explicit ScanSession(FileProgress& file) {
        Current = &file;
        engine::BetweenBlocks = &search::BetweenBlocks;
    }
    ~ScanSession() {
        engine::CloseScanFile();
        engine::BetweenBlocks = nullptr;
        Current = nullptr;
    }
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;
};

void ScanOpenFile(FileProgress& file) {
    const int radius = file.window.QuoteRadius();
    std::string quote;
    while (engine::FindFirstChar()) {
        if (StopRequested) {
            return;
        }
        if (engine::MatchRest()) {
            if (++file.count == 1) {
                file.window.CountFileFound();
                file.window.OpenFileBlock(file.path, engine::ScanFileSize());
            }
            const std::int64_t position = engine::MatchPosition();
            engine::BuildQuote(position, radius, quote);
            file.window.AddMatch(position, quote);
        }
        if (--HitsUntilClockCheck == 0) {
            HitsUntilClockCheck = HitsPerClockCheck;
            DispatchIfDue(file);
        }
    }
}

}  // namespace

void SearchFile(SearchWindow& window, const std::string& path) {
    FileProgress file{window, path};
    ShowProgress(file);
    engine::SetPattern(window.SearchText());
    if (StopRequested || !engine::OpenScanFile(path)) {
        return;
    }
    const ScanSession session(file);
    engine::ReadBlock();
    if (StopRequested) {
        return;
    }
    // A run of small files without hits must keep the window alive too.
    DispatchIfDue(file);
    ScanOpenFile(file);
    if (file.count != file.shownCount) {
        ShowProgress(file);
    }
}

}  // namespace search
