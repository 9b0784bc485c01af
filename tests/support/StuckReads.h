#pragma once
// A file whose reads wait, as on a network or FUSE file system that stopped
// answering, until the test lets them go: installed as the engine's read
// gate. Plain atomics only, so that a worker may still wait here while the
// program exits. The file is told by its identity (inode on POSIX, file index
// on Windows).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/FileAccess.h"

namespace stuckreads {

inline std::atomic<std::uint64_t> StuckInode{0};
inline std::atomic<bool> Released{false};
// Reads waiting now.
inline std::atomic<int> Waiting{0};

inline void HoldReadsOfTheStuckFile(const engine::ScanHandle& file) {
    if (file.Identity().inode != StuckInode) {
        return;
    }
    ++Waiting;
    // Let go after a minute at most, so that a search that waits for the read
    // fails instead of hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Released && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    --Waiting;
}

// Every read of the file at `path` waits from now on; false when it is not
// there.
inline bool MakeStuck(const std::string& path) {
    engine::ScanHandle probe;
    if (!probe.Open(path)) {
        return false;
    }
    Released = false;
    StuckInode = probe.Identity().inode;
    engine::ReadGateForTests = &HoldReadsOfTheStuckFile;
    return true;
}

// Lets the reads go, and waits a while for them to return.
inline void Release() {
    Released = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Waiting > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine::ReadGateForTests = nullptr;
}

}  // namespace stuckreads
