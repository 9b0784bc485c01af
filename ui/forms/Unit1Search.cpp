// The search commands of the main window, and what the file search writes
// into it.
#include "ui/forms/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <utility>

#include "engine/FileStamp.h"
#include "search/Search.h"
#include "search/SearchFile.h"
#include "ui/common/DisplayText.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DirectoryReader.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/Exclusions.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FileMask.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/SearchSummary.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"
#include "walk/JoinPath.h"

void TForm1::Button1Click() {
    RunSearchCommand([this] {
        AddRecentFolder(FileListBox1->Directory());
        SearchListedFiles(
            FileListBox1->ItemCount(), [this](int i) { return FileListBox1->ItemName(i); },
            Incluyesubcarpetas1->isChecked());
    });
}

void TForm1::Button2Click() {
    RunSearchCommand([this] {
        const QByteArray name = FileListBox1->SelectedName();
        if (!name.isEmpty()) {
            SearchListedFiles(
                1, [&name](int) { return name; }, false);
        }
    });
}

void TForm1::SearchListedFiles(int count, const std::function<QByteArray(int)>& nameAt,
                               bool subfolders) {
    const std::string directory = FileListBox1->Directory().toStdString();
    search::SearchPlan plan{.directory = directory};
    plan.names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QByteArray name = nameAt(i);
        plan.names.emplace_back(name.constData(), std::size_t(name.size()));
    }
    if (subfolders) {
        plan.subfolders = true;
        plan.sortNames = SortNativeNames;
        plan.acceptsFile = MaskAndExclusionFilter(FileListBox1->Mask(), FileListBox1->Exclusions());
        plan.acceptsDirectory = KeptByExclusions(FileListBox1->Exclusions());
    }
    // The rows the workers hold ahead of the table count in its budget.
    const search::SearchSettings most{.threads = SearchThreads};
    const qint64 setAside = Model->SetAside(search::MostHeldBytes(most));
    struct Scope {
        TForm1& form;
        ~Scope() {
            form.CurrentSearch = nullptr;
            form.Model->SetAside(0);
        }
    } scope{*this};
    search::Search run(*this, std::move(plan),
                       {.threads = SearchThreads,
                        .heldBytes = setAside - (search::MostHeldBytes(most) - most.heldBytes)});
    CurrentSearch = &run;
    std::string path;
    for (int i = 0; i < count && !search::StopRequested; ++i) {
        walk::JoinPathInto(path, directory, nameAt(i).toStdString());
        SearchOneFile(path);
    }
    if (!search::StopRequested) {
        run.AddRemainingFiles();  // the subfolders'
    }
}

void TForm1::SearchOneFile(const std::string& /*path*/) {
    CurrentSearch->AddNextFile();
}

void TForm1::Button3Click() {
    search::StopRequested = true;
}

void TForm1::RunSearchCommand(const std::function<void()>& searchFiles) {
    if (SearchRunning || !SearchTextIsValid()) {
        return;
    }
    RememberSearchText(Edit1->text());
    RunLongCommand([this, &searchFiles] {
        try {
            if (CheckBox1->isChecked()) {
                FilesFound = 0;
                ClearTable();
            }
            ResultsFull = false;
            PartlySearched = false;
            PartlySearchedPath.clear();
            ByteSequenceQuotes = SearchOptions().kind == engine::PatternKind::Bytes;
            SearchBytes = Edit1->text().toUtf8().toStdString();
            SearchMatches = 0;
            SearchFiles = 0;
            SkippedPlaces.clear();
            SearchClock.start();
            searchFiles();
        } catch (...) {
            Model->PublishRows();  // the rows found so far stay
            ShowSummary(true);
            throw;
        }
        Model->PublishRows();
        if (FilesFound > 0) {
            StringGrid1->FitColumnsToContents();
        }
        ShowFinalStatus();
        ShowSummary(search::StopRequested);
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
    QString status =
        FilesFound == 0 ? QString() : "Archivos encontrados: " + QString::number(FilesFound);
    if (PartlySearched) {
        const QByteArray path = QByteArray::fromStdString(PartlySearchedPath);
        status += QString(status.isEmpty() ? "" : "  ") +
                  "No se pudo revisar todo el texto (primer archivo: " + PathDisplayText(path) +
                  ")";
    }
    SetStatus(status);
}

// A stop requested at any time, the results filling up included, makes the
// search one that was stopped.
void TForm1::ShowSummary(bool stopped) {
    SummaryPanel->SetText(SearchSummaryText({SearchMatches, SearchFiles,
                                             SearchClock.isValid() ? SearchClock.elapsed() : 0,
                                             stopped, static_cast<qint64>(SkippedPlaces.size())}));
    SummaryPanel->setCursor(SkippedPlaces.empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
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
    const bool text = ChosenKind() != engine::PatternKind::Bytes;
    for (QAction* option :
         {Textoliteral1, Expresinregular1, Bytesenhexadecimal1, Incluyesubcarpetas1}) {
        option->setEnabled(enabled);
    }
    for (QAction* option : {Ignoramaysculas1, Palabrascompletas1, Todaslascodificaciones1}) {
        option->setEnabled(enabled && text);
    }
    for (QAction* command : {Omitearchivosbinarios1, Excluye1, Abreunacarpeta1, Vaaunaruta1,
                             Carpetasrecientes1->menuAction(), Restablecelaconfiguracin1}) {
        command->setEnabled(enabled);
    }
    Button3->setEnabled(!enabled);  // "Detiene" only while a search runs
    StopShortcut->setEnabled(!enabled);
    RereadShortcut->setEnabled(enabled);
    ResultsActions1->SetExportAllowed(enabled);
    Lugaresnoledos1->setEnabled(enabled && !SkippedPlaces.empty());
}

void TForm1::ClearTable() {
    SetStatus("Borrando la tabla...");
    Model->Clear();
    SetStatus(QString());
}

bool TForm1::StringGrid1SelectCell(int col, qint64 row) const {
    return !Model->CellText(col, row).isEmpty();
}

// ----- What the file search writes into -----

const std::string& TForm1::SearchText() const {
    return SearchBytes;
}

engine::PatternOptions TForm1::SearchOptions() const {
    return engine::EffectiveOptions({.ignoreCase = Ignoramaysculas1->isChecked(),
                                     .allEncodings = Todaslascodificaciones1->isChecked(),
                                     .kind = ChosenKind(),
                                     .wholeWords = Palabrascompletas1->isChecked(),
                                     .skipBinary = Omitearchivosbinarios1->isChecked()});
}

int TForm1::QuoteRadius() const {
    return TrackBar1->value();
}

void TForm1::SetStatusText(const std::string& text) {
    SetStatus(PathDisplayText(QByteArray::fromRawData(text.data(), qsizetype(text.size()))));
}

// The file's size and time just after the search found its first match, for
// the preview to tell whether it changed since: one open per file with
// matches, not per match. Unknown where the path cannot be opened.
static engine::FileStamp StampNow(const std::string& path) {
    engine::ScanHandle file;
    return file.Open(path) ? engine::StampOf(file) : engine::FileStamp{};
}

bool TForm1::OpenFileBlock(const std::string& path, std::int64_t size) {
    ResultsFull = !Model->OpenFileBlock(QByteArray::fromStdString(path), size, ByteSequenceQuotes,
                                        StampNow(path));
    return !ResultsFull;
}

bool TForm1::AddMatch(std::int64_t position, std::string_view quote, engine::QuoteShape shape,
                      engine::Encoding encoding) {
    ResultsFull = !Model->AddMatch(
        position, QByteArray::fromRawData(quote.data(), qsizetype(quote.size())), shape, encoding);
    SearchMatches += ResultsFull ? 0 : 1;
    return !ResultsFull;
}

std::size_t TForm1::AddMatches(std::span<const engine::QuotedMatch> matches,
                               std::string_view quotes) {
    const qint64 added = Model->AddMatches(matches, quotes);
    ResultsFull = added < qint64(matches.size());
    SearchMatches += added;
    return std::size_t(added);
}

void TForm1::CountFileFound() {
    ++FilesFound;
    ++SearchFiles;
}

void TForm1::NoteSkipped(const std::string& path, search::SkipReason reason) {
    if (IsUnread(reason)) {
        SkippedPlaces.push_back({QByteArray::fromStdString(path), reason});
        return;
    }
    // The status line names the first file a regular expression could not
    // search whole.
    if (!PartlySearched) {
        PartlySearched = true;
        PartlySearchedPath = path;
    }
}

void TForm1::ShowUnreadPlaces() {
    if (!SkippedPlaces.empty()) {
        ShowSkippedPlaces(this, SkippedPlaces);
    }
}

void TForm1::ProcessMessages() {
    // Announcing rows costs the grid the same at any table size, so every
    // dispatch shows everything found so far.
    Model->PublishRows();
    QCoreApplication::processEvents();
}
