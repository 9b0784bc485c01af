#pragma once
#include <chrono>
#include <string>

#include "engine/FileAccess.h"
#include "search/SearchWindow.h"

namespace search {

// Set by the stop button while a search runs; cleared by each search command.
extern bool StopRequested;

// How much scanning may pass between two dispatches of window events.
extern std::chrono::steady_clock::duration DispatchInterval;

// Searches one file for the window's search text and writes every match into
// the window's results. Returns early, with the file closed, once StopRequested
// is set. A file that cannot be opened is skipped without a word.
//
// The status line ("Revisando: " and the path, then the count of matches) is
// written only when it can be seen: right before each dispatch of window
// events, and at the end of a file with matches. Whenever the window paints,
// it shows the file being read.
void SearchFile(SearchWindow& window, const std::string& path);

// The same for the entry `name` of the open `directory`; `path` is what the
// status line and the results show.
void SearchFileAt(SearchWindow& window, engine::NativeDirectory directory, const std::string& name,
                  const std::string& path);

}  // namespace search
