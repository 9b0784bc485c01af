#include "ui/filesel/FileMask.h"

#include <QChar>
#include <QList>
#include <QStringView>

#include "ui/common/DisplayText.h"

namespace {

using Text = QList<uint>;  // code points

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

}  // namespace

bool MatchesMask(const QByteArray& name, const QString& masks) {
    const Text foldedName = Folded(PathDisplayText(name));
    for (QStringView mask : QStringView(masks).split(u';')) {
        const Text foldedMask = Folded(mask.trimmed());
        if (foldedMask.isEmpty()) {
            continue;
        }
        if (MatchesOne(foldedName, foldedMask)) {
            return true;
        }
        if (EndsInAnyExtension(foldedMask) && !foldedName.contains(uint('.')) &&
            MatchesOne(foldedName, foldedMask.first(foldedMask.size() - 2))) {
            return true;
        }
    }
    return false;
}
