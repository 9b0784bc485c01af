#pragma once
// One child process that serves PdfTextPool, and the reading of its answers
// with a deadline. Internal to the pool.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace inside {

using Deadline = std::chrono::steady_clock::time_point;

// Starts `command` with `socket` as its standard input and output (see
// PdfTextPool.h for what the child gets). Returns its pid, or -1 with
// `failure` set.
pid_t SpawnChild(const std::vector<std::string>& command, int socket, std::uint64_t memoryLimit,
                 std::string& failure);

// Writes all of `bytes`; false when the child is gone or the deadline passed.
bool SendAll(int socket, const std::string& bytes, Deadline deadline);
// Reads exactly `count` bytes into `into`; false on the end, an error or the
// deadline (`timedOut` then set).
bool ReceiveExactly(int socket, char* into, std::size_t count, Deadline deadline, bool& timedOut);
// Why a child that was reaped ended, in Spanish.
std::string EndOfChild(int status);

}  // namespace inside
