#pragma once
#include <QByteArray>
#include <QListView>
#include <QPointer>
#include <vector>

#include "ui/filesel/DirectoryReader.h"
#include "ui/filesel/NameListModel.h"

class FileListBox;
class QKeyEvent;

// The path from the root down to the current directory, one item per directory and
// indented by its depth, then the current directory's subdirectories. A double click or
// Enter on any item opens that directory (Open). Items keep their paths' exact bytes.
//
// A directory that cannot be read is an ordinary condition, never a fault: what the user
// asked for says NotShown, and both lists then show the nearest directory that can be
// shown, always the same one.
class DirectoryListBox final : public QListView {
    Q_OBJECT
  public:
    static constexpr int PathRole = NameListModel::PathRole;    // QByteArray: to open
    static constexpr int NameRole = NameListModel::NameRole;    // QByteArray: own name
    static constexpr int LevelRole = NameListModel::LevelRole;  // int: 0 for the root

    explicit DirectoryListBox(QWidget* parent = nullptr);

    // Links the file list, which then always shows this list's directory; a list already
    // showing a directory hands it over at once (and throws like SetDirectory).
    void SetFileList(FileListBox* list);
    QByteArray Directory() const;
    // Opens the directory, also in the linked file list. Throws std::runtime_error if it
    // cannot be read; then neither list changes.
    void SetDirectory(const QByteArray& directory);
    // Reads the directory again, for entries made or removed since, keeping the current
    // item of this list and the selected file where they still exist. Throws like
    // SetDirectory.
    void Reread();

    // What the user asks for (an item, a volume's root): opens the directory; one that
    // cannot be read says NotShown and leaves both lists where they were, unless the
    // directory shown cannot be read any more either: then ShowNearest. False when the
    // directory asked for is not shown.
    bool Open(const QByteArray& directory);
    // F5: Reread; a shown directory that went away or became unreadable says NotShown
    // and ShowNearest.
    void RereadOrShowNearest();
    // Shows the directory, or else the nearest one above it that can be read, or else
    // the root; returns what is shown. Never throws for an unreadable directory.
    QByteArray ShowNearest(const QByteArray& directory);

    int ItemCount() const;
    QByteArray ItemPath(int index) const;  // empty for an index out of range

  signals:
    void DirectoryChanged(const QByteArray& directory);
    // A directory asked for, or the one shown, could not be read; why: WhyNotReadable.
    void NotShown(const QByteArray& directory, const QString& why);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A list view names the current and the selected row to screen readers by their
    // flat place in the list; the tree these read (DirectoryListAccessible) names them
    // as its own items.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

  private:
    void OpenItem(const QModelIndex& index);
    void Fill(const QByteArray& directory, const std::vector<DirectoryEntry>& subdirectories);

    NameListModel* model_;
    QByteArray directory_;
    QPointer<FileListBox> fileList_;
};
