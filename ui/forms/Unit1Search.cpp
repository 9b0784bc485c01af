// The search commands of the main window: what they search, and what the
// window shows before, while and after a search session runs them.
#include "ui/forms/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <utility>

#include "search/Search.h"
#include "search/SearchFile.h"
#include "ui/common/DisplayText.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DirectoryReader.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/Exclusions.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FileMask.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/SearchOptionsMenu.h"
#include "ui/forms/SearchSummary.h"
#include "ui/forms/SearchText.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

// Both search buttons hand RunSearchCommand a function that builds a SearchPlan, so the file list
// and the options are read only once the command has been accepted. The text is checked and
// remembered first, then the session runs the plan, and at the end the rows are published and the
// status and summary shown, also when the search throws. FilesFound and search::StopRequested
// carry the state between these steps: the first grows file by file, the second is raised by the
// stop button and read again for the summary.
void TForm1::Button1Click() {
    RunSearchCommand([this] {
        AddRecentFolder(FileListBox1->Directory());
        return PlanFor(
            FileListBox1->ItemCount(), [this](int i) { return FileListBox1->ItemName(i); },
            SearchOptionsMenu1->IncludesSubfolders());
    });
}

// Searches the one selected file and never its subfolders, whatever the menu says. With nothing
// selected the count is 0 and the plan goes to the session without names. The inner lambda may
// hold name by reference because PlanFor has finished calling it before name goes away.
void TForm1::Button2Click() {
    RunSearchCommand([this] {
        const QByteArray name = FileListBox1->SelectedName();
        return PlanFor(
            name.isEmpty() ? 0 : 1, [&name](int) { return name; }, false);
    });
}

search::SearchPlan TForm1::PlanFor(int count, const std::function<QByteArray(int)>& nameAt,
                                   bool subfolders) const {
    search::SearchPlan plan{.directory = FileListBox1->Directory().toStdString(),
                            .pattern = {.text = Edit1->text().toUtf8().toStdString(),
                                        .options = SearchOptions(),
                                        .quoteRadius = TrackBar1->value()}};
    plan.names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QByteArray name = nameAt(i);
        plan.names.emplace_back(name.constData(), std::size_t(name.size()));
    }
    // The mask, the exclusions and the sort order go into the plan only for a search of
    // subfolders. Without them the plan holds just the names copied above.
    if (subfolders) {
        plan.subfolders = true;
        plan.sortNames = SortNativeNames;
        plan.acceptsFile = MaskAndExclusionFilter(FileListBox1->Mask(), FileListBox1->Exclusions());
        plan.acceptsDirectory = KeptByExclusions(FileListBox1->Exclusions());
    }
    return plan;
}

// Only raises the flag. The command that is running still ends through RunSearchCommand, which
// publishes the rows and shows the summary.
void TForm1::Button3Click() {
    search::StopRequested = true;
}

void TForm1::RunSearchCommand(const std::function<search::SearchPlan()>& plan) {
    if (Searching() || !SearchTextIsValid()) {
        return;
    }
    RememberSearchText(Edit1->text());
    // The plan function is captured by reference, so this lambda must not be kept beyond the call.
    RunLongCommand([this, &plan] {
        try {
            // Unless the box is checked, old rows stay and the count goes on from them: 3 files
            // found before and 2 now give 5 in the final status.
            if (CheckBox1->isChecked()) {
                FilesFound = 0;
                ClearTable();
            }
            SearchSession1.Begin();
            SearchSession1.Search(plan(), SearchThreads);
        } catch (...) {
            Model->PublishRows();  // the rows found so far stay
            // A search that threw counts as stopped even if nobody asked for it, as it did not
            // reach its end.
            ShowSummary(true);
            throw;
        }
        Model->PublishRows();
        if (FilesFound > 0) {
            StringGrid1->FitColumnsToContents();
        }
        SetStatus(FinalStatusText(SearchSession1.ResultsFull(), FilesFound,
                                  SearchSession1.PartlySearchedFile()));
        ShowSummary(search::StopRequested);
    });
}

// A stop requested at any time, the results filling up included, makes the
// search one that was stopped.
void TForm1::ShowSummary(bool stopped) {
    StatusBar1->ShowSummary(SearchSession1.Outcome(stopped));
}

void TForm1::SetInputsEnabled(bool enabled) {
    for (QWidget* input : std::initializer_list<QWidget*>{Edit1, DriveComboBox1, DirectoryListBox1,
                                                          Button1, FilterComboBox1, FileListBox1,
                                                          Button2, CheckBox1, TrackBar1}) {
        input->setEnabled(enabled);
    }
    SearchOptionsMenu1->SetEnabled(enabled);
    for (QAction* command : {Excluye1, Abreunacarpeta1, Vaaunaruta1,
                             Carpetasrecientes1->menuAction(), Restablecelaconfiguracin1}) {
        command->setEnabled(enabled);
    }
    Button3->setEnabled(!enabled);  // "Detiene" only while a search runs
    StopShortcut->setEnabled(!enabled);
    RereadShortcut->setEnabled(enabled);
    ResultsActions1->SetExportAllowed(enabled);
    // Offered only when there is something to list, so this must run again after the unread places
    // change.
    Lugaresnoledos1->setEnabled(enabled && !UnreadPlaces().empty());
}

void TForm1::ClearTable() {
    SetStatus("Borrando la tabla...");
    Model->Clear();
    SetStatus(QString());
}

bool TForm1::StringGrid1SelectCell(int col, qint64 row) const {
    return !Model->CellText(col, row).isEmpty();
}

engine::PatternOptions TForm1::SearchOptions() const {
    return SearchOptionsMenu1->Options();
}

bool TForm1::SearchTextIsValid() {
    // The fault is the message for the user; no value means the text can be searched.
    const std::optional<QString> fault = SearchTextFault(Edit1->text(), SearchOptions());
    if (fault) {
        SetStatus(*fault);
    }
    return !fault;
}

void TForm1::CountFileFound() {
    ++FilesFound;
}

void TForm1::ShowUnreadPlaces() {
    if (!UnreadPlaces().empty()) {
        ShowSkippedPlaces(this, UnreadPlaces());
    }
}
