#pragma once
#include <QByteArray>
#include <QListView>
#include <QString>
#include <functional>
#include <vector>

#include "ui/filesel/DirectoryReader.h"
#include "ui/filesel/NameListModel.h"
#include "ui/filesel/SizeDateLimits.h"
#include "walk/Directory.h"

class QMouseEvent;

// The regular files of one directory whose names match the mask and are not excluded
// (nor hidden, nor outside the size and date limits, when asked), in
// the order of SortByName, each with a picture telling programs from other files. Every
// item keeps its name's exact bytes; its text is only for showing. Items are numbered
// from 0 in the order shown.
class FileListBox final : public QListView {
    Q_OBJECT
  public:
    enum class Picture { Document, Program };
    static constexpr int NameRole = NameListModel::NameRole;        // QByteArray
    static constexpr int PictureRole = NameListModel::PictureRole;  // int: a Picture

    explicit FileListBox(QWidget* parent = nullptr);

    QByteArray Directory() const;
    // Lists the directory; throws std::runtime_error if it cannot be read, and then
    // nothing changes.
    void SetDirectory(const QByteArray& directory);
    QString Mask() const;
    // Reads the directory again with the new mask; throws like SetDirectory.
    void SetMask(const QString& mask);
    // Names the list leaves out (Exclusions.h), whatever the mask; empty at first.
    QString Exclusions() const;
    // Reads the directory again with the new exclusions; throws like SetDirectory.
    void SetExclusions(const QString& exclusions);
    // Whether names starting with '.' are left out; off at first. Reads the directory
    // again when it changes; throws like SetDirectory.
    bool SkipsHidden() const { return skipsHidden_; }
    void SetSkipsHidden(bool skips);
    // Only files within these sizes and days are listed (a file that cannot be
    // looked up stays, as a search would report it); none at first. Reads the
    // directory again; throws like SetDirectory.
    const SizeDateLimits& Limits() const { return limits_; }
    void SetLimits(const SizeDateLimits& limits);
    // Reads the directory again, for files made or removed since; throws like SetDirectory.
    // The selected file stays selected if it is still listed.
    void Reread();

    int ItemCount() const;
    QByteArray ItemName(int index) const;  // empty for an index out of range
    QString ItemText(int index) const;     // as shown; empty for an index out of range
    QRect ItemRect(int index) const;       // where the item is drawn, in the viewport
    // Makes the item the current and selected one, scrolled into view; an index out of
    // range selects none.
    void SelectItem(int index);
    // Selects the listed file of that name; false, selecting none, when none is listed.
    bool SelectName(const QByteArray& name);
    QByteArray SelectedName() const;  // empty when no file is selected
    QByteArray FileName() const;      // the selected file's full path; empty when none is

    // Shows files already read from a directory (absolute and cleaned); for the directory
    // list, which reads the directory once for both lists. Never throws.
    void ShowFiles(const QByteArray& directory, const std::vector<DirectoryEntry>& files);

    // Tells the linked directory list that the directory shown cannot be read any more
    // (SetMask or SetExclusions threw it), so that both lists move on together.
    void ReportUnreadable(const UnreadableDirectory& failure);

  signals:
    // See ReportUnreadable.
    void DirectoryUnreadable(const QByteArray& directory, const QString& why);
    // A double click on the list, whether or not it hit a file; FileName() tells which.
    void FileActivated();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void Fill(const std::vector<DirectoryEntry>& files);
    void Refill(const std::function<void()>& change);
    bool IsProgramFile(const QByteArray& name) const;

    NameListModel* model_;
    QByteArray directory_;
    // The listed directory, open only while a view asks for the pictures of its rows.
    mutable walk::Directory modeDirectory_;
    mutable bool closeScheduled_ = false;
    QString mask_ = QStringLiteral("*.*");
    QString exclusions_;
    bool skipsHidden_ = false;
    SizeDateLimits limits_;
};
