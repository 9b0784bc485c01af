#include "ui/filesel/DirectoryListBox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include "search/JoinPath.h"
#include "ui/common/DesignScale.h"
#include "ui/common/DisplayText.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/NativePath.h"

namespace {

constexpr int IndentPerLevel = DesignPx(8);

// Shifts each item right by its depth, so that the path reads as a tree.
class LevelIndentDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(Indent(index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(index), 0);
    }

  private:
    static int Indent(const QModelIndex& index) {
        return index.data(DirectoryListBox::LevelRole).toInt() * IndentPerLevel;
    }
};

QByteArray Join(const QByteArray& directory, const QByteArray& name) {
    return QByteArray::fromStdString(
        search::JoinPath(std::string_view(directory.constData(), std::size_t(directory.size())),
                         std::string_view(name.constData(), std::size_t(name.size()))));
}

}  // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new LevelIndentDelegate(this));
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryListBox::OpenItem);
}

void DirectoryListBox::SetFileList(FileListBox* list) {
    fileList_ = list;
    if (fileList_ != nullptr && !directory_.isEmpty()) {
        fileList_->SetDirectory(directory_);
    }
}

QByteArray DirectoryListBox::Directory() const {
    return directory_;
}

// Reads the directory once for both lists and changes nothing before the read succeeded.
void DirectoryListBox::SetDirectory(const QByteArray& directory) {
    const QByteArray absolute = AbsoluteDirectory(directory);
    const DirectoryContents contents = ReadDirectory(absolute);
    Fill(absolute, contents.subdirectories);
    if (fileList_ != nullptr) {
        fileList_->ShowFiles(absolute, contents.files);
    }
    emit DirectoryChanged(directory_);
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenItem(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryListBox::OpenItem(const QListWidgetItem* item) {
    if (item != nullptr) {
        SetDirectory(item->data(PathRole).toByteArray());
    }
}

void DirectoryListBox::Fill(const QByteArray& directory,
                            const std::vector<DirectoryEntry>& subdirectories) {
    directory_ = directory;
    clear();
    const std::vector<PathStep> steps = PathSteps(directory);
    for (std::size_t level = 0; level < steps.size(); ++level) {
        AddItem(steps[level].name, steps[level].path, int(level), true);
    }
    setCurrentRow(count() - 1);
    const int subdirectoryLevel = int(steps.size());
    for (const DirectoryEntry& subdirectory : subdirectories) {
        AddItem(subdirectory.name, Join(directory, subdirectory.name), subdirectoryLevel, false);
    }
}

void DirectoryListBox::AddItem(const QByteArray& name, const QByteArray& path, int level,
                               bool onPath) {
    const QIcon icon =
        style()->standardIcon(onPath ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
    auto* item = new QListWidgetItem(icon, PathDisplayText(name), this);
    item->setData(PathRole, path);
    item->setData(NameRole, name);
    item->setData(LevelRole, level);
}
