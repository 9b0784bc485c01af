#pragma once
// What a search command shares with the window, and the simplest searches.

#include <chrono>
#include <string>

#include "search/Search.h"
#include "search/SearchWindow.h"
#include "walk/TreeWalk.h"

namespace search {

// Set by the stop button while a search runs; cleared by each search command.
// Read and written on the window's thread only.
extern bool StopRequested;

// How much time may pass between two dispatches of window events.
extern std::chrono::steady_clock::duration DispatchInterval;

// Searches one file for `pattern` and writes every match into the window's
// results; a file too large for one thread is searched in pieces. Ends soon
// after StopRequested is set. A file that cannot be opened adds no row; the
// window is told why.
//
// The status line ("Revisando: " and the path, then the count of matches) is
// written only when it can be seen: right before each dispatch of window
// events, and at the end of a file with matches. Whenever the window paints,
// it shows the file whose rows are being added.
void SearchFile(SearchWindow& window, const SearchPattern& pattern, const std::string& path,
                SearchSettings settings = {});

// Searches the subdirectories of `directory` for `pattern`, depth first: in
// each, its files that `acceptsFile` lets through, then its own
// subdirectories that `acceptsDirectory` lets through (all when it is empty),
// both in the order `sortNames` gives. A refused folder is not entered at
// all. The files of `directory` itself are not searched: the window's file
// list holds them and searches them first.
//
// Links to directories are not followed; links to files are searched.
// Directories that cannot be read, and virtual file systems (proc, sysfs,
// ...), are not entered; the window is told of each, with the reason
// (NoteSkipped), in its place among the files. Other mount points are
// entered. Ends soon after StopRequested is set, wherever the walk stands,
// and keeps the window alive on the same clock as SearchFile, also while
// directories are read. The status line shows the file whose rows are being
// added.
void SearchSubfolders(SearchWindow& window, const SearchPattern& pattern,
                      const std::string& directory, walk::NameSorter sortNames,
                      walk::FileFilter acceptsFile, walk::FileFilter acceptsDirectory = {},
                      SearchSettings settings = {});

}  // namespace search
