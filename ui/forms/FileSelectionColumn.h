#pragma once
// The file-selection column beside the results: the volume box, the directory
// list, "Busca aquí", the filter box, the file list and "Revisa este", from
// top to bottom at their design sizes; the two lists share the column's
// height. The volume box follows the directory list, the directory list fills
// the file list, and the filter box's masks, typed ones too, choose the files
// it lists; the box's hint says which masks its entry stands for. It opens at
// the folder the program was started in.

#include <QWidget>

class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FilterComboBox;
class QPushButton;

class FileSelectionColumn final : public QWidget {
    Q_OBJECT
  public:
    // Its design width, which is also its smallest.
    static constexpr int DesignWidth = 145;

    explicit FileSelectionColumn(QWidget* parent);

    DriveComboBox* const Volumes;
    DirectoryListBox* const Directories;
    QPushButton* const SearchListedButton;  // "Busca aquí"
    FilterComboBox* const Filter;
    FileListBox* const Files;
    QPushButton* const SearchSelectedButton;  // "Revisa este"

  private:
    void LayOut();
    void SetHintsAndNames();
    void ConnectLists();
    void ShowFilterMasksAsHint();
};
