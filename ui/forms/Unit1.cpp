// The main window: its components, menu, hints, keys and connections, and what
// it does as it opens and closes. The layouts are in Unit1Layout.cpp.
#include "ui/forms/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <limits>
#include <utility>

#include "ui/common/AltKeyMenuStyle.h"
#include "ui/common/DesignLayout.h"
#include "ui/common/FadedWhenDisabled.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/DesktopOpener.h"
#include "ui/forms/FileSelectionColumn.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/ResultsViewControls.h"
#include "ui/forms/SearchOptionsBar.h"
#include "ui/forms/SearchOptionsMenu.h"
#include "ui/forms/SearchText.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/Unit2.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    auto* opener = new DesktopOpener(DesktopOpener::DefaultLauncher(), this);
    OpenWithAssociatedProgram = [opener](const QByteArray& path, std::function<void()> failed) {
        opener->Open(path, std::move(failed));
    };
    WhyOpenFailed = [opener] { return opener->LastFailure(); };
    setObjectName("Form1");
    setWindowTitle("Tivoza");
    CreateComponents();
    StatusBar1 = new SearchStatusBar(this);
    setStatusBar(StatusBar1);
    CreateMenu();
    CreateResultsView();
    LayOutComponents();
    SetHintsAndTabOrder();
    SetAccessibleNames();
    CreateShortcuts();
    ConnectHandlers();
    // "Opciones": which files, then how a match is looked at.
    CreateFileOptions();
    CreatePreview();
    ResultsActions1 = new ResultsActions(*this, this);
    CreateFolderCommands();
    CreateSettingsBinder();
    CreateSearchCommands();
    FormCreate();
}

TForm1::~TForm1() {
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance())) {
        application->OnException = nullptr;
    }
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

void TForm1::CreateComponents() {
    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    setCentralWidget(client);

    Bevel1 = new QFrame(client);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Edit1 = new QLineEdit(client);
    Edit1->setMaxLength(std::numeric_limits<int>::max());  // Qt's default cuts at 32,767
    FileSelectionColumn1 = new FileSelectionColumn(client);
    DriveComboBox1 = FileSelectionColumn1->Volumes;
    DirectoryListBox1 = FileSelectionColumn1->Directories;
    Button1 = FileSelectionColumn1->SearchListedButton;
    FilterComboBox1 = FileSelectionColumn1->Filter;
    FileListBox1 = FileSelectionColumn1->Files;
    Button2 = FileSelectionColumn1->SearchSelectedButton;
    Model = new ResultsModel(this);
    StringGrid1 = new ResultsGrid(client);
    StringGrid1->setModel(Model);
    Label1 = new QLabel(client);
    CheckBox1 = new QCheckBox("&Limpia", client);
    CheckBox1->setChecked(true);
    Label2 = new QLabel(client);
    TrackBar1 = new QSlider(Qt::Horizontal, client);
    TrackBar1->setRange(10, 50);
    TrackBar1->setValue(10);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(2);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    FadeWhenDisabled(TrackBar1);
    Label3 = new QLabel(client);
    Button3 = BoldButton("D&etiene", client);
    Button3->setEnabled(false);

    for (QLabel* label : {Label1, Label2, Label3}) {
        label->setTextFormat(Qt::PlainText);
    }
    SetCaption(Label1, "&Texto:");
    SetCaption(Label2, QString());
    SetCaption(Label3, RadiusCaption(10));

    const std::pair<QWidget*, const char*> names[] = {
        {Bevel1, "Bevel1"},       {Edit1, "Edit1"},         {StringGrid1, "StringGrid1"},
        {Label1, "Label1"},       {CheckBox1, "CheckBox1"}, {Label2, "Label2"},
        {TrackBar1, "TrackBar1"}, {Label3, "Label3"},       {Button3, "Button3"},
    };
    for (const auto& [widget, name] : names) {
        widget->setObjectName(name);
    }
}

void TForm1::CreateMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    UseAltKeyForMenus(MainMenu1);
    Programa1 = MainMenu1->addMenu("&Programa");
    Programa1->setObjectName("Programa1");
    Exportaresultados1 = Programa1->addAction("&Exporta resultados...");
    Exportaresultados1->setObjectName("Exportaresultados1");
    Exportaresultados1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    Lugaresnoledos1 = Programa1->addAction("&Lugares no leídos...");
    Lugaresnoledos1->setObjectName("Lugaresnoledos1");
    Lugaresnoledos1->setEnabled(false);
    Programa1->addSeparator();
    Cierra1 = Programa1->addAction("&Cierra");
    Cierra1->setObjectName("Cierra1");
    Cierra1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    Opciones1 = MainMenu1->addMenu("&Opciones");
    Opciones1->setObjectName("Opciones1");
    SearchOptionsMenu1 = new SearchOptionsMenu(Opciones1);
    Textoliteral1 = SearchOptionsMenu1->KindItem(engine::PatternKind::Literal);
    Expresinregular1 = SearchOptionsMenu1->KindItem(engine::PatternKind::Regex);
    Bytesenhexadecimal1 = SearchOptionsMenu1->KindItem(engine::PatternKind::Bytes);
    Incluyesubcarpetas1 = SearchOptionsMenu1->OptionItem(SearchOption::Subfolders);
    Ignoramaysculas1 = SearchOptionsMenu1->OptionItem(SearchOption::IgnoreCase);
    Palabrascompletas1 = SearchOptionsMenu1->OptionItem(SearchOption::WholeWords);
    Todaslascodificaciones1 = SearchOptionsMenu1->OptionItem(SearchOption::AllEncodings);
    Omitearchivosbinarios1 = SearchOptionsMenu1->OptionItem(SearchOption::SkipBinary);
    Buscadentro1 = SearchOptionsMenu1->OptionItem(SearchOption::Inside);
    Omiteocultos1 = SearchOptionsMenu1->OptionItem(SearchOption::SkipHidden);
    Acercade1 = MainMenu1->addAction("&Acerca de...");
    Acercade1->setObjectName("Acercade1");
    setMenuBar(MainMenu1);
    // Above the text box, outside the client area and its design places.
    SearchOptionsBar1 = new SearchOptionsBar(*SearchOptionsMenu1, this);
    addToolBar(Qt::TopToolBarArea, SearchOptionsBar1);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::ShortcutOverride) {
        // The text box would take Ctrl+E for the end of the line, as some
        // desktops' key bindings have it; here it exports.
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->keyCombination() == Exportaresultados1->shortcut()[0]) {
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::SetHintsAndTabOrder() {
    Edit1->setToolTip(SearchTextHint(SearchOptionsMenu1->Kind()));
    CheckBox1->setToolTip("Borra la tabla antes de cada búsqueda");
    TrackBar1->setToolTip("Controla los caracteres que serán citados");
    Button3->setToolTip("Termina la búsqueda ahora");

    const QWidget* order[] = {
        Edit1,           DriveComboBox1, DirectoryListBox1, Button1,
        FilterComboBox1, FileListBox1,   Button2,           ResultsView1->FilterBox(),
        StringGrid1,     CheckBox1,      TrackBar1,         Button3};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
    }
    // Labels, the bevel, the splitters and the status bar take no focus.
    Edit1->setFocus();
}

// What screen readers call each control. "Texto:" names the text box as its
// buddy; captions name the buttons and the check box.
void TForm1::SetAccessibleNames() {
    Label1->setBuddy(Edit1);
    Label3->setBuddy(TrackBar1);
    StringGrid1->setAccessibleName("Resultados");
    TrackBar1->setAccessibleName("Radio de citas");
}

void TForm1::CreateShortcuts() {
    // Only one of the two is live at a time: Escape while a search runs, F5
    // while none does.
    StopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    StopShortcut->setEnabled(false);
    RereadShortcut = new QShortcut(QKeySequence(Qt::Key_F5), this);
    MenuShortcut = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // Ctrl+F and F6 go to the text box, its text selected for typing over.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F6)}) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] {
            Edit1->setFocus(Qt::ShortcutFocusReason);
            Edit1->selectAll();
        });
    }
    Edit1->installEventFilter(this);
}

void TForm1::ConnectHandlers() {
    ConnectReporting(Cierra1, &QAction::triggered, this, &TForm1::Cierra1Click);
    ConnectReporting(Lugaresnoledos1, &QAction::triggered, this, &TForm1::ShowUnreadPlaces);
    ConnectReporting(Acercade1, &QAction::triggered, this, &TForm1::Acercade1Click);
    ConnectReporting(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    ConnectReporting(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    ConnectReporting(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    ConnectReporting(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    ConnectReporting(Edit1, &QLineEdit::returnPressed, this, &TForm1::Edit1Enter);
    // Every user action on the slider, even one that leaves the position where
    // it was; setValue() from code emits neither signal.
    ConnectReporting(TrackBar1, &QSlider::actionTriggered, this, &TForm1::TrackBar1Change);
    ConnectReporting(TrackBar1, &QSlider::sliderReleased, this, &TForm1::TrackBar1Change);
    ConnectReporting(FileListBox1, &FileListBox::FileActivated, this,
                     &TForm1::FileListBox1DblClick);
    ConnectReporting(StopShortcut, &QShortcut::activated, this, &TForm1::StopKeyPressed);
    ConnectReporting(RereadShortcut, &QShortcut::activated, this, &TForm1::RereadLists);
    connect(DirectoryListBox1, &DirectoryListBox::NotShown, this, &TForm1::FolderNotShown);
    // The text box's hint names the kind of pattern.
    connect(SearchOptionsMenu1, &SearchOptionsMenu::KindChanged, Edit1,
            [this](engine::PatternKind kind) { Edit1->setToolTip(SearchTextHint(kind)); });
    connect(StatusBar1, &SearchStatusBar::SummaryClicked, this, [this] {
        if (Lugaresnoledos1->isEnabled()) {
            ReportingFailures([this] { ShowUnreadPlaces(); });
        }
    });
    ConnectReporting(MenuShortcut, &QShortcut::activated, this, &TForm1::MenuKeyPressed);
    StringGrid1->SetSelectCellHandler(
        [this](int col, qint64 row) { return StringGrid1SelectCell(col, row); });
}

void TForm1::FormCreate() {
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance())) {
        application->OnException = [this] { ConfirmContinue(); };
    }
    // The header texts belong to the results model; it writes them itself.
}

// The layouts give labels their room.
void TForm1::SetCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A long command dispatches events while it runs; the window may only go
    // once that command has returned, which the stop makes it do at once.
    if (LongCommands1.PostponeClose()) {
        event->ignore();
        return;
    }
    if (Form2 != nullptr) {
        Form2->hide();
    }
    SettingsBinder1->WriteBack();
    event->accept();
}
