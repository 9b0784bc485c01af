#pragma once
#include <QByteArray>
#include <QListWidget>
#include <QPointer>
#include <vector>

#include "ui/filesel/DirectoryReader.h"

class FileListBox;
class QKeyEvent;

// The path from the root down to the current directory, one item per directory and
// indented by its depth, then the current directory's subdirectories. A double click or
// Enter on any item opens that directory. Items keep their paths' exact bytes.
class DirectoryListBox final : public QListWidget {
    Q_OBJECT
  public:
    static constexpr int PathRole = Qt::UserRole;       // QByteArray: the directory to open
    static constexpr int NameRole = Qt::UserRole + 1;   // QByteArray: the item's own name
    static constexpr int LevelRole = Qt::UserRole + 2;  // int: 0 for the root

    explicit DirectoryListBox(QWidget* parent = nullptr);

    // Links the file list, which then always shows this list's directory; a list already
    // showing a directory hands it over at once (and throws like SetDirectory).
    void SetFileList(FileListBox* list);
    QByteArray Directory() const;
    // Opens the directory, also in the linked file list. Throws std::runtime_error if it
    // cannot be read; then neither list changes.
    void SetDirectory(const QByteArray& directory);

  signals:
    void DirectoryChanged(const QByteArray& directory);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OpenItem(const QListWidgetItem* item);
    void Fill(const QByteArray& directory, const std::vector<DirectoryEntry>& subdirectories);
    void AddItem(const QByteArray& name, const QByteArray& path, int level, bool onPath);

    QByteArray directory_;
    QPointer<FileListBox> fileList_;
};
