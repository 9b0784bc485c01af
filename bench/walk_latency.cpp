// How the subfolder search keeps a window alive in a large tree: the longest
// wait between two dispatches of window events (how long a click on
// "Detiene" could wait to be seen), and the time from the stop to the end of
// the search. A window that only records stands in for the real one.
//
//   walk_latency DIR STOP_AFTER_MS     (a negative STOP_AFTER_MS walks it all)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "search/SearchFile.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

class TimingWindow final : public search::SearchWindow {
  public:
    TimingWindow(Clock::time_point start, Clock::duration stopAfter, bool stops)
        : start_(start), last_(start), stopAfter_(stopAfter), stops_(stops) {}

    const std::string& SearchText() const override { return text_; }
    engine::PatternOptions SearchOptions() const override { return {}; }
    int QuoteRadius() const override { return 10; }
    void SetStatusText(const std::string&) override {}
    bool OpenFileBlock(const std::string&, std::int64_t) override { return true; }
    bool AddMatch(std::int64_t, std::string_view, engine::QuoteShape, engine::Encoding) override {
        return true;
    }
    void CountFileFound() override {}
    void NoteSkipped(const std::string&, search::SkipReason) override {}
    void ProcessMessages() override {
        const Clock::time_point now = Clock::now();
        maxGap_ = std::max(maxGap_, now - last_);
        last_ = now;
        ++dispatches_;
        if (stops_ && !search::StopRequested && now - start_ >= stopAfter_) {
            search::StopRequested = true;  // as "Detiene" does, inside a dispatch
            stoppedAt_ = now;
        }
    }

    Clock::duration maxGap_{};
    Clock::time_point stoppedAt_{};
    long dispatches_ = 0;

  private:
    std::string text_ = "zqxj";
    Clock::time_point start_;
    Clock::time_point last_;
    Clock::duration stopAfter_;
    bool stops_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: walk_latency DIR STOP_AFTER_MS\n", stderr);
        return 2;
    }
    const long stopAfterMs = std::atol(argv[2]);
    const Clock::time_point start = Clock::now();
    TimingWindow window(start, std::chrono::milliseconds(stopAfterMs), stopAfterMs >= 0);
    search::StopRequested = false;
    search::SearchSubfolders(window, argv[1], walk::SortByBytes, {});
    const Clock::time_point end = Clock::now();
    const Clock::time_point last = std::max(start, window.stoppedAt_);
    std::printf("seconds %.3f dispatches %ld max-gap-ms %.1f", Ms(end - start) / 1e3,
                window.dispatches_, Ms(window.maxGap_));
    if (search::StopRequested) {
        std::printf(" stop-to-end-ms %.2f", Ms(end - last));
    }
    std::printf("\n");
    return 0;
}
