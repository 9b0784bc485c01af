#pragma once
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "ui/filesel/FolderNavigator.h"
#include "ui/forms/LongCommands.h"
#include "ui/forms/ResultsHost.h"
#include "ui/forms/SearchCommands.h"
#include "ui/forms/SearchStatusBar.h"
#include "ui/forms/SkippedPlaces.h"
#include "ui/preview/PreviewController.h"
#include "ui/results/GridCells.h"
#include "ui/settings/SettingsBinder.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QShortcut;
class QSlider;
class QSplitter;
class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FileSelectionColumn;
class FilterComboBox;
class ResultsGrid;
class ResultsActions;
class ResultsViewControls;
class ResultsModel;
class PreviewPanel;
class SearchOptionsBar;
class SearchOptionsMenu;
// The main window: search text, file selection, results table, search
// buttons and status bar. It creates the widgets and menus of its parts, lays
// them out and wires them together: the file-selection column
// (FileSelectionColumn); the search commands (SearchCommands), run one at a
// time (LongCommands) with the options of "Opciones" (SearchOptionsMenu) and
// ending in the status bar (SearchStatusBar); the results' actions, the
// preview (PreviewController), reaching folders (FolderNavigator) and the
// remembered settings (SettingsBinder). Each part reaches the window through
// its own narrow host interface, or through the widgets handed to it.
//
// On its first start it opens at about two thirds of the screen, centred; its
// design size, scaled by the desktop's font, is its smallest. Larger, the text
// box takes the extra width, the file-selection column keeps its share of the
// width (at least room for ordinary folder names) and the results table the
// rest, the two lists share the extra height, and the controls below them
// keep to the bottom edge. A splitter with a visible grip sets the width of
// the file-selection column beside the table.
class TForm1 : public QMainWindow,
               public ResultsHost,
               public SearchCommandsHost,
               public PreviewHost,
               public FolderHost,
               public SettingsHost {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Components, in the order the window declares them.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Programa1 = nullptr;
    QAction* Exportaresultados1 = nullptr;
    QAction* Lugaresnoledos1 = nullptr;
    QAction* Cierra1 = nullptr;
    QMenu* Opciones1 = nullptr;
    // What the search text is, and the search options (SearchOptionsMenu).
    QAction* Textoliteral1 = nullptr;
    QAction* Expresinregular1 = nullptr;
    QAction* Bytesenhexadecimal1 = nullptr;
    QAction* Incluyesubcarpetas1 = nullptr;
    QAction* Ignoramaysculas1 = nullptr;
    QAction* Palabrascompletas1 = nullptr;
    QAction* Todaslascodificaciones1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    DriveComboBox* DriveComboBox1 = nullptr;
    DirectoryListBox* DirectoryListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    FilterComboBox* FilterComboBox1 = nullptr;
    FileListBox* FileListBox1 = nullptr;
    QPushButton* Button2 = nullptr;
    // The file-selection column | the results; the results' own splitter
    // holds the table, with room for more below it.
    QSplitter* Splitter1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    ResultsGrid* StringGrid1 = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    SearchStatusBar* StatusBar1 = nullptr;
    QLabel* Label2 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Button3 = nullptr;
    QAction* Acercade1 = nullptr;

    // "Vista previa" (F3), off at start: the current match in its file, in a
    // panel under the results table. "Editor...": the command "Abre en el
    // editor" runs.
    QAction* Vistaprevia1 = nullptr;
    QAction* Editor1 = nullptr;
    PreviewPanel* PreviewPanel1 = nullptr;
    // Which files: "Opciones" > "Omite archivos binarios" and "Excluye..."
    // (names left out of the file list and of walks).
    QAction* Omitearchivosbinarios1 = nullptr;
    QAction* Buscadentro1 = nullptr;
    QAction* Omiteocultos1 = nullptr;
    QAction* Excluye1 = nullptr;
    // "Tamaño y fecha...": files by size and by the day they were last modified.
    QAction* Tamaoyfecha1 = nullptr;

    // Reaching a folder: "Programa" > "Abre una carpeta...", "Carpetas
    // recientes", and "Restablece la configuración".
    QAction* Abreunacarpeta1 = nullptr;
    QAction* Vaaunaruta1 = nullptr;  // Ctrl+L
    QMenu* Carpetasrecientes1 = nullptr;
    QAction* Restablecelaconfiguracin1 = nullptr;

    // Files with at least one match since "Limpia" last cleared the table.
    std::int32_t FilesFound() const { return SearchCommands1->FilesFound(); }
    // Threads that scan files during a search; 0: one per core.
    int SearchThreads = 0;

    // The results grid's context menu, copy and export.
    ResultsActions* Actions() const { return ResultsActions1; }
    // The filter box, the header's sort, and the order they ask for.
    ResultsViewControls* ResultsView() const { return ResultsView1; }
    // The search commands' session: what the last one searched for and found.
    const SearchSession& Session() const { return SearchCommands1->Session(); }
    // How the last search ended, in the status bar's second panel.
    QString SummaryText() const { return StatusBar1->Summary(); }
    // The places the last search command could not read.
    const std::vector<SkippedPlace>& UnreadPlaces() const { return Session().UnreadPlaces(); }
    // "Lugares no leídos...": lists them, with their reasons.
    void ShowUnreadPlaces();

    // The window's parts: the search options, the preview and the editor,
    // reaching folders, and what the window remembers between runs.
    SearchOptionsMenu* OptionsMenu() const { return SearchOptionsMenu1; }
    SearchOptionsBar* OptionsBar() const { return SearchOptionsBar1; }
    PreviewController* Preview() const { return PreviewController1; }
    FolderNavigator* Folders() const { return FolderNavigator1; }
    SettingsBinder* Settings() const { return SettingsBinder1; }

    // ResultsHost
    ResultsModel* Results() const override { return Model; }
    ResultsGrid* Grid() const override { return StringGrid1; }
    QWidget* Window() override { return this; }
    QAction* ExportItem() const override { return Exportaresultados1; }
    QString StatusText() const override { return StatusBar1->Status(); }
    void SetStatus(const QString& text) override { StatusBar1->SetStatus(text); }
    // True during a search and during an export.
    bool Searching() const override { return LongCommands1.Running(); }

    // SearchHost
    void CountFileFound() override { SearchCommands1->CountFileFound(); }
    void ShowProgress(qint64 matches, qint64 files) override {
        StatusBar1->ShowProgress(matches, files);
    }

    // Hands a file or a folder to the program the desktop associates with it;
    // calls failed, at once or later from the event loop, when that did not
    // work. Tests replace it; the default is the window's DesktopOpener.
    Opener OpenWithAssociatedProgram;
    // Why the desktop's opener failed last; empty when it does not say. A failed
    // open tells it on the status line.
    std::function<QString()> WhyOpenFailed;
    const Opener& AssociatedProgramOpener() const override { return OpenWithAssociatedProgram; }
    void OpenOnDesktop(const QByteArray& path, const QString& opening, const Opener& open) override;
    void OpenFile(const QByteArray& path) override;
    // As LongCommands::Run.
    void RunLongCommand(const std::function<void()>& command) override {
        LongCommands1.Run(command);
    }

    // The results table above, the preview below it.
    QSplitter* PreviewSplitter() const { return Splitter2; }
    // As PreviewController::OpenInEditor.
    void OpenInEditor(qint64 gridRow) override;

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
    // Enter in the text box: "Busca aquí", unless a search runs.
    void Edit1Enter();
    // Escape anywhere in the window while a search runs: "Detiene".
    void StopKeyPressed();
    // F5 while idle: both lists read their directory again; the selected file
    // stays selected where it still exists. A folder gone shows the nearest
    // one above it.
    void RereadLists();
    // A folder the lists could not show, on the status line.
    void FolderNotShown(const QByteArray& folder, const QString& why);
    // F10: the menu bar's first menu opens, for the keyboard.
    void MenuKeyPressed();

    // Unit1Files.cpp: which files are listed and searched.
    void Excluye1Click();
    // The names left out, as typed (Exclusions.h); empty at start.
    QString Exclusions() const override;
    void SetExclusions(const QString& exclusions) override;
    // Asks for the exclusions, given the current ones; nothing on Cancel.
    // Tests replace it; the default is a small dialog.
    std::function<std::optional<QString>(const QString& current)> AskExclusions;
    // "Tamaño y fecha..." and the options bar's button: asks for new limits.
    void Tamaoyfecha1Click();
    // The size and date limits of the files listed and searched; none at start.
    SizeDateLimits Limits() const override;
    // Shows them in the file list, the options bar and the menu item's tooltip;
    // throws like FileListBox::SetLimits.
    void SetLimits(const SizeDateLimits& limits) override;
    // Asks for the limits, given the current ones; nothing on Cancel. The default
    // is SizeDateDialog, which the tests drive.
    std::function<std::optional<SizeDateLimits>(const SizeDateLimits& current)> AskSizeDate;

    // Asks whether to go on after an unexpected error; Cancel ends the program.
    void ConfirmContinue();

    // The options the menus set, as a search takes them.
    engine::PatternOptions SearchOptions() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Keeps Ctrl+E for the export in the text box.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateComponents();
    void CreateMenu();
    // Unit1Layout.cpp: the layouts that hold the components at their design
    // places and sizes.
    void LayOutComponents();
    // Where the window and its splitter stand at start.
    void ShowDesignGeometry() override;
    QWidget* TextRow();
    QWidget* ResultsPane();
    void CreateShortcuts();
    void SetHintsAndTabOrder();
    void SetAccessibleNames();
    void ConnectHandlers();
    void SetCaption(QLabel* label, const QString& caption);
    // Unit1Files.cpp: its menu items and connections.
    void CreateFileOptions();
    // SetLimits, an unreadable folder reported as the lists report it.
    void ShowLimitsOrReport(const SizeDateLimits& limits);
    // Unit1Parts.cpp: the widgets and menu items of the preview, of reaching
    // folders and of the settings, and the parts that drive them and the
    // search commands.
    void CreatePreview();
    void CreateFolderCommands();
    void CreateSettingsBinder();
    void CreateSearchCommands();
    void CreateResultsView();
    // Idle (true) or running a long command (false).
    void SetInputsEnabled(bool enabled);

    ResultsModel* Model = nullptr;
    // Holds the volume box, both lists and the two search buttons above.
    FileSelectionColumn* FileSelectionColumn1 = nullptr;
    ResultsActions* ResultsActions1 = nullptr;
    ResultsViewControls* ResultsView1 = nullptr;
    SearchOptionsMenu* SearchOptionsMenu1 = nullptr;
    SearchOptionsBar* SearchOptionsBar1 = nullptr;
    QShortcut* StopShortcut = nullptr;
    QShortcut* RereadShortcut = nullptr;
    QShortcut* MenuShortcut = nullptr;
    LongCommands LongCommands1{*this, [this](bool enabled) { SetInputsEnabled(enabled); }};

    PreviewController* PreviewController1 = nullptr;
    FolderNavigator* FolderNavigator1 = nullptr;
    SettingsBinder* SettingsBinder1 = nullptr;
    SearchCommands* SearchCommands1 = nullptr;
};

// The one main window, alive from start-up to exit.
extern TForm1* Form1;
