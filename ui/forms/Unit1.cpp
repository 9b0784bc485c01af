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
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <filesystem>
#include <limits>
#include <memory>
#include <utility>

#include "search/JoinPath.h"
#include "search/SearchFile.h"
#include "search/SearchSubfolders.h"
#include "ui/common/DesignFont.h"
#include "ui/common/DesignScale.h"
#include "ui/common/DisplayText.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DirectoryReader.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FileMask.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/DesktopOpener.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/Unit2.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"
#include "walk/Directory.h"

TForm1* Form1 = nullptr;

namespace {

const char* const FileFilter =
    "Todos|*.*|Textos|*.txt;*.doc;*.html;*.htm|Programas|*.pas;*.asm;*.c;*.bas|"
    "Ejecutables|*.exe;*.com;*.bat;*.pif";

// Client area at the design resolution, and the status bar's share of it.
constexpr int ClientWidth = 626;
constexpr int ClientHeight = 393;
constexpr int StatusBarHeight = 19;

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
    StatusPanel->setText(text);
}

void TForm1::SetCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    label->adjustSize();
}

void TForm1::Cierra1Click() {
    close();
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

void TForm1::Acercade1Click() {
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
}

// ----- Search commands -----

void TForm1::Button1Click() {
    RunSearchCommand([this] {
        SearchListedFiles(FileListBox1->ItemCount(),
                          [this](int i) { return FileListBox1->ItemName(i); });
        if (Incluyesubcarpetas1->isChecked() && !search::StopRequested) {
            search::SearchSubfolders(*this, FileListBox1->Directory().toStdString(),
                                     SortNativeNames, MaskFilter(FileListBox1->Mask()));
        }
    });
}

void TForm1::Button2Click() {
    RunSearchCommand([this] {
        const QByteArray name = FileListBox1->SelectedName();
        if (!name.isEmpty()) {
            SearchListedFiles(1, [&name](int) { return name; });
        }
    });
}

void TForm1::SearchListedFiles(int count, const std::function<QByteArray(int)>& nameAt) {
    const std::string directory = FileListBox1->Directory().toStdString();
    // Opened once, so that each file is looked up by its name alone, however
    // long its full path.
    const walk::Directory listed = walk::Directory::Open(directory);
    struct ListedScope {
        TForm1& form;
        ~ListedScope() { form.ListedDirectory = nullptr; }
    } scope{*this};
    ListedDirectory = listed.IsOpen() ? &listed : nullptr;
    std::string path;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = nameAt(i);
        ListedName.assign(name.constData(), std::size_t(name.size()));
        search::JoinPathInto(path, directory, ListedName);
        SearchOneFile(path);
        if (search::StopRequested) {
            break;
        }
    }
}

void TForm1::SearchOneFile(const std::string& path) {
    if (ListedDirectory != nullptr) {
        search::SearchFileAt(*this, ListedDirectory->Native(), ListedName, path);
    } else {
        search::SearchFile(*this, path);
    }
}

void TForm1::Button3Click() {
    search::StopRequested = true;
}

void TForm1::RunSearchCommand(const std::function<void()>& searchFiles) {
    RunLongCommand([this, &searchFiles] {
        try {
            if (CheckBox1->isChecked()) {
                FilesFound = 0;
                ClearTable();
            }
            ResultsFull = false;
            SearchBytes = Edit1->text().toUtf8().toStdString();
            searchFiles();
        } catch (...) {
            Model->PublishRows();  // the rows found so far stay
            throw;
        }
        Model->PublishRows();
        if (FilesFound > 0) {
            StringGrid1->FitColumnsToContents();
        }
        ShowFinalStatus();
    });
}

void TForm1::RunLongCommand(const std::function<void()>& command) {
    if (SearchRunning) {
        return;
    }
    DisableControls();
    SearchRunning = true;
    search::StopRequested = false;
    bool failed = false;
    try {
        command();
    } catch (...) {
        failed = true;
    }
    SearchRunning = false;
    EnableControls();
    const bool closeAsked = std::exchange(CloseAfterSearch, false);
    if (failed) {
        // Idle again with what the command did so far. A close asked for
        // meanwhile is the answer's to decide: Cancel closes the window, OK
        // keeps it.
        ReportUnexpectedError();
    } else if (closeAsked) {
        close();
    }
}

void TForm1::ShowFinalStatus() {
    if (ResultsFull) {
        SetStatus("Búsqueda detenida: memoria insuficiente para más resultados");
        return;
    }
    SetStatus(FilesFound == 0 ? QString() : "Archivos encontrados: " + QString::number(FilesFound));
}

void TForm1::EnableControls() {
    SetInputsEnabled(true);
}

void TForm1::DisableControls() {
    SetInputsEnabled(false);
}

void TForm1::SetInputsEnabled(bool enabled) {
    for (QWidget* input : std::initializer_list<QWidget*>{Edit1, DriveComboBox1, DirectoryListBox1,
                                                          Button1, FilterComboBox1, FileListBox1,
                                                          Button2, CheckBox1, TrackBar1}) {
        input->setEnabled(enabled);
    }
    for (QAction* option : {Incluyesubcarpetas1, Ignoramaysculas1, Todaslascodificaciones1}) {
        option->setEnabled(enabled);
    }
    Button3->setEnabled(!enabled);  // "Detiene" only while a search runs
    StopShortcut->setEnabled(!enabled);
    RereadShortcut->setEnabled(enabled);
    ResultsActions1->SetExportAllowed(enabled);
}

void TForm1::ClearTable() {
    SetStatus("Borrando la tabla...");
    Model->Clear();
    SetStatus(QString());
}

bool TForm1::StringGrid1SelectCell(int col, qint64 row) const {
    return !Model->CellText(col, row).isEmpty();
}

// ----- Window commands -----

void TForm1::Edit1Change() {
    const qsizetype length = Edit1->text().toUtf8().size();
    SetCaption(Label2, length == 0 ? QString() : "Caracteres: " + QString::number(length));
}

void TForm1::TrackBar1Change() {
    // During an action the slider already holds the new position, its value
    // not yet.
    SetCaption(Label3, "Radio de citas: " + QString::number(TrackBar1->sliderPosition()));
}

void TForm1::FileListBox1DblClick() {
    OpenFile(FileListBox1->FileName());
}

void TForm1::OpenFile(const QByteArray& path) {
    OpenOnDesktop(path, "Abriendo el archivo " + PathDisplayText(path) + "...",
                  OpenWithAssociatedProgram);
}

void TForm1::OpenOnDesktop(const QByteArray& path, const QString& opening, const Opener& open) {
    SetStatus(opening);
    // A failure reported at once stays on the status line, as does a later one.
    const auto failed = std::make_shared<bool>(false);
    if (!path.isEmpty() && open) {
        open(path, [window = QPointer<TForm1>(this), path, failed] {
            *failed = true;
            if (window != nullptr) {
                window->SetStatus("No se pudo abrir " + PathDisplayText(path));
            }
        });
    }
    if (!*failed) {
        SetStatus(QString());
    }
}

void TForm1::Edit1Enter() {
    if (!SearchRunning) {
        Button1Click();
    }
}

void TForm1::StopKeyPressed() {
    if (SearchRunning) {
        Button3Click();
    }
}

void TForm1::RereadLists() {
    if (!SearchRunning) {
        DirectoryListBox1->Reread();
    }
}

void TForm1::ConfirmContinue() {
    QMessageBox box(QMessageBox::Critical, "Error", "¿Desea continuar usando esta aplicación?",
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setObjectName("ConfirmContinue");
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setFocus();
    // Closing the box any other way than OK counts as Cancel.
    if (box.exec() != QMessageBox::Ok) {
        close();
    }
}

// ----- What the file search writes into -----

const std::string& TForm1::SearchText() const {
    return SearchBytes;
}

engine::PatternOptions TForm1::SearchOptions() const {
    return {.ignoreCase = Ignoramaysculas1->isChecked(),
            .allEncodings = Todaslascodificaciones1->isChecked()};
}

int TForm1::QuoteRadius() const {
    return TrackBar1->value();
}

void TForm1::SetStatusText(const std::string& text) {
    SetStatus(PathDisplayText(QByteArray::fromRawData(text.data(), qsizetype(text.size()))));
}

bool TForm1::OpenFileBlock(const std::string& path, std::int64_t size) {
    ResultsFull = !Model->OpenFileBlock(QByteArray::fromStdString(path), size);
    return !ResultsFull;
}

bool TForm1::AddMatch(std::int64_t position, std::string_view quote, engine::Encoding encoding) {
    ResultsFull = !Model->AddMatch(
        position, QByteArray::fromRawData(quote.data(), qsizetype(quote.size())), encoding);
    return !ResultsFull;
}

void TForm1::CountFileFound() {
    ++FilesFound;
}

void TForm1::ProcessMessages() {
    // Announcing rows costs the grid the same at any table size, so every
    // dispatch shows everything found so far.
    Model->PublishRows();
    QCoreApplication::processEvents();
}
