#include "ui/filesel/FilterComboBox.h"

#include <QSignalBlocker>
#include <QStringList>

#include "ui/common/UnexpectedError.h"
#include "ui/filesel/FileListBox.h"

namespace {

QString AllFiles() {
    return QStringLiteral("*.*");
}

}  // namespace

FilterComboBox::FilterComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    SetFilter(QStringLiteral("Todos|*.*"));
    connect(this, &QComboBox::currentIndexChanged, this, &FilterComboBox::EntryChosen);
}

// The linked list takes the first entry's masks before the box changes, so that a list
// that cannot reread its directory leaves both as they were.
void FilterComboBox::SetFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    if (fileList_ != nullptr) {
        fileList_->SetMask(parts.size() >= 2 ? parts[1] : AllFiles());
    }
    filter_ = filter;
    const QSignalBlocker blocker(this);
    clear();
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        addItem(parts[i], parts[i + 1]);
    }
    setCurrentIndex(count() > 0 ? 0 : -1);
    appliedIndex_ = currentIndex();
}

QString FilterComboBox::Filter() const {
    return filter_;
}

void FilterComboBox::SetFileList(FileListBox* list) {
    fileList_ = list;
    ApplyEntry(currentIndex());
}

QString FilterComboBox::Mask() const {
    return currentIndex() >= 0 ? currentData().toString() : AllFiles();
}

void FilterComboBox::EntryChosen(int index) {
    ReportingFailures([&] { ApplyEntry(index); });
}

// A list that cannot reread its directory throws; the box then goes back to the entry
// the list still shows, so the two never disagree.
void FilterComboBox::ApplyEntry(int index) {
    if (fileList_ != nullptr) {
        try {
            fileList_->SetMask(Mask());
        } catch (...) {
            const QSignalBlocker blocker(this);
            setCurrentIndex(appliedIndex_ < count() ? appliedIndex_ : -1);
            throw;
        }
    }
    appliedIndex_ = index;
}
