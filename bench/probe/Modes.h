#pragma once
// The probe's modes. Each mode lives in its own file and takes the arguments
// that follow its flag; it returns the process exit status.

#include <string>
#include <vector>

namespace probe {

using Arguments = std::vector<std::string>;

// --engine [--radius N] [--quiet] TEXT DIR
int RunEngineMode(const Arguments& arguments);

// Exit statuses shared by the modes.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

}  // namespace probe
