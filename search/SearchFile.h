#pragma once
#include <chrono>
#include <string>

#include "search/SearchWindow.h"

namespace search {

// Set by the stop button while a search runs; cleared by each search command.
extern bool StopRequested;

// How much scanning may pass between two dispatches of window events.
extern std::chrono::steady_clock::duration DispatchInterval;

// Searches one file for the window's search text and writes every match into
// the window's results. Returns early, with the file closed, once StopRequested
// is set. A file that cannot be opened is skipped without a word.
void SearchFile(SearchWindow& window, const std::string& path);

}  // namespace search
