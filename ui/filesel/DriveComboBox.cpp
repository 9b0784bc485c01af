#include "ui/filesel/DriveComboBox.h"

#include <QAbstractItemView>
#include <QSignalBlocker>

#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/NativePath.h"
#include "ui/filesel/Volumes.h"

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    for (const Volume& volume : SearchableVolumes()) {
        addItem(volume.shown, volume.root);
    }
    // The box is narrow; let its list show whole names.
    view()->setMinimumWidth(view()->sizeHintForColumn(0));
    ShowVolumeOf(QByteArray());
    connect(this, &QComboBox::activated, this, &DriveComboBox::Choose);
}

void DriveComboBox::SetDirList(DirectoryListBox* list) {
    if (dirList_ != nullptr) {
        disconnect(dirList_, nullptr, this, nullptr);
    }
    dirList_ = list;
    if (dirList_ != nullptr) {
        connect(dirList_, &DirectoryListBox::DirectoryChanged, this, &DriveComboBox::ShowVolumeOf);
    }
}

QByteArray DriveComboBox::Drive() const {
    return currentData(RootRole).toByteArray();
}

void DriveComboBox::ShowVolumeOf(const QByteArray& path) {
    const QByteArray absolute = AbsoluteDirectory(path);
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QByteArray root = itemData(i, RootRole).toByteArray();
        if (root.size() > bestLength && PathIsUnder(absolute, root)) {
            best = i;
            bestLength = root.size();
        }
    }
    const QSignalBlocker blocker(this);
    setCurrentIndex(best);
}

// Called when the user picks an entry, the shown one too. The box already shows the new
// entry; a root that cannot be read brings back the volume the directory list is still on.
void DriveComboBox::Choose(int index) {
    if (dirList_ == nullptr) {
        return;
    }
    ReportingFailures([&] {
        if (!dirList_->Open(itemData(index, RootRole).toByteArray())) {
            ShowVolumeOf(dirList_->Directory());
        }
    });
}
