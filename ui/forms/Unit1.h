#pragma once
#include <QMainWindow>
#include <cstdint>
#include <functional>

#include "search/SearchWindow.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSlider;
class QStatusBar;
class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FilterComboBox;
class ResultsGrid;
class ResultsModel;
namespace walk {
class Directory;
}

// The main window: search text, file selection, results table, search
// buttons and status bar. It is also what the file search writes into.
class TForm1 : public QMainWindow, public search::SearchWindow {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Components, in the order the window declares them.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Programa1 = nullptr;
    QAction* Cierra1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    DriveComboBox* DriveComboBox1 = nullptr;
    DirectoryListBox* DirectoryListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    FilterComboBox* FilterComboBox1 = nullptr;
    FileListBox* FileListBox1 = nullptr;
    QPushButton* Button2 = nullptr;
    ResultsGrid* StringGrid1 = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* Label2 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Button3 = nullptr;
    QAction* Acercade1 = nullptr;

    // Files with at least one match since the count was last reset.
    std::int32_t FilesFound = 0;

    ResultsModel* Results() const { return Model; }
    QString StatusText() const;
    bool Searching() const { return SearchRunning; }

    // Hands a file to the program the desktop associates with it. Tests
    // replace it; the default asks the desktop to open the file.
    std::function<void(const QByteArray& path)> OpenWithAssociatedProgram;

    // Event handlers.
    void Cierra1Click();
    void FormCreate();
    void Button2Click();
    bool StringGrid1SelectCell(int col, qint64 row) const;
    void Button1Click();
    void Edit1Change();
    void TrackBar1Change();
    void Button3Click();
    void FileListBox1DblClick();
    void Acercade1Click();

    void ClearTable();
    void EnableControls();
    void DisableControls();
    // Asks whether to go on after an unexpected error; Cancel ends the program.
    void ConfirmContinue();

    // search::SearchWindow
    std::string SearchText() const override;
    int QuoteRadius() const override;
    void SetStatusText(const std::string& text) override;
    void OpenFileBlock(const std::string& path, std::int64_t size) override;
    void AddMatch(std::int64_t position, std::string_view quote) override;
    void CountFileFound() override;
    void ProcessMessages() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Searches one file of a search command.
    virtual void SearchOneFile(const std::string& path);

  private:
    void CreateComponents();
    void CreateMenu();
    void PlaceComponents();
    void SetHintsAndTabOrder();
    void ConnectHandlers();
    void ShowStartDirectory();
    void SetStatus(const QString& text);
    void SetCaption(QLabel* label, const QString& caption);
    // Runs one search command between the searching and idle states.
    void RunSearchCommand(const std::function<void()>& searchFiles);
    void ShowFinalStatus();
    void SetInputsEnabled(bool enabled);

    ResultsModel* Model = nullptr;
    QLabel* StatusPanel = nullptr;
    bool SearchRunning = false;
    bool CloseAfterSearch = false;
    // While "Busca aquí" runs: the listed directory, open, and the name of
    // the file SearchOneFile is given, which it then opens relative to it.
    const walk::Directory* ListedDirectory = nullptr;
    std::string ListedName;
};

// The one main window, alive from start-up to exit.
extern TForm1* Form1;
