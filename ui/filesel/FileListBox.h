#pragma once
#include <QByteArray>
#include <QIcon>
#include <QListWidget>
#include <QString>
#include <vector>

#include "ui/filesel/DirectoryReader.h"

class QMouseEvent;

// The regular files of one directory whose names match the mask, sorted by name without
// regard to letter case (NameLess), each with a picture telling programs from other
// files. Every item keeps its name's exact bytes; its text is only for showing.
class FileListBox final : public QListWidget {
    Q_OBJECT
  public:
    enum class Picture { Document, Program };
    static constexpr int NameRole = Qt::UserRole;         // QByteArray: the name's bytes
    static constexpr int PictureRole = Qt::UserRole + 1;  // int: a Picture

    explicit FileListBox(QWidget* parent = nullptr);

    QByteArray Directory() const;
    // Lists the directory; throws std::runtime_error if it cannot be read, and then
    // nothing changes.
    void SetDirectory(const QByteArray& directory);
    QString Mask() const;
    // Reads the directory again with the new mask; throws like SetDirectory.
    void SetMask(const QString& mask);
    // Reads the directory again, for files made or removed since; throws like SetDirectory.
    void Reread();

    int ItemCount() const;
    QByteArray ItemName(int index) const;  // empty for an index out of range
    QByteArray FileName() const;           // the selected file's full path; empty when none is

    // Shows files already read from a directory (absolute and cleaned); for the directory
    // list, which reads the directory once for both lists. Never throws.
    void ShowFiles(const QByteArray& directory, const std::vector<DirectoryEntry>& files);

  signals:
    // A double click on the list, whether or not it hit a file; FileName() tells which.
    void FileActivated();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void Fill(const std::vector<DirectoryEntry>& files);

    QByteArray directory_;
    QString mask_ = QStringLiteral("*.*");
    QIcon documentIcon_;
    QIcon programIcon_;
};
