#pragma once
#include <QByteArray>
#include <QString>
#include <string>

#include "ui/filesel/FileMask.h"
#include "walk/TreeWalk.h"

// Names of folders or files that walks and the file list leave out: a ';'-separated list
// such as ".git;node_modules;build*", each item a whole name with '*' and '?', letter case
// ignored, matched as the filter's masks match (FileMask). An empty list leaves out
// nothing. Names are tested as the file system spells them, so one rule serves the walk,
// which has native bytes, and the file list, which has their shown text too.
class NameExclusions {
  public:
    explicit NameExclusions(const QString& list = QString());

    // The list as it was given.
    const QString& List() const { return list_; }
    bool IsEmpty() const { return empty_; }
    bool Excludes(const QByteArray& nativeName) const;
    bool Excludes(const std::string& nativeName) const;
    // The name as PathDisplayText shows it, where the caller has it at hand.
    bool ExcludesShown(const QString& shownName) const;

  private:
    QString list_;
    FileMask mask_;
    bool empty_;
};

// A walk's filter that keeps the names the exclusions do not leave out.
walk::FileFilter KeptByExclusions(const QString& exclusions);

// A walk's file filter for the masks and the exclusions together: a file is visited when
// a mask matches its name and no exclusion does. Prepared once; when there are no
// exclusions it costs what MaskFilter costs.
walk::FileFilter MaskAndExclusionFilter(const QString& masks, const QString& exclusions);
