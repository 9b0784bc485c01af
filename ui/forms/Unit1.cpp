// The main window: its components, menu, layout, hints, keys and
// connections, and what it does as it opens and closes.
#include "ui/forms/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <filesystem>
#include <limits>
#include <utility>

#include "ui/common/DesignFont.h"
#include "ui/common/DesignScale.h"
#include "ui/common/LongText.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DirectoryReader.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/DesktopOpener.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/Unit2.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

TForm1* Form1 = nullptr;

namespace {

const char* const FileFilter =
    "Todos|*.*|Textos|*.txt;*.doc;*.html;*.htm|Programas|*.pas;*.asm;*.c;*.bas|"
    "Ejecutables|*.exe;*.com;*.bat;*.pif";

// Client area at the design resolution, and the status bar's share of it.
constexpr int ClientWidth = 626;
constexpr int ClientHeight = 393;
constexpr int StatusBarHeight = 19;
// More characters than the widest screen shows in the status line.
constexpr qsizetype kStatusCharacters = 1000;

QSize DesignClientSize() {
    return {DesignPx(ClientWidth), DesignPx(ClientHeight - StatusBarHeight)};
}

QByteArray CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? QByteArray("/") : QByteArray::fromStdString(current.string());
}

QPushButton* BoldButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    OpenWithAssociatedProgram = [opener =
                                     new DesktopOpener(DesktopOpener::DefaultLauncher(), this)](
                                    const QByteArray& path, std::function<void()> failed) {
        opener->Open(path, std::move(failed));
    };
    setObjectName("Form1");
    setWindowTitle("Tivoza");
    setFont(FormFont());
    CreateComponents();
    CreateMenu();
    PlaceComponents();
    SetHintsAndTabOrder();
    CreateShortcuts();
    ConnectHandlers();
    ResultsActions1 = new ResultsActions(*this);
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
    DriveComboBox1 = new DriveComboBox(client);
    DirectoryListBox1 = new DirectoryListBox(client);
    Button1 = BoldButton("Busca aquí", client);
    FilterComboBox1 = new FilterComboBox(client);
    FileListBox1 = new FileListBox(client);
    Button2 = BoldButton("Revisa este", client);
    Model = new ResultsModel(this);
    StringGrid1 = new ResultsGrid(client);
    StringGrid1->setModel(Model);
    Label1 = new QLabel(client);
    CheckBox1 = new QCheckBox("Limpia", client);
    CheckBox1->setChecked(true);
    Label2 = new QLabel(client);
    TrackBar1 = new QSlider(Qt::Horizontal, client);
    TrackBar1->setRange(10, 50);
    TrackBar1->setValue(10);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(2);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    ShowDisabledTrackBarFaded();
    Label3 = new QLabel(client);
    Button3 = BoldButton("Detiene", client);
    Button3->setEnabled(false);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel = new QLabel(StatusBar1);
    StatusPanel->setObjectName("StatusPanel");
    StatusPanel->setTextFormat(Qt::PlainText);
    // A long path is cut off at the window's edge; it must not widen it.
    StatusPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(StatusPanel, 1);
    setStatusBar(StatusBar1);

    for (QLabel* label : {Label1, Label2, Label3}) {
        label->setTextFormat(Qt::PlainText);
    }
    SetCaption(Label1, "Texto:");
    SetCaption(Label2, QString());
    SetCaption(Label3, "Radio de citas: 10");

    const std::pair<QWidget*, const char*> names[] = {
        {Bevel1, "Bevel1"},
        {Edit1, "Edit1"},
        {DriveComboBox1, "DriveComboBox1"},
        {DirectoryListBox1, "DirectoryListBox1"},
        {Button1, "Button1"},
        {FilterComboBox1, "FilterComboBox1"},
        {FileListBox1, "FileListBox1"},
        {Button2, "Button2"},
        {StringGrid1, "StringGrid1"},
        {Label1, "Label1"},
        {CheckBox1, "CheckBox1"},
        {StatusBar1, "StatusBar1"},
        {Label2, "Label2"},
        {TrackBar1, "TrackBar1"},
        {Label3, "Label3"},
        {Button3, "Button3"},
    };
    for (const auto& [widget, name] : names) {
        widget->setObjectName(name);
    }
}

void TForm1::CreateMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    Programa1 = MainMenu1->addMenu("Programa");
    Programa1->setObjectName("Programa1");
    Exportaresultados1 = Programa1->addAction("Exporta resultados...");
    Exportaresultados1->setObjectName("Exportaresultados1");
    Programa1->addSeparator();
    Cierra1 = Programa1->addAction("Cierra");
    Cierra1->setObjectName("Cierra1");
    Opciones1 = MainMenu1->addMenu("Opciones");
    Opciones1->setObjectName("Opciones1");
    const std::pair<QAction**, const char*> options[] = {
        {&Incluyesubcarpetas1, "Incluyesubcarpetas1"},
        {&Ignoramaysculas1, "Ignoramaysculas1"},
        {&Todaslascodificaciones1, "Todaslascodificaciones1"},
    };
    const QString captions[] = {"Incluye subcarpetas", "Ignora mayúsculas",
                                "Todas las codificaciones"};
    for (std::size_t i = 0; i < std::size(options); ++i) {
        QAction* option = Opciones1->addAction(captions[i]);
        option->setObjectName(options[i].second);
        option->setCheckable(true);
        option->setChecked(false);
        *options[i].first = option;
    }
    Acercade1 = MainMenu1->addAction("Acerca de...");
    Acercade1->setObjectName("Acercade1");
    setMenuBar(MainMenu1);
}

std::vector<DesignPlace> TForm1::DesignPlaces() const {
    using F = Follow;
    return {
        {Bevel1, {0, 0, 625, 2}, F::None, F::None, F::All, F::None},
        {Label1, {8, 8, 0, 0}},
        {Edit1, {56, 8, 449, 24}},
        {Label2, {523, 8, 0, 0}},
        {DriveComboBox1, {8, 40, 145, 22}},
        // The two lists share the extra height; what lies between them moves by half.
        {DirectoryListBox1, {8, 72, 145, 97}, F::None, F::None, F::None, F::Half},
        {Button1, {24, 176, 113, 25}, F::None, F::Half, F::None, F::Half},
        {FilterComboBox1, {8, 208, 145, 24}, F::None, F::Half, F::None, F::Half},
        {FileListBox1, {8, 240, 145, 97}, F::None, F::Half, F::None, F::All},
        {StringGrid1, {160, 40, 457, 297}, F::None, F::None, F::All, F::All},
        {Button2, {24, 344, 113, 25}, F::None, F::All, F::None, F::All},
        {CheckBox1, {176, 344, 65, 17}, F::None, F::All, F::None, F::All},
        {Label3, {256, 344, 0, 0}, F::None, F::All},
        {TrackBar1, {368, 344, 65, 25}, F::None, F::All, F::None, F::All},
        {Button3, {448, 344, 153, 25}, F::None, F::All, F::None, F::All},
    };
}

void TForm1::LayOutClientArea(QSize clientSize) {
    const QSize extra = clientSize - DesignClientSize();
    for (const DesignPlace& place : DesignPlaces()) {
        PlaceControl(place, extra);
    }
}

void TForm1::PlaceComponents() {
    LayOutClientArea(DesignClientSize());
    centralWidget()->setMinimumSize(DesignClientSize());
    centralWidget()->installEventFilter(this);
    StatusBar1->setFixedHeight(DesignPx(StatusBarHeight));
    move(DesignPx(89), DesignPx(94));
    // The menu bar sits above the client area, the status bar below; the design
    // size is also the smallest.
    adjustSize();
    setMinimumSize(size());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        LayOutClientArea(static_cast<const QResizeEvent*>(event)->size());
    } else if (watched == TrackBar1 && event->type() == QEvent::EnabledChange) {
        TrackBar1->graphicsEffect()->setEnabled(!TrackBar1->isEnabled());
    }
    return QMainWindow::eventFilter(watched, event);
}

// Some styles (Fusion among them) draw a disabled slider just like an enabled
// one; faded, it shows that it cannot be moved, in any style.
void TForm1::ShowDisabledTrackBarFaded() {
    auto* fade = new QGraphicsOpacityEffect(TrackBar1);
    fade->setOpacity(0.4);
    fade->setEnabled(!TrackBar1->isEnabled());
    TrackBar1->setGraphicsEffect(fade);
    TrackBar1->installEventFilter(this);
}

void TForm1::SetHintsAndTabOrder() {
    Edit1->setToolTip("Establece el texto a buscar");
    DirectoryListBox1->setToolTip("Presione doble para seleccionar el directorio");
    Button1->setToolTip("Busca en los archivos mostrados");
    FileListBox1->setToolTip("Presione doble para abrir el archivo");
    Button2->setToolTip("Busca en el archivo seleccionado");
    CheckBox1->setToolTip("Borra la tabla antes de cada búsqueda");
    TrackBar1->setToolTip("Controla los caracteres que serán citados");
    Button3->setToolTip("Termina la búsqueda ahora");

    const QWidget* order[] = {
        Edit1,   DriveComboBox1, DirectoryListBox1, Button1,   FilterComboBox1, FileListBox1,
        Button2, StringGrid1,    CheckBox1,         TrackBar1, Button3};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
    }
    // Labels, the bevel and the status bar take no focus.
    Edit1->setFocus();
}

void TForm1::CreateShortcuts() {
    // Only one of the two is live at a time: Escape while a search runs, F5
    // while none does.
    StopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    StopShortcut->setEnabled(false);
    RereadShortcut = new QShortcut(QKeySequence(Qt::Key_F5), this);
}

void TForm1::ConnectHandlers() {
    ConnectReporting(Cierra1, &QAction::triggered, this, &TForm1::Cierra1Click);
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
    StringGrid1->SetSelectCellHandler(
        [this](int col, qint64 row) { return StringGrid1SelectCell(col, row); });

    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    FilterComboBox1->SetFileList(FileListBox1);
    FilterComboBox1->SetFilter(FileFilter);
    ShowStartDirectory();
}

void TForm1::ShowStartDirectory() {
    // The program starts where it was started; a directory it may not read
    // there leaves it at the root of the file system rather than not starting.
    QByteArray directory = CurrentDirectory();
    try {
        DirectoryListBox1->SetDirectory(directory);
    } catch (const std::exception&) {
        directory = QFile::encodeName(QDir::rootPath());
        DirectoryListBox1->SetDirectory(directory);
    }
    DriveComboBox1->ShowVolumeOf(directory);
}

void TForm1::FormCreate() {
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance())) {
        application->OnException = [this] { ConfirmContinue(); };
    }
    FilesFound = 0;
    // The header texts belong to the results model; it writes them itself.
}

QString TForm1::StatusText() const {
    return StatusPanel->text();
}

void TForm1::SetStatus(const QString& text) {
    // A line no screen is wide enough for: laying it out whole would hold
    // the window at every change.
    StatusPanel->setText(ElidedInMiddle(text, kStatusCharacters));
}

void TForm1::SetCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    label->adjustSize();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A search command pumps events while it runs; the window may only go
    // once that command has returned.
    if (SearchRunning) {
        CloseAfterSearch = true;
        event->ignore();
        return;
    }
    if (Form2 != nullptr) {
        Form2->hide();
    }
    event->accept();
}
