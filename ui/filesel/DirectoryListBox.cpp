/*
 * Shows the path to the current directory and its subdirectories as indented rows, and keeps a
 * linked file list on the same directory. Changes of directory go through SetDirectory, which
 * reads before it fills, so a failed read leaves both lists as they were. Open,
 * RereadOrShowNearest and the file list's own signal turn that failure into NotShown, and
 * ShowNearest climbs when the directory shown is lost. Changes of the current or selected row are
 * announced as items of the accessible tree.
 */
#include "ui/filesel/DirectoryListBox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

#include "ui/common/DesignScale.h"
#include "ui/common/DisplayText.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListAccessible.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/NameDelegate.h"
#include "ui/filesel/NativePath.h"
#include "walk/JoinPath.h"

namespace {

// The indent of one level, in design pixels.
constexpr int IndentPerLevel = 8;
// In the order of the icons given to the model in the constructor; the two must change together.
enum Picture { ClosedFolder, OpenFolder };

// Shifts each item right by its depth, so that the path reads as a tree.
class LevelIndentDelegate final : public NameDelegate {
  public:
    using NameDelegate::NameDelegate;

  protected:
    int Indent(const QModelIndex& index) const override {
        return index.data(DirectoryListBox::LevelRole).toInt() * DesignPx(IndentPerLevel);
    }
};

QByteArray Join(const QByteArray& directory, const QByteArray& name) {
    return QByteArray::fromStdString(
        walk::JoinPath(std::string_view(directory.constData(), std::size_t(directory.size())),
                       std::string_view(name.constData(), std::size_t(name.size()))));
}

}  // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListView(parent) {
    // Has to come before Qt first asks for this list's accessible interface, which it then keeps.
    InstallDirectoryListAccessibility();
    model_ = new NameListModel({style()->standardIcon(QStyle::SP_DirClosedIcon),
                                style()->standardIcon(QStyle::SP_DirOpenIcon)},
                               nullptr, this);
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new LevelIndentDelegate(this));
    // An exception must not escape through Qt's event handling. Open deals with unreadable
    // directories itself, so the wrapper is there for other failures.
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ReportingFailures([&] { OpenItem(index); }); });
}

void DirectoryListBox::SetFileList(FileListBox* list) {
    fileList_ = list;
    if (fileList_ == nullptr) {
        return;
    }
    // The file list found the directory unreadable (a new mask, new exclusions): both
    // lists move on together.
    connect(fileList_, &FileListBox::DirectoryUnreadable, this,
            [this](const QByteArray& directory, const QString& why) {
                // Told first, while the lists still show the old directory. The climb then starts
                // at that same directory, so it stays if it can be read after all.
                emit NotShown(directory, why);
                ShowNearest(directory_);
            });
    if (!directory_.isEmpty()) {
        fileList_->SetDirectory(directory_);
    }
}

QByteArray DirectoryListBox::Directory() const {
    return directory_;
}

// Reads the directory once for both lists and changes nothing before the read succeeded.
void DirectoryListBox::SetDirectory(const QByteArray& directory) {
    // The argument may be directory_ itself, as in Reread, and Fill overwrites that; from here on
    // only this separate value is used.
    const QByteArray absolute = AbsoluteDirectory(directory);
    const DirectoryContents contents = ReadDirectory(absolute);
    Fill(absolute, contents.subdirectories);
    if (fileList_ != nullptr) {
        fileList_->ShowFiles(absolute, contents.files);
    }
    // Comes last, so that a receiver finds both lists filled. A reread of the same directory emits
    // it too.
    emit DirectoryChanged(directory_);
}

void DirectoryListBox::Reread() {
    // Both names are taken before SetDirectory replaces the rows and with them the current item.
    const QByteArray current = currentIndex().data(PathRole).toByteArray();
    const QByteArray selectedFile = fileList_ != nullptr ? fileList_->SelectedName() : QByteArray();
    SetDirectory(directory_);
    // Compared by path because rows may have shifted: a new folder sorted before the current one
    // moves it from row 4 to row 5. If the path is gone, the current item stays where Fill put it,
    // on the directory shown.
    for (int i = 0; i < ItemCount(); ++i) {
        if (ItemPath(i) == current) {
            setCurrentIndex(model_->index(i));
            break;
        }
    }
    if (fileList_ != nullptr && !selectedFile.isEmpty()) {
        fileList_->SelectName(selectedFile);
    }
}

bool DirectoryListBox::Open(const QByteArray& directory) {
    try {
        SetDirectory(directory);
        return true;
    } catch (const UnreadableDirectory& failure) {
        emit NotShown(failure.Directory(), failure.Why());
    }
    // The directory shown may have gone with the one asked for.
    try {
        // Read only to see whether it throws; the contents are dropped. If /a/b is shown and
        // /a/b/c fails because b was removed, this fails as well and the lists move to /a. If only
        // c is gone, they stay.
        ReadDirectory(directory_);
    } catch (const UnreadableDirectory&) {
        ShowNearest(directory_);
    }
    return false;
}

void DirectoryListBox::RereadOrShowNearest() {
    try {
        Reread();
    } catch (const UnreadableDirectory& failure) {
        emit NotShown(failure.Directory(), failure.Why());
        ShowNearest(directory_);
    }
}

QByteArray DirectoryListBox::ShowNearest(const QByteArray& directory) {
    const std::vector<PathStep> steps = PathSteps(AbsoluteDirectory(directory));
    // From the deepest step upwards: for /a/b it tries /a/b, then /a, then the root. A failed
    // SetDirectory has changed nothing, so the next try starts clean.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        try {
            SetDirectory(step->path);
            return directory_;
        } catch (const UnreadableDirectory&) {
            // Try the one above.
        }
    }
    return directory_;  // not even the root: the lists stay as they were
}

int DirectoryListBox::ItemCount() const {
    return model_->RowCount();
}

QByteArray DirectoryListBox::ItemPath(int index) const {
    const NameListModel::Row* row = model_->At(index);
    return row != nullptr ? row->path : QByteArray();
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ReportingFailures([this] { OpenItem(currentIndex()); });
        // Accepted and not passed on, so the key neither activates the item a second time through
        // the list view nor reaches the parent widget.
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void DirectoryListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);  // not the list view's flat event
    // There may be no current row, as when the model is emptied, and then there is nothing to
    // announce.
    if (current.isValid()) {
        NotifyDirectoryListItem(this, current.row(), QAccessible::Focus);
    }
}

void DirectoryListBox::selectionChanged(const QItemSelection& selected,
                                        const QItemSelection& deselected) {
    // With single selection at most one row is added and one removed, so the first index is
    // enough; value(0) gives an invalid index for an empty list.
    if (const QModelIndex added = selected.indexes().value(0); added.isValid()) {
        NotifyDirectoryListItem(this, added.row(), QAccessible::SelectionAdd);
    }
    if (const QModelIndex removed = deselected.indexes().value(0); removed.isValid()) {
        NotifyDirectoryListItem(this, removed.row(), QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);  // not the list view's
}

void DirectoryListBox::OpenItem(const QModelIndex& index) {
    if (index.isValid()) {
        // The path is copied out of the model before Open refills it, since index is no longer
        // valid after that.
        Open(index.data(PathRole).toByteArray());
    }
}

void DirectoryListBox::Fill(const QByteArray& directory,
                            const std::vector<DirectoryEntry>& subdirectories) {
    // Set before the rows, so that whatever reacts to the new current item already gets the new
    // directory from Directory().
    directory_ = directory;
    const std::vector<PathStep> steps = PathSteps(directory);
    std::vector<NameListModel::Row> rows;
    rows.reserve(steps.size() + subdirectories.size());
    for (std::size_t level = 0; level < steps.size(); ++level) {
        rows.push_back({steps[level].name, PathDisplayText(steps[level].name), steps[level].path,
                        OpenFolder, int(level)});
    }
    // One deeper than the directory shown. For /a/b the path takes levels 0, 1 and 2, and the
    // subdirectories all get level 3.
    const int subdirectoryLevel = int(steps.size());
    for (const DirectoryEntry& subdirectory : subdirectories) {
        rows.push_back({subdirectory.name, subdirectory.shown, Join(directory, subdirectory.name),
                        ClosedFolder, subdirectoryLevel});
    }
    model_->SetRows(std::move(rows));
    // The last row of the path is the directory shown: row 2 for /a/b.
    setCurrentIndex(model_->index(int(steps.size()) - 1));
}
