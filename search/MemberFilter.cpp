/*
 * Decides by names alone, going from the outermost container inwards. Folders are tested at each
 * level against the exclusions; the last part of a path must pass the mask too, unless a container
 * above it was chosen.
 */
#include "search/MemberFilter.h"

namespace search::job {

bool MemberFilter::FoldersKept(std::string_view path, std::string_view& name) const {
    std::size_t from = 0;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', from)) {
        // The first test skips empty parts, as in a//b.
        if (slash > from && !Takes(kept_, path.substr(from, slash - from))) {
            return false;
        }
        from = slash + 1;
    }
    name = path.substr(from);
    return true;
}

bool MemberFilter::Accepts(std::string_view archive, const std::vector<std::string>& member) const {
    if (member.empty()) {
        return true;
    }
    const std::size_t slash = archive.rfind('/');
    bool chosen = Chooses(slash == std::string_view::npos ? archive : archive.substr(slash + 1));
    for (std::size_t level = 0; level < member.size(); ++level) {
        std::string_view name;
        if (!FoldersKept(member[level], name)) {
            return false;
        }
        if (level + 1 == member.size()) {
            return Takes(chosen ? kept_ : acceptsFile_, name);
        }
        // A nested container: searched where its archive was chosen, or
        // where the mask takes it in its turn.
        if (!Takes(kept_, name)) {
            return false;
        }
        // Once true it stays true: a chosen archive frees whatever lies deeper from the mask.
        chosen = chosen || Chooses(name);
        if (!chosen && !Takes(acceptsFile_, name)) {
            return false;
        }
    }
    return true;
}

}  // namespace search::job
