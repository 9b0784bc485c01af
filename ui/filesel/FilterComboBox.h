#pragma once
#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QStringList>

class FileListBox;

// Named masks from a filter text "name|masks|name|masks|..."; the chosen entry's masks
// become the file list's mask. When the list cannot reread its directory for the chosen
// entry, the box goes back to the entry the list still shows and the list reports the
// directory unreadable (FileListBox::ReportUnreadable). Each entry shows its masks as its tooltip.
//
// With typed masks allowed, the box is editable too. A typed text is applied when its
// editing finishes (Enter, or the focus leaving the box): an entry's name chooses that
// entry; any other text is a list of masks (NormalizedMasks) that applies as an entry's
// masks do, and that the drop-down then keeps below the named entries, newest first.
class FilterComboBox final : public QComboBox {
    Q_OBJECT
  public:
    // Typed lists the drop-down keeps.
    static constexpr int MaxTypedMasks = 10;

    explicit FilterComboBox(QWidget* parent = nullptr);

    // Replaces the named entries and selects the first. A name without masks is dropped.
    // Typed lists stay below them.
    void SetFilter(const QString& filter);
    QString Filter() const;
    // Links the file list and hands it the current mask.
    void SetFileList(FileListBox* list);
    QString Mask() const;  // the current entry's masks; "*.*" when there is no entry

    // Makes the box editable for typed lists of masks. Off until called.
    void AllowTypedMasks();
    bool TypedMasksAllowed() const { return isEditable(); }
    // The typed lists the drop-down keeps, newest first.
    QStringList TypedMasks() const { return typed_; }
    // Puts these lists in the drop-down (normalized, without repeats, at most
    // MaxTypedMasks), keeping the current choice; a typed list that is current stays.
    void SetTypedMasks(const QStringList& lists);
    // Applies a text as if it were typed and its editing finished: an entry's name
    // chooses it, other text applies as masks; text without a mask changes nothing.
    // Throws like FileListBox::SetMask, leaving the box on what the list shows.
    void ApplyText(const QString& text);

  signals:
    // The file list took the masks Mask() now gives.
    void MasksApplied();

  private:
    void EntryChosen(int index);
    // Throws like FileListBox::SetMask, leaving the box on the entry the list shows.
    void ApplyEntry(int index);
    void TypingFinished();
    // Rebuilds the items: the named entries, then the typed lists. Signals blocked.
    void FillItems(int current);
    int NamedCount() const { return int(names_.size()); }

    QString filter_;
    QStringList names_;
    QStringList masks_;
    QStringList typed_;
    QPointer<FileListBox> fileList_;
    int appliedIndex_ = -1;
};
