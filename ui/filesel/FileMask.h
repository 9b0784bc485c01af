#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "walk/TreeWalk.h"

// Whether a file name matches one of the ';'-separated masks. '*' stands for any run of
// characters, '?' for one character; letter case is ignored. As in the masks of the
// Windows file dialogs, a mask ending in ".*" also matches names without that dot:
// "*.*" matches every name, "read.*" also matches "read". Empty masks match nothing.
bool MatchesMask(const QByteArray& name, const QString& masks);

// The same test with the masks prepared once, for a whole directory of names.
class FileMask {
  public:
    explicit FileMask(const QString& masks);
    // The name as PathDisplayText shows it.
    bool Matches(const QString& shownName) const;
    // The name as the file system spells it, tested as its shown text would be.
    bool MatchesNative(std::string_view nativeName) const;
    // Whether every name matches, so that none needs to be looked at.
    bool MatchesAll() const { return matchesAll_; }

  private:
    using Text = QList<uint>;  // code points, case-folded
    std::vector<Text> masks_;
    // The same masks as bytes, when every one is printable ASCII (asciiOnly_).
    std::vector<std::string> asciiMasks_;
    bool asciiOnly_ = false;
    bool matchesAll_ = false;
};

// A typed list of masks as it is applied and kept: each mask trimmed, empty ones and
// repeats (ignoring letter case) left out, joined by ';' in the order typed. Empty when
// no mask is left, and then there is nothing to apply.
QString NormalizedMasks(const QString& typed);

// MatchesMask for a walk: the masks prepared once, each native name (the file system's
// exact bytes) tested as the file list tests it.
walk::FileFilter MaskFilter(const QString& masks);
