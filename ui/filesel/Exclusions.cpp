/*
 * Tests names against a ';'-separated list held as a FileMask, and wraps that test as filters for
 * walks. Each filter holds its own parsed masks, so the strings it was made from may go away.
 */
#include "ui/filesel/Exclusions.h"

// A list such as " ; " normalizes to nothing and counts as empty, though list_ keeps it as given.
NameExclusions::NameExclusions(const QString& list)
    : list_(list), mask_(list), empty_(NormalizedMasks(list).isEmpty()) {}

bool NameExclusions::Excludes(const QByteArray& nativeName) const {
    return !empty_ &&
           mask_.MatchesNative(std::string_view(nativeName.constData(), nativeName.size()));
}

bool NameExclusions::Excludes(const std::string& nativeName) const {
    return !empty_ && mask_.MatchesNative(nativeName);
}

bool NameExclusions::ExcludesShown(const QString& shownName) const {
    return !empty_ && mask_.Matches(shownName);
}

walk::FileFilter KeptByExclusions(const QString& exclusions) {
    return [exclusions = NameExclusions(exclusions)](const std::string& name) {
        return !exclusions.Excludes(name);
    };
}

walk::FileFilter MaskAndExclusionFilter(const QString& masks, const QString& exclusions) {
    const NameExclusions excluded(exclusions);
    if (excluded.IsEmpty()) {
        return MaskFilter(masks);
    }
    return [mask = FileMask(masks), excluded](const std::string& name) {
        return mask.MatchesNative(name) && !excluded.Excludes(name);
    };
}
