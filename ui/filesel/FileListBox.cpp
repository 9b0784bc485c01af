#include "ui/filesel/FileListBox.h"

#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <optional>

#include "ui/common/DesignScale.h"
#include "ui/filesel/Exclusions.h"
#include "ui/filesel/FileIcons.h"
#include "ui/filesel/FileMask.h"
#include "ui/filesel/NameDelegate.h"
#include "ui/filesel/NativePath.h"
#include "walk/JoinPath.h"

FileListBox::FileListBox(QWidget* parent)
    : QListView(parent),
      model_(new NameListModel(
          {DocumentIcon(), ProgramIcon()},
          [this](const NameListModel::Row& row) {
              return int(IsProgramFile(row.name) ? Picture::Program : Picture::Document);
          },
          this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setIconSize(QSize(DesignPx(16), DesignPx(16)));
    setItemDelegate(new NameDelegate(this));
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
    Refill([&] { mask_ = mask; });
}

QString FileListBox::Exclusions() const {
    return exclusions_;
}

void FileListBox::SetExclusions(const QString& exclusions) {
    Refill([&] { exclusions_ = exclusions; });
}

void FileListBox::SetSkipsHidden(bool skips) {
    if (skips != skipsHidden_) {
        Refill([&] { skipsHidden_ = skips; });
    }
}

void FileListBox::SetLimits(const SizeDateLimits& limits) {
    Refill([&] { limits_ = limits; });
}

// The directory is read before the change: one that cannot be read throws,
// and nothing changes. With nothing listed yet, only the change is made.
void FileListBox::Refill(const std::function<void()>& change) {
    if (directory_.isEmpty()) {
        change();
        return;
    }
    const DirectoryContents contents = ReadDirectory(directory_);
    change();
    Fill(contents.files);
}

void FileListBox::Reread() {
    if (directory_.isEmpty()) {
        return;
    }
    const QByteArray selected = SelectedName();
    Fill(ReadDirectory(directory_).files);
    if (!selected.isEmpty()) {
        SelectName(selected);
    }
}

void FileListBox::ReportUnreadable(const UnreadableDirectory& failure) {
    emit DirectoryUnreadable(failure.Directory(), failure.Why());
}

int FileListBox::ItemCount() const {
    return model_->RowCount();
}

QByteArray FileListBox::ItemName(int index) const {
    const NameListModel::Row* row = model_->At(index);
    return row != nullptr ? row->name : QByteArray();
}

QString FileListBox::ItemText(int index) const {
    const NameListModel::Row* row = model_->At(index);
    return row != nullptr ? row->shown : QString();
}

QRect FileListBox::ItemRect(int index) const {
    return visualRect(model_->index(index));
}

void FileListBox::SelectItem(int index) {
    if (model_->At(index) == nullptr) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentIndex(model_->index(index));
    scrollTo(currentIndex());
}

bool FileListBox::SelectName(const QByteArray& name) {
    for (int i = 0; i < ItemCount(); ++i) {
        if (model_->At(i)->name == name) {
            SelectItem(i);
            return true;
        }
    }
    SelectItem(-1);
    return false;
}

QByteArray FileListBox::SelectedName() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QByteArray() : ItemName(selected.first().row());
}

QByteArray FileListBox::FileName() const {
    const QByteArray name = SelectedName();
    if (name.isEmpty()) {
        return QByteArray();
    }
    return QByteArray::fromStdString(
        walk::JoinPath(std::string_view(directory_.constData(), std::size_t(directory_.size())),
                       std::string_view(name.constData(), std::size_t(name.size()))));
}

void FileListBox::ShowFiles(const QByteArray& directory, const std::vector<DirectoryEntry>& files) {
    directory_ = directory;
    modeDirectory_.Close();
    Fill(files);
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit FileActivated();
    }
}

// The modes are read relative to the directory, so that a path of any length reaches
// them. It is opened once for all the rows a view asks about at a time, and closed when
// the event loop takes over again: a handle held for as long as the list shows a
// directory would keep its volume from being unmounted.
bool FileListBox::IsProgramFile(const QByteArray& name) const {
    if (!modeDirectory_.IsOpen()) {
        modeDirectory_ = walk::Directory::Open(directory_.toStdString());
        if (!closeScheduled_) {
            closeScheduled_ = true;
            QTimer::singleShot(0, this, [this] {
                closeScheduled_ = false;
                modeDirectory_.Close();
            });
        }
    }
    return IsProgram(modeDirectory_, name);
}

void FileListBox::Fill(const std::vector<DirectoryEntry>& files) {
    const FileMask mask(mask_);
    const NameExclusions excluded(exclusions_);
    // Sizes and times are looked up only when limits ask for them, one name at a
    // time relative to the directory, as the search opens them.
    const walk::FileLimits limits = limits_.ForWalk();
    const walk::Directory looked =
        limits.Any() ? walk::Directory::Open(directory_.toStdString()) : walk::Directory();
    const auto withinLimits = [&](const QByteArray& name) {
        if (!limits.Any()) {
            return true;
        }
        const std::optional<walk::FileLook> look = walk::LookUpFile(looked, name.toStdString());
        return !look || limits.Accepts(look->size, look->modifiedNs);
    };
    std::vector<NameListModel::Row> rows;
    rows.reserve(files.size());
    for (const DirectoryEntry& file : files) {
        if (skipsHidden_ && file.name.startsWith('.')) {
            continue;
        }
        if (mask.Matches(file.shown) && !excluded.ExcludesShown(file.shown) &&
            withinLimits(file.name)) {
            // The ending tells at once; the mode is read only for the rows shown.
            const int picture =
                HasProgramEnding(file.name) ? int(Picture::Program) : NameListModel::PictureUnknown;
            rows.push_back({file.name, file.shown, QByteArray(), picture, 0});
        }
    }
    model_->SetRows(std::move(rows));
}
