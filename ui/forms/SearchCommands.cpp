/*
 * Turns the state of the window's controls into a search plan and runs it as a long command. Both
 * commands go through Run, which refuses a second command or a bad text, clears the table if
 * asked, and only then has the plan built and handed to the session. The rows are published and
 * the summary shown whether the search returns or throws. filesFound_ goes back to zero together
 * with the table's rows.
 */
#include "ui/forms/SearchCommands.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>

#include "search/SearchFile.h"
#include "ui/filesel/DirectoryReader.h"
#include "ui/filesel/Exclusions.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FolderNavigator.h"
#include "ui/forms/SearchOptionsMenu.h"
#include "ui/forms/SearchStatusBar.h"
#include "ui/forms/SearchSummary.h"
#include "ui/forms/SearchText.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"
#include "ui/settings/SettingsBinder.h"

SearchCommands::SearchCommands(SearchCommandsHost& host, const SearchControls& controls,
                               QObject* parent)
    : QObject(parent), host_(host), controls_(controls), session_(host) {}

void SearchCommands::SearchListedFiles(int threads) {
    FileListBox* files = controls_.files;
    Run(
        [this, files] {
            // This runs only once Run has accepted the command, so a refused search does not count
            // the folder as a recent one.
            controls_.folders->AddRecentFolder(files->Directory());
            return PlanFor(
                files->ItemCount(), [files](int i) { return files->ItemName(i); },
                controls_.options->IncludesSubfolders());
        },
        threads);
}

void SearchCommands::SearchSelectedFile(int threads) {
    // While another command runs, the status line is left to it; Run then refuses this one without
    // a word.
    if (!host_.Searching() && controls_.files->SelectedName().isEmpty()) {
        host_.SetStatus("Elija un archivo de la lista");
        return;
    }
    Run(
        [this] {
            // Read again when the command runs. An empty name gives a plan with no names instead
            // of a file with an empty name. The lambda may hold name by reference because PlanFor
            // calls it before returning.
            const QByteArray name = controls_.files->SelectedName();
            return PlanFor(
                name.isEmpty() ? 0 : 1, [&name](int) { return name; }, false);
        },
        threads);
}

search::SearchPlan SearchCommands::PlanFor(int count, const std::function<QByteArray(int)>& nameAt,
                                           bool subfolders) const {
    const FileListBox* files = controls_.files;
    search::SearchPlan plan{.directory = files->Directory().toStdString(),
                            .pattern = {.text = controls_.searchText->text().toUtf8().toStdString(),
                                        .options = controls_.options->Options(),
                                        .quoteRadius = controls_.radius->value()},
                            .inside = controls_.options->SearchesInside()};
    // The names are copied byte for byte with their length, not by way of a QString, so a name
    // that is not valid UTF-8 stays as it is.
    plan.names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QByteArray name = nameAt(i);
        plan.names.emplace_back(name.constData(), std::size_t(name.size()));
    }
    // The masks and exclusions choose the walk's files and folders, and the
    // members of archives; an archive the mask takes by its own name has all
    // its members searched, but for the exclusions.
    plan.acceptsFile = MaskAndExclusionFilter(files->Mask(), files->Exclusions());
    plan.acceptsDirectory = KeptByExclusions(files->Exclusions());
    plan.choosesArchive = MaskFilter(files->Mask());
    plan.skipHidden = controls_.options->SkipsHidden();
    plan.limits = files->Limits().ForWalk();
    if (subfolders) {
        plan.subfolders = true;
        plan.sortNames = NativeNameSorter();
    }
    return plan;
}

// The check for a running command comes first, so that a refused one touches neither the status
// line nor the table. The long command holds plan by reference, so RunLongCommand must be done
// with it before it returns.
void SearchCommands::Run(const std::function<search::SearchPlan()>& plan, int threads) {
    if (host_.Searching() || !SearchTextIsValid()) {
        return;
    }
    controls_.settings->RememberSearchText(controls_.searchText->text());
    ResultsModel* results = host_.Results();
    host_.RunLongCommand([this, &plan, threads, results] {
        try {
            // Without clearing, the count goes on from the earlier searches along with their rows:
            // 3 files and then 2 more make 5 in the final status.
            if (controls_.clearsTable->isChecked()) {
                filesFound_ = 0;
                host_.SetStatus("Borrando la tabla...");
                results->Clear();
                host_.SetStatus(QString());
            }
            session_.Begin();
            // The plan is built inside the try and after Begin, so a failure while building it
            // also publishes the rows and shows a summary before the exception goes on to the
            // caller.
            session_.Search(plan(), threads);
        } catch (...) {
            results->PublishRows();  // the rows found so far stay
            ShowSummary(true);
            throw;
        }
        results->PublishRows();
        // With no file counted, the columns keep the widths they had.
        if (filesFound_ > 0) {
            controls_.grid->FitColumnsToContents();
        }
        host_.SetStatus(FinalStatusText(session_.ResultsFull(), filesFound_,
                                        session_.PartlySearchedFile(), session_.MatchesCutFile()));
        ShowSummary(search::StopRequested);
    });
}

// An empty text only asks for one, and leaves the table and the summary alone. A text with a fault
// also drops the last search's totals.
bool SearchCommands::SearchTextIsValid() {
    if (controls_.searchText->text().isEmpty()) {
        host_.SetStatus("Escriba el texto que busca");
        return false;
    }
    const std::optional<QString> fault =
        SearchTextFault(controls_.searchText->text(), controls_.options->Options());
    if (fault) {
        host_.SetStatus(*fault);
        ForgetLastOutcome();
    }
    return !fault;
}

// The last search's totals no longer describe what the user asked for.
void SearchCommands::ForgetLastOutcome() {
    ResultsModel* results = host_.Results();
    if (controls_.clearsTable->isChecked()) {
        filesFound_ = 0;
        results->Clear();
    }
    // Counted after the clearing, so a table just emptied gets a blank summary instead of the note
    // about earlier results.
    controls_.statusBar->SetSummary(results->MatchRowCount() > 0 ? EarlierResultsText : "");
}

// A stop requested at any time, the results filling up included, makes the
// search one that was stopped.
void SearchCommands::ShowSummary(bool stopped) {
    controls_.statusBar->ShowSummary(session_.Outcome(stopped));
}
