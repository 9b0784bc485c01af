#include "ui/filesel/FileMask.h"

#include <QChar>
#include <QStringList>
#include <QStringView>
#include <algorithm>

#include "ui/common/DisplayText.h"
#include "ui/filesel/NativeName.h"

namespace {

using Text = QList<uint>;

Text Folded(QStringView text) {
    Text folded = text.toUcs4();
    for (uint& c : folded) {
        c = QChar::toCaseFolded(c);
    }
    return folded;
}

// Wildcard match by backtracking to the last '*': linear in practice, never exponential.
bool MatchesOne(const Text& name, const Text& mask) {
    qsizetype n = 0;
    qsizetype m = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == uint('?') || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == uint('*')) {
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == uint('*')) {
        ++m;
    }
    return m == mask.size();
}

bool EndsInAnyExtension(const Text& mask) {
    const qsizetype size = mask.size();
    return size >= 2 && mask[size - 2] == uint('.') && mask[size - 1] == uint('*');
}

bool IsOnlyStars(const Text& mask) {
    return std::all_of(mask.begin(), mask.end(), [](uint c) { return c == uint('*'); });
}

}  // namespace

FileMask::FileMask(const QString& masks) {
    for (QStringView mask : QStringView(masks).split(u';')) {
        Text folded = Folded(mask.trimmed());
        if (folded.isEmpty()) {
            continue;
        }
        // "*" and "*.*" let every name through: no need to look at the names.
        const bool all = IsOnlyStars(folded) || (folded.size() > 2 && EndsInAnyExtension(folded) &&
                                                 IsOnlyStars(folded.first(folded.size() - 2)));
        matchesAll_ = matchesAll_ || all;
        masks_.push_back(std::move(folded));
    }
}

bool FileMask::Matches(const QString& shownName) const {
    if (matchesAll_) {
        return true;
    }
    const Text name = Folded(shownName);
    for (const Text& mask : masks_) {
        if (MatchesOne(name, mask)) {
            return true;
        }
        if (EndsInAnyExtension(mask) && !name.contains(uint('.')) &&
            MatchesOne(name, mask.first(mask.size() - 2))) {
            return true;
        }
    }
    return false;
}

QString NormalizedMasks(const QString& typed) {
    QStringList kept;
    for (QStringView mask : QStringView(typed).split(u';')) {
        const QString trimmed = mask.trimmed().toString();
        if (!trimmed.isEmpty() && !kept.contains(trimmed, Qt::CaseInsensitive)) {
            kept.append(trimmed);
        }
    }
    return kept.join(u';');
}

bool MatchesMask(const QByteArray& name, const QString& masks) {
    return FileMask(masks).Matches(PathDisplayText(name));
}

walk::FileFilter MaskFilter(const QString& masks) {
    return [mask = FileMask(masks)](const std::string& name) {
        return mask.MatchesAll() || mask.Matches(ShownName(QByteArray::fromRawData(
                                        name.data(), qsizetype(name.size()))));
    };
}
