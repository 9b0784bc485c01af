#include "ui/filesel/FileListBox.h"

#include <QMouseEvent>

#include "search/JoinPath.h"
#include "ui/common/DesignScale.h"
#include "ui/filesel/FileIcons.h"
#include "ui/filesel/FileMask.h"
#include "ui/filesel/NativePath.h"

FileListBox::FileListBox(QWidget* parent)
    : QListWidget(parent), documentIcon_(DocumentIcon()), programIcon_(ProgramIcon()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setIconSize(QSize(DesignPx(16), DesignPx(16)));
}

QByteArray FileListBox::Directory() const {
    return directory_;
}

void FileListBox::SetDirectory(const QByteArray& directory) {
    const QByteArray absolute = AbsoluteDirectory(directory);
    const DirectoryContents contents = ReadDirectory(absolute);
    ShowFiles(absolute, contents.files);
}

QString FileListBox::Mask() const {
    return mask_;
}

void FileListBox::SetMask(const QString& mask) {
    if (directory_.isEmpty()) {
        mask_ = mask;  // nothing is listed yet
        return;
    }
    const DirectoryContents contents = ReadDirectory(directory_);
    mask_ = mask;
    Fill(contents.files);
}

void FileListBox::Reread() {
    if (!directory_.isEmpty()) {
        Fill(ReadDirectory(directory_).files);
    }
}

int FileListBox::ItemCount() const {
    return count();
}

QByteArray FileListBox::ItemName(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr ? entry->data(NameRole).toByteArray() : QByteArray();
}

QByteArray FileListBox::FileName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        return QByteArray();
    }
    const QByteArray name = selected.first()->data(NameRole).toByteArray();
    return QByteArray::fromStdString(
        search::JoinPath(std::string_view(directory_.constData(), std::size_t(directory_.size())),
                         std::string_view(name.constData(), std::size_t(name.size()))));
}

void FileListBox::ShowFiles(const QByteArray& directory, const std::vector<DirectoryEntry>& files) {
    directory_ = directory;
    Fill(files);
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit FileActivated();
    }
}

void FileListBox::Fill(const std::vector<DirectoryEntry>& files) {
    clear();
    for (const DirectoryEntry& file : files) {
        if (!MatchesMask(file.name, mask_)) {
            continue;
        }
        const Picture picture = file.executable ? Picture::Program : Picture::Document;
        auto* entry = new QListWidgetItem(
            picture == Picture::Program ? programIcon_ : documentIcon_, file.shown, this);
        entry->setData(NameRole, file.name);
        entry->setData(PictureRole, static_cast<int>(picture));
    }
}
