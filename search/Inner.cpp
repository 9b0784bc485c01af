/*
 * Joins a path and a member's components, MemberSeparator before each; an empty member leaves the
 * path unchanged.
 */
#include "search/SearchWindow.h"

namespace search {

std::string InnerPath(std::string_view path, const std::vector<std::string>& member) {
    std::string joined(path);
    for (const std::string& component : member) {
        joined.append(MemberSeparator);
        joined.append(component);
    }
    return joined;
}

}  // namespace search
