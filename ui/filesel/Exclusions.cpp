#include "ui/filesel/Exclusions.h"

#include "ui/filesel/NativeName.h"

namespace {

QByteArray View(const std::string& name) {
    return QByteArray::fromRawData(name.data(), qsizetype(name.size()));
}

}  // namespace

NameExclusions::NameExclusions(const QString& list)
    : list_(list), mask_(list), empty_(NormalizedMasks(list).isEmpty()) {}

bool NameExclusions::Excludes(const QByteArray& nativeName) const {
    return !empty_ && mask_.Matches(ShownName(nativeName));
}

bool NameExclusions::Excludes(const std::string& nativeName) const {
    return Excludes(View(nativeName));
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
    // One shown text per name serves both tests.
    return [mask = FileMask(masks), excluded](const std::string& name) {
        const QString shown = ShownName(View(name));
        return (mask.MatchesAll() || mask.Matches(shown)) && !excluded.ExcludesShown(shown);
    };
}
