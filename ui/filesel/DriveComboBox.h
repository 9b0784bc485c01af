#pragma once
#include <QByteArray>
#include <QComboBox>
#include <QPointer>

class DirectoryListBox;

// The volumes a user may search (see Volumes.h); it starts on the volume of the current
// directory. Choosing one opens its root in the linked directory list; a root that cannot
// be read is reported as DirectoryListBox::Open does.
class DriveComboBox final : public QComboBox {
    Q_OBJECT
  public:
    static constexpr int RootRole = Qt::UserRole;  // QByteArray: the volume's root

    explicit DriveComboBox(QWidget* parent = nullptr);

    // Links the directory list; from then on the box also follows the list onto the
    // volume of each directory it opens.
    void SetDirList(DirectoryListBox* list);
    QByteArray Drive() const;  // the shown volume's root
    // Shows the volume holding the path without moving the directory list.
    void ShowVolumeOf(const QByteArray& path);

  private:
    void Choose(int index);

    QPointer<DirectoryListBox> dirList_;
};
