#pragma once
// The window's two search commands: "Busca aquí" searches the files listed
// and, with "Incluye subcarpetas", the folders below them; "Revisa este" the
// file selected. Each hands its SearchSession a plan of all the search needs:
// the text box's pattern with the menu's options and the slider's quote
// radius, the folder and the names. Before it, "Limpia" clears the table and
// the count of files found; after it, the columns fit the rows, the status
// line says how it ended and the summary panel gives its counts.
//
// A command runs as the window's long command, and not at all while another
// one runs or when the search text is no pattern of the chosen kind: the
// status line says why then.

#include <QObject>
#include <cstdint>
#include <functional>

#include "search/Search.h"
#include "ui/forms/SearchHost.h"
#include "ui/forms/SearchSession.h"

class FileListBox;
class FolderNavigator;
class QAbstractButton;
class QLineEdit;
class QSlider;
class ResultsGrid;
class SearchOptionsMenu;
class SearchStatusBar;
class SettingsBinder;

// What the commands need of the window beyond the session's needs.
class SearchCommandsHost : public SearchHost {
  public:
    // True while a search or another long command runs.
    virtual bool Searching() const = 0;
    // Runs a command that dispatches window events, its inputs disabled.
    virtual void RunLongCommand(const std::function<void()>& command) = 0;
};

// The controls a search reads its plan from, and those it reports in.
struct SearchControls {
    QLineEdit* searchText = nullptr;
    const SearchOptionsMenu* options = nullptr;
    QSlider* radius = nullptr;
    FileListBox* files = nullptr;            // its folder, names, masks and exclusions
    QAbstractButton* clearsTable = nullptr;  // "Limpia"
    ResultsGrid* grid = nullptr;
    SearchStatusBar* statusBar = nullptr;
    SettingsBinder* settings = nullptr;  // remembers the search text
    FolderNavigator* folders = nullptr;  // counts the folder as a recent one
};

class SearchCommands final : public QObject {
    Q_OBJECT
  public:
    SearchCommands(SearchCommandsHost& host, const SearchControls& controls, QObject* parent);

    // "Busca aquí" and "Revisa este", with `threads` workers (0: one per core).
    void SearchListedFiles(int threads);
    void SearchSelectedFile(int threads);

    // Files with at least one match since "Limpia" last cleared the table.
    std::int32_t FilesFound() const { return filesFound_; }
    void CountFileFound() { ++filesFound_; }
    // What the last command searched for and found.
    const SearchSession& Session() const { return session_; }

  private:
    // What a command searches: `count` files of the file list's folder, named
    // by nameAt, in that order, then, with `subfolders`, the folders below.
    search::SearchPlan PlanFor(int count, const std::function<QByteArray(int)>& nameAt,
                               bool subfolders) const;
    // Runs one command over the plan `plan` makes once the command has begun.
    void Run(const std::function<search::SearchPlan()>& plan, int threads);
    bool SearchTextIsValid();
    // A refused search text: the summary no longer tells the last search's
    // totals; its rows are cleared when "Limpia" is checked, else marked as
    // an earlier search's.
    void ForgetLastOutcome();
    void ShowSummary(bool stopped);

    SearchCommandsHost& host_;
    SearchControls controls_;
    SearchSession session_;
    std::int32_t filesFound_ = 0;
};
