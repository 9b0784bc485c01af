#include "search/SearchSubfolders.h"

#include <cstdint>
#include <utility>

#include "search/JoinPath.h"
#include "search/Progress.h"
#include "search/SearchFile.h"

namespace search {

void SearchSubfolders(SearchWindow& window, const std::string& directory,
                      walk::NameSorter sortNames, walk::FileFilter acceptsFile) {
    walk::TreeWalk tree(directory, {.sortNames = std::move(sortNames),
                                    .acceptsFile = std::move(acceptsFile),
                                    .rootFiles = false});
    // Between directories the status line goes on showing the last file read,
    // once the walk has read one: never a file of an earlier command.
    const std::uint64_t filesBefore = progress::FilesStarted();
    std::string path;
    while (!StopRequested) {
        switch (tree.Next()) {
            case walk::TreeWalk::Step::File:
                JoinPathInto(path, tree.DirectoryPath(), tree.FileName());
                SearchFileAt(window, tree.FileDirectory().Native(), tree.FileName(), path);
                break;
            case walk::TreeWalk::Step::Busy:
                progress::DispatchBetweenFiles(window, progress::FilesStarted() != filesBefore);
                break;
            case walk::TreeWalk::Step::End:
                return;
        }
    }
}

}  // namespace search
