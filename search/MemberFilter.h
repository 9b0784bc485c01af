#pragma once
// Which members of an archive a search reads, by their names.
//
// An archive that the mask takes by its own name was chosen by the user:
// every member is searched, in nested archives too, whatever its name; only
// the exclusions still leave out members whose folders or names they name.
// Inside an archive that reached the search otherwise (a file named in the
// plan that the mask does not take), members pass the mask and the
// exclusions as files do, and a nested archive that the mask does not take
// is not searched: none of its members is.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "walk/TreeWalk.h"

namespace search::job {

class MemberFilter {
  public:
    MemberFilter() = default;
    // `acceptsFile`: the mask and the exclusions, as files pass them;
    // `kept`: the exclusions alone (folders' and members' names);
    // `chooses`: the mask alone. Each empty filter takes every name.
    MemberFilter(walk::FileFilter acceptsFile, walk::FileFilter kept, walk::FileFilter chooses)
        : acceptsFile_(std::move(acceptsFile)),
          kept_(std::move(kept)),
          chooses_(std::move(chooses)) {}

    // Whether the member `member` (one path per container below the
    // outermost, as inside::ArchiveWalk gives it) of the file named
    // `archive` is searched.
    bool Accepts(std::string_view archive, const std::vector<std::string>& member) const;

  private:
    static bool Takes(const walk::FileFilter& filter, std::string_view name) {
        return !filter || filter(std::string(name));
    }
    bool Chooses(std::string_view name) const { return chooses_ && chooses_(std::string(name)); }
    // Whether each folder of `path` passes the exclusions; `name` gets the
    // part after its last '/'.
    bool FoldersKept(std::string_view path, std::string_view& name) const;

    walk::FileFilter acceptsFile_;
    walk::FileFilter kept_;
    walk::FileFilter chooses_;
};

}  // namespace search::job
