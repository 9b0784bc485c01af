#pragma once
// What the status line shows while files are searched, shared by the searches
// of one file and of a tree. Internal to the search module.

#include <cstdint>

#include "search/SearchWindow.h"

namespace search::progress {

// Files whose search has started since the program started.
std::uint64_t FilesStarted();

// Dispatches window events if DispatchInterval has passed since the last
// dispatch, while no file is being read. `showLastFile`: the status line may
// first show the last file read, if it does not already.
void DispatchBetweenFiles(SearchWindow& window, bool showLastFile);

}  // namespace search::progress
