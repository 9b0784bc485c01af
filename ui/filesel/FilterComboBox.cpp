#include "ui/filesel/FilterComboBox.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/common/UnexpectedError.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FileMask.h"

namespace {

QString AllFiles() {
    return QStringLiteral("*.*");
}

// Moves `list` to the front of `kept` (equal ignoring letter case counts as the same),
// keeping at most `max`.
void PutFirst(QStringList& kept, const QString& list, int max) {
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        if (kept[i].compare(list, Qt::CaseInsensitive) == 0) {
            kept.removeAt(i);
        }
    }
    kept.prepend(list);
    while (kept.size() > max) {
        kept.removeLast();
    }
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
    names_.clear();
    masks_.clear();
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        names_.append(parts[i]);
        masks_.append(parts[i + 1]);
    }
    FillItems(names_.isEmpty() ? -1 : 0);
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

void FilterComboBox::AllowTypedMasks() {
    if (isEditable()) {
        return;
    }
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Completing a list of masks from the kept ones would apply masks nobody typed.
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::editingFinished, this,
            [this] { ReportingFailures([this] { TypingFinished(); }); });
}

void FilterComboBox::SetTypedMasks(const QStringList& lists) {
    const QString current = currentIndex() >= NamedCount() ? currentData().toString() : QString();
    QStringList kept;
    for (qsizetype i = lists.size() - 1; i >= 0; --i) {
        const QString normalized = NormalizedMasks(lists[i]);
        if (!normalized.isEmpty()) {
            PutFirst(kept, normalized, MaxTypedMasks);
        }
    }
    if (!current.isEmpty()) {
        PutFirst(kept, current, MaxTypedMasks);
    }
    typed_ = kept;
    FillItems(current.isEmpty() ? currentIndex() : NamedCount());
}

void FilterComboBox::ApplyText(const QString& text) {
    const int named = int(names_.indexOf(text.trimmed()));
    if (named >= 0) {
        if (named != currentIndex()) {
            {
                const QSignalBlocker blocker(this);
                setCurrentIndex(named);
            }
            ApplyEntry(named);
        }
        return;
    }
    const QString masks = NormalizedMasks(text);
    if (masks.isEmpty()) {
        FillItems(currentIndex());  // the box shows what applies
        return;
    }
    if (currentIndex() >= NamedCount() && currentData().toString() == masks) {
        FillItems(currentIndex());
        return;
    }
    // What the list shows until the new masks apply: a typed list may move down the
    // drop-down, or drop out of it.
    const int appliedBefore = appliedIndex_;
    const QString appliedMasks =
        appliedBefore >= NamedCount() ? itemData(appliedBefore).toString() : QString();
    PutFirst(typed_, masks, MaxTypedMasks);
    FillItems(NamedCount());
    if (appliedBefore < NamedCount()) {
        appliedIndex_ = appliedBefore;
    } else {
        const qsizetype kept = typed_.indexOf(appliedMasks);
        appliedIndex_ = kept >= 0 ? NamedCount() + int(kept) : -1;
    }
    ApplyEntry(NamedCount());
}

void FilterComboBox::EntryChosen(int index) {
    ReportingFailures([&] {
        try {
            ApplyEntry(index);
        } catch (const UnreadableDirectory& failure) {
            fileList_->ReportUnreadable(failure);
        }
    });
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
    emit MasksApplied();
}

void FilterComboBox::TypingFinished() {
    const QString text = lineEdit()->text();
    if (currentIndex() >= 0 && text == itemText(currentIndex())) {
        return;  // nothing typed since the entry was chosen
    }
    try {
        ApplyText(text);
    } catch (const UnreadableDirectory& failure) {
        fileList_->ReportUnreadable(failure);
    }
}

void FilterComboBox::FillItems(int current) {
    const QSignalBlocker blocker(this);
    clear();
    for (qsizetype i = 0; i < names_.size(); ++i) {
        addItem(names_[i], masks_[i]);
        setItemData(int(i), masks_[i], Qt::ToolTipRole);
    }
    for (const QString& masks : typed_) {
        addItem(masks, masks);
        setItemData(count() - 1, masks, Qt::ToolTipRole);
    }
    setCurrentIndex(current < count() ? current : -1);
    appliedIndex_ = currentIndex();
}
