/*
 * Offers the entries of a "label|mask|label|mask" string and passes the chosen mask to an attached
 * file list. Choosing an entry, replacing the filter and attaching a list all end in the same
 * step, which applies the current mask and remembers its index for a rollback.
 */
#include "ui/FilterComboBox.h"

#include <QSignalBlocker>
#include <QStringList>

#include "ui/FileListBox.h"

FilterComboBox::FilterComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    SetFilter(QStringLiteral("Todos|*.*"));
    connect(this, &QComboBox::currentIndexChanged, this, &FilterComboBox::ApplyEntry);
}

void FilterComboBox::SetFilter(const QString& filter) {
    filter_ = filter;
    const QStringList parts = filter.split(u'|');
    {
        // Refilling changes the current index several times; with signals blocked, the list
        // rereads once, afterwards. A last part without a partner is dropped: "A|*.a|B" gives one
        // entry.
        const QSignalBlocker blocker(this);
        clear();
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            addItem(parts[i], parts[i + 1]);
        }
        setCurrentIndex(count() > 0 ? 0 : -1);
    }
    ApplyEntry(currentIndex());
}

QString FilterComboBox::Filter() const {
    return filter_;
}

void FilterComboBox::SetFileList(FileListBox* list) {
    fileList_ = list;
    ApplyEntry(currentIndex());
}

QString FilterComboBox::Mask() const {
    return currentIndex() >= 0 ? currentData().toString() : QStringLiteral("*.*");
}

// A list that cannot reread its directory throws; the box then goes back to the entry
// the list still shows, so the two never disagree.
void FilterComboBox::ApplyEntry(int index) {
    if (fileList_ != nullptr) {
        try {
            fileList_->SetMask(Mask());
        } catch (...) {
            // Without the blocker, going back would signal a change and call SetMask again from
            // inside the handler.
            const QSignalBlocker blocker(this);
            setCurrentIndex(appliedIndex_ < count() ? appliedIndex_ : -1);
            throw;
        }
    }
    appliedIndex_ = index;
}
