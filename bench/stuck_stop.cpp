// How soon "Detiene" ends a search whose read never returns: one file's reads
// are held, as on a network or FUSE file system that stopped answering, and
// the stop comes while the search waits for that file. Prints, over the runs,
// the longest time from the stop to the search's end (the window idle again)
// and the longest wait between two dispatches of window events. A window that
// only records stands in for the real one.
//
//   stuck_stop [RUNS]

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/StandInWindow.h"
#include "engine/FileAccess.h"
#include "search/Search.h"
#include "search/SearchFile.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<std::uint64_t> StuckInode{0};
std::atomic<bool> Released{false};
std::atomic<int> Waiting{0};

void HoldReads(const engine::ScanHandle& file) {
    struct stat info {};
    if (::fstat(file.NativeHandle(), &info) != 0 || info.st_ino != StuckInode) {
        return;
    }
    ++Waiting;
    while (!Released) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    --Waiting;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Presses "Detiene" 100 ms after the read began to wait.
class StoppingWindow final : public bench::StandInWindow {
  public:
    Clock::time_point stoppedAt{};

  private:
    void Dispatched(Clock::time_point now) override {
        if (Waiting > 0 && waitingSince_ == Clock::time_point{}) {
            waitingSince_ = now;
        }
        if (!search::StopRequested && waitingSince_ != Clock::time_point{} &&
            now - waitingSince_ >= std::chrono::milliseconds(100)) {
            search::StopRequested = true;
            stoppedAt = now;
        }
    }

    Clock::time_point waitingSince_{};
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("tivoza-stuck-stop-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.txt") << "hola";
    std::ofstream(dir / "stuck.txt") << "hola";
    std::ofstream(dir / "c.txt") << "hola";
    struct stat info {};
    ::stat((dir / "stuck.txt").c_str(), &info);
    StuckInode = info.st_ino;
    engine::ReadGateForTests = &HoldReads;

    Clock::duration worstStop{};
    Clock::duration worstGap{};
    for (int run = 0; run < runs; ++run) {
        Released = false;
        search::StopRequested = false;
        StoppingWindow window;
        search::Search(window, {.directory = dir.string(),
                                .names = {"a.txt", "stuck.txt", "c.txt"},
                                .pattern = {.text = "hola"}})
            .AddRemainingFiles();
        const Clock::time_point idle = Clock::now();  // the search object is gone
        worstStop = std::max(worstStop, idle - window.stoppedAt);
        worstGap = std::max(worstGap, window.maxGap);
        Released = true;
        while (Waiting > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    engine::ReadGateForTests = nullptr;
    fs::remove_all(dir);
    std::printf("runs %d stop-to-idle-ms %.2f max-gap-ms %.2f\n", runs, Ms(worstStop),
                Ms(worstGap));
    return 0;
}
