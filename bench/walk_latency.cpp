// How the subfolder search keeps a window alive in a large tree: the longest
// wait between two dispatches of window events (how long a click on
// "Detiene" could wait to be seen), and the time from the stop to the end of
// the search. A window that only records stands in for the real one
// (StandInWindow).
//
//   walk_latency DIR STOP_AFTER_MS     (a negative STOP_AFTER_MS walks it all)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/StandInWindow.h"
#include "search/SearchFile.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Presses "Detiene" inside the first dispatch STOP_AFTER_MS after the start.
class StoppingWindow final : public bench::StandInWindow {
  public:
    StoppingWindow(Clock::time_point start, Clock::duration stopAfter, bool stops)
        : start_(start), stopAfter_(stopAfter), stops_(stops) {
        lastDispatch = start;
    }

    Clock::time_point stoppedAt{};

  private:
    void Dispatched(Clock::time_point now) override {
        if (stops_ && !search::StopRequested && now - start_ >= stopAfter_) {
            search::StopRequested = true;
            stoppedAt = now;
        }
    }

    Clock::time_point start_;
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
    StoppingWindow window(start, std::chrono::milliseconds(stopAfterMs), stopAfterMs >= 0);
    search::StopRequested = false;
    search::SearchSubfolders(window, {.text = "zqxj"}, argv[1], walk::SortByBytes, {});
    const Clock::time_point end = Clock::now();
    const Clock::time_point last = std::max(start, window.stoppedAt);
    std::printf("seconds %.3f dispatches %ld max-gap-ms %.1f", Ms(end - start) / 1e3,
                window.dispatches, Ms(window.maxGap));
    if (search::StopRequested) {
        std::printf(" stop-to-end-ms %.2f", Ms(end - last));
    }
    std::printf("\n");
    return 0;
}
