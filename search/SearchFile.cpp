/*
 * Turns two kinds of request, one file or the folders below a directory, into a plan for Search,
 * then runs it through AddRemainingFiles before returning.
 */
#include "search/SearchFile.h"

#include <utility>

#include "walk/JoinPath.h"

namespace search {

void SearchFile(SearchWindow& window, const SearchPattern& pattern, const std::string& path,
                SearchSettings settings) {
    // The directory and the name join back into the very path given.
    const std::size_t slash = path.find_last_of(walk::NativeSeparator);
    SearchPlan plan{.pattern = pattern};
    if (slash == std::string::npos) {
        plan.names = {path};
    } else {
        // With '/' as separator, "/a.txt" has its slash at 0 and keeps it, giving "/" and "a.txt";
        // a length of 0 would lose the root. "d/a.txt" gives "d".
        plan.directory = path.substr(0, slash == 0 ? 1 : slash);
        plan.names = {path.substr(slash + 1)};
    }
    Search(window, std::move(plan), settings).AddRemainingFiles();
}

void SearchSubfolders(SearchWindow& window, const SearchPattern& pattern,
                      const std::string& directory, walk::NameSorter sortNames,
                      walk::FileFilter acceptsFile, walk::FileFilter acceptsDirectory,
                      SearchSettings settings) {
    // Designated initializers must follow the order in which SearchPlan declares its fields, so
    // keep it when adding one.
    Search search(window,
                  {.directory = directory,
                   .subfolders = true,
                   .sortNames = std::move(sortNames),
                   .acceptsFile = std::move(acceptsFile),
                   .acceptsDirectory = std::move(acceptsDirectory),
                   .pattern = pattern},
                  settings);
    search.AddRemainingFiles();
}

}  // namespace search
