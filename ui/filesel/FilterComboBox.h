#pragma once
#include <QComboBox>
#include <QPointer>
#include <QString>

class FileListBox;

// Named masks from a filter text "name|masks|name|masks|..."; the chosen entry's masks
// become the file list's mask. When the list cannot reread its directory for the chosen
// entry, the box goes back to the entry the list still shows and the failure is reported
// through ReportUnexpectedError.
class FilterComboBox final : public QComboBox {
    Q_OBJECT
  public:
    explicit FilterComboBox(QWidget* parent = nullptr);

    // Replaces the entries and selects the first. A name without masks is dropped.
    void SetFilter(const QString& filter);
    QString Filter() const;
    // Links the file list and hands it the current mask.
    void SetFileList(FileListBox* list);
    QString Mask() const;  // the current entry's masks; "*.*" when there is no entry

  private:
    void EntryChosen(int index);
    // Throws like FileListBox::SetMask, leaving the box on the entry the list shows.
    void ApplyEntry(int index);

    QString filter_;
    QPointer<FileListBox> fileList_;
    int appliedIndex_ = -1;
};
