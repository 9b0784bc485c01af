#pragma once
#include <string>

#include "search/SearchWindow.h"
#include "walk/TreeWalk.h"

namespace search {

// Searches the subdirectories of `directory`, depth first: in each, its files
// that `acceptsFile` lets through, then its own subdirectories, both in the
// order `sortNames` gives. The files of `directory` itself are not searched:
// the window's file list holds them and searches them first.
//
// Links to directories are not followed; links to files are searched.
// Directories that cannot be read, and virtual file systems (proc, sysfs,
// ...), are left out without a word; other mount points are entered. Ends
// soon after StopRequested is set, wherever the walk stands, and keeps the
// window alive on the same clock as SearchFile, also while directories are
// read. The status line shows the file being read, as SearchFile writes it.
void SearchSubfolders(SearchWindow& window, const std::string& directory,
                      walk::NameSorter sortNames, walk::FileFilter acceptsFile);

}  // namespace search
