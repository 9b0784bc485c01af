// The window's parts beside the search: the preview and the editor, reaching
// folders, and what the window remembers between runs. The window creates their
// menu items and widgets, places them, and hands them to the part that drives
// them.
#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QSplitter>

#include "ui/common/DesignScale.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/ResultsViewControls.h"
#include "ui/forms/SearchOptionsMenu.h"
#include "ui/forms/Unit1.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/results/ResultsGrid.h"

// "Opciones": how a match is looked at, below the options of which files.
void TForm1::CreatePreview() {
    // Splitter2 must already exist with the results table as its first pane; LayOutComponents
    // builds it, so it has to run before this.
    Opciones1->addSeparator();
    Vistaprevia1 = Opciones1->addAction("&Vista previa");
    Vistaprevia1->setObjectName("Vistaprevia1");
    Vistaprevia1->setCheckable(true);
    Vistaprevia1->setChecked(false);
    Vistaprevia1->setShortcut(QKeySequence(Qt::Key_F3));
    Editor1 = Opciones1->addAction("E&ditor...");
    Editor1->setObjectName("Editor1");

    PreviewPanel1 = new PreviewPanel(nullptr, Splitter2);
    PreviewPanel1->setObjectName("PreviewPanel1");
    PreviewPanel1->setMinimumHeight(DesignPx(PreviewController::SharedMinimumHeight));
    Splitter2->addWidget(PreviewPanel1);
    // A larger window gives both more room, the table the larger share.
    Splitter2->setStretchFactor(0, 3);
    // Index 1 is the panel because it was added after the table. Qt weighs these factors with the
    // panes' sizes, so they do not fix a 3:2 split.
    Splitter2->setStretchFactor(1, 2);
    // Agrees with the unchecked menu item; a hidden pane takes no room in the splitter.
    PreviewPanel1->hide();

    // Created last because it receives the panel and both menu items as pointers, taken at this
    // moment. The window owns it as its parent.
    PreviewController1 = new PreviewController(*this,
                                               {.results = Model,
                                                .grid = StringGrid1,
                                                .splitter = Splitter2,
                                                .panel = PreviewPanel1,
                                                .previewItem = Vistaprevia1,
                                                .editorItem = Editor1},
                                               this);
}

void TForm1::OpenInEditor(qint64 gridRow) {
    // Needs the controller, so it may be called only after CreatePreview.
    PreviewController1->OpenInEditor(gridRow);
}

// "Programa": reaching a folder comes first.
void TForm1::CreateFolderCommands() {
    Abreunacarpeta1 = new QAction("&Abre una carpeta...", Programa1);
    Abreunacarpeta1->setObjectName("Abreunacarpeta1");
    Abreunacarpeta1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Vaaunaruta1 = new QAction("&Va a una ruta...", Programa1);
    Vaaunaruta1->setObjectName("Vaaunaruta1");
    Vaaunaruta1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    Carpetasrecientes1 = new QMenu("Carpetas &recientes", Programa1);
    Carpetasrecientes1->setObjectName("Carpetasrecientes1");
    // The item that was at the top, or null in an empty menu, where Qt appends. All the insertions
    // go before it, so they appear in the order they are made.
    QAction* first = Programa1->actions().value(0);
    Programa1->insertActions(first, {Abreunacarpeta1, Vaaunaruta1});
    Programa1->insertMenu(first, Carpetasrecientes1);
    Programa1->insertSeparator(first);

    // The items are finished and placed before they are handed over. FolderNavigator1 is later
    // passed to the settings and to the search commands, so both must be created after this.
    FolderNavigator1 = new FolderNavigator(*this,
                                           {.window = this,
                                            .directories = DirectoryListBox1,
                                            .files = FileListBox1,
                                            .openFolderItem = Abreunacarpeta1,
                                            .goToPathItem = Vaaunaruta1,
                                            .recentFoldersMenu = Carpetasrecientes1},
                                           AppSettings::MaxRecentFolders, this);
}

// "Restablece la configuración" comes just before "Cierra".
void TForm1::CreateSettingsBinder() {
    Restablecelaconfiguracin1 = new QAction("Restablece la confi&guración", Programa1);
    Restablecelaconfiguracin1->setObjectName("Restablecelaconfiguracin1");
    // Both insertions go before Cierra1, so the separator, inserted second, lands between the two
    // items. Cierra1 must exist already: with a null action Qt would append them at the end.
    Programa1->insertAction(Cierra1, Restablecelaconfiguracin1);
    Programa1->insertSeparator(Cierra1);

    // The pointers are copied here, so a part created later would not reach the binder. The
    // splitters come from LayOutComponents, PreviewController1 and Vistaprevia1 from
    // CreatePreview, and FolderNavigator1 from CreateFolderCommands; all three must have run.
    const SettingsControls controls{
        .window = this,
        .mainSplitter = Splitter1,
        .resultsSplitter = Splitter2,
        .grid = StringGrid1,
        .options = SearchOptionsMenu1->OptionItems(),
        .kinds = SearchOptionsMenu1->KindItems(),
        .radius = TrackBar1,
        .radiusCaption = Label3,
        .clearsTable = CheckBox1,
        .filter = FilterComboBox1,
        .files = FileListBox1,
        .searchText = Edit1,
        .resetItem = Restablecelaconfiguracin1,
        .folders = FolderNavigator1,
        .preview = PreviewController1,
        .previewItem = Vistaprevia1,
    };
    SettingsBinder1 = new SettingsBinder(*this, controls, this);
}

void TForm1::CreateSearchCommands() {
    // Comes after CreateSettingsBinder and CreateFolderCommands, whose objects it takes by
    // pointer.
    SearchCommands1 = new SearchCommands(*this,
                                         {.searchText = Edit1,
                                          .options = SearchOptionsMenu1,
                                          .radius = TrackBar1,
                                          .files = FileListBox1,
                                          .clearsTable = CheckBox1,
                                          .grid = StringGrid1,
                                          .statusBar = StatusBar1,
                                          .settings = SettingsBinder1,
                                          .folders = FolderNavigator1},
                                         this);
}

// Must run before LayOutComponents, which places the row of ResultsView1 above the table. That
// gives the order for the whole window: this, the layout, the preview and folder commands, the
// settings binder, then the search commands.
void TForm1::CreateResultsView() {
    ResultsView1 = new ResultsViewControls(
        {.window = this, .results = Model, .grid = StringGrid1, .statusBar = StatusBar1}, this);
}
