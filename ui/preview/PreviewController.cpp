/*
 * Carries a match row from the results grid to the preview panel, to the quotes' tooltips and to
 * the external editor. A row that can be read as its own file goes on at once; one inside another
 * file first waits for a copy from an InsideCopier, and then joins the same path. Opening the
 * editor may wait a second time, for a line count. Each new request therefore cancels the pending
 * one of its kind before it starts, and the match or path it needs later is kept in a member until
 * the answer comes.
 */
#include "ui/preview/PreviewController.h"

#include <QAction>
#include <QInputDialog>
#include <QSplitter>

#include "ui/common/DesignScale.h"
#include "ui/common/DisplayText.h"
#include "ui/common/UnexpectedError.h"
#include "ui/editor/DefaultEditor.h"
#include "ui/preview/InsideCopier.h"
#include "ui/preview/InsideCopies.h"
#include "ui/preview/LineLocator.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

namespace {

// The file of a match row, and where the match lies in it; false for rows
// without a file.
bool ReadFileMatch(const ResultsModel& model, qint64 gridRow, ResultsModel::Match& match) {
    // The order counts: the match's fields mean something only once ReadMatch has filled them.
    // When this gives false, callers must not use the match.
    return gridRow >= 1 && model.ReadMatch(gridRow, match) && match.fileGridRow >= 0 &&
           !match.path.isEmpty();
}

// The matched bytes are those between the quote's brackets: all of them, or
// the first ones of a match too long to quote whole.
preview::PreviewRequest RequestOf(const ResultsModel::Match& match) {
    preview::PreviewRequest request;
    request.path = match.path;
    request.position = match.position;
    request.encoding = match.encoding;
    request.recorded = match.stamp;
    if (match.shape) {
        // Skips the text before the quote and its opening bracket. With before 3, after 2 and a
        // quote of 12 bytes, from is 4 and to is 9, so 5 bytes matched. Without a shape, or with
        // nothing between the brackets, length stays 0 and matched empty, and a changed file then
        // shows no highlight.
        const qsizetype from = match.shape->before + 1;
        const qsizetype to = match.quote.size() - match.shape->after - 1;
        if (to > from) {
            request.matched = match.quote.mid(from, to - from);
            request.length = to - from;
        }
    }
    return request;
}

std::optional<QString> AskEditorCommandInDialog(QWidget* parent, const QString& current) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        parent, "Editor",
        "Orden que abre un archivo en el editor, con {archivo}, {línea} y {columna}.\n"
        "Vacía: el programa asociado al archivo.",
        QLineEdit::Normal, current, &ok);
    // Cancelling gives nothing, which is not the same as accepting an empty text: that one chooses
    // the desktop's opener.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

}  // namespace

// Reads the grid's minimum height before the preview can change it, and takes the panel's locator,
// so grid and panel must exist by now. The second locator and both copiers are children of this
// object.
PreviewController::PreviewController(PreviewHost& host, const PreviewControls& controls,
                                     QObject* parent)
    : QObject(parent),
      host_(host),
      controls_(controls),
      gridMinimumHeight_(controls.grid->minimumHeight()),
      locator_(controls.panel->Locator()),
      editorLocator_(new preview::LineLocator(this)),
      copier_(new InsideCopier(this)),
      editorCopier_(new InsideCopier(this)) {
    // The window is looked up when the question is asked, so the dialog belongs to whichever
    // window holds the grid then.
    AskEditorCommand = [grid = controls.grid](const QString& current) {
        return AskEditorCommandInDialog(grid->window(), current);
    };
    // toggled also comes when code sets the check mark, so the panel follows the item either way;
    // the editor item only asks when it is triggered.
    ConnectReporting(controls_.previewItem, &QAction::toggled, this,
                     &PreviewController::Vistaprevia1Click);
    ConnectReporting(controls_.editorItem, &QAction::triggered, this,
                     &PreviewController::Editor1Click);
    ConnectReporting(controls_.grid, &ResultsGrid::CurrentCellChanged, this,
                     &PreviewController::ShowPreviewOfCurrentRow);
    controls_.grid->SetToolTipAddition([this](GridCell cell) { return QuoteLineColumn(cell); });
    connect(editorLocator_, &preview::LineLocator::Located, this,
            [this](quint64 ticket, preview::LineColumn where) {
                // An answer to a count since replaced carries another ticket and must not start
                // the editor.
                if (ticket == editorTicket_) {
                    ReportingFailures([&] { StartEditor(editorPath_, where); });
                }
            });
    connect(copier_, &InsideCopier::Made, this, [this](quint64, const QByteArray& copy) {
        ReportingFailures([&] { ShowPreviewOfCopy(copy); });
    });
    connect(copier_, &InsideCopier::Failed, this, [this](quint64, const QString& failure) {
        // Takes away the "Preparando" header that ShowPreviewOfCurrentRow put up while the copy
        // was awaited.
        controls_.panel->Clear();
        host_.SetStatus("No se pudo leer " + PathDisplayText(copying_.path) + ": " + failure);
    });
    connect(editorCopier_, &InsideCopier::Made, this, [this](quint64, const QByteArray& copy) {
        ReportingFailures([&] {
            // The match has to point at the copy before it is opened; after that it is handled
            // like any file's.
            ReadFromCopy(editorCopying_, copy);
            OpenMatchInEditor(editorCopying_);
        });
    });
    connect(editorCopier_, &InsideCopier::Failed, this, [this](quint64, const QString& failure) {
        host_.SetStatus("No se pudo leer " + PathDisplayText(editorCopying_.path) + ": " + failure);
    });
    // A file that cannot be read up to the match still opens, at its start.
    connect(editorLocator_, &preview::LineLocator::Failed, this, [this](quint64 ticket) {
        if (ticket == editorTicket_) {
            ReportingFailures([&] { StartEditor(editorPath_, {1, 1}); });
        }
    });
}

// ----- Preview -----

void PreviewController::Vistaprevia1Click() {
    PreviewPanel* panel = controls_.panel;
    if (!controls_.previewItem->isChecked()) {
        // Stops the copy before the panel is emptied. Clear also drops the panel's request, so
        // resizing it later reads no file.
        copier_->Cancel();
        panel->Clear();
        panel->hide();
        controls_.grid->setMinimumHeight(gridMinimumHeight_);
        return;
    }
    // The two share the table's room rather than make the window taller.
    controls_.grid->setMinimumHeight(DesignPx(SharedMinimumHeight));
    panel->show();
    const QList<int> sizes = controls_.splitter->sizes();
    // Only a panel squeezed below its minimum gets new sizes: of 500 pixels the table keeps 300
    // and the panel takes 200. A height the user chose stays.
    if (sizes.size() == 2 && sizes[1] < panel->minimumHeight()) {
        const int total = sizes[0] + sizes[1];
        controls_.splitter->setSizes({total - total * 2 / 5, total * 2 / 5});
    }
    ShowPreviewOfCurrentRow();
}

void PreviewController::ShowPreviewOfCurrentRow() {
    // The grid calls this on each change of cell, so with the preview off it must return before
    // reading anything.
    if (!controls_.previewItem->isChecked()) {
        return;
    }
    // Comes before every other exit: a copy still being made for the row before would otherwise
    // replace what this row shows.
    copier_->Cancel();
    ResultsModel::Match match;
    const GridCell cell = controls_.grid->CurrentCell();
    if (!cell.IsValid() || !ReadFileMatch(*controls_.results, cell.row, match)) {
        controls_.panel->Clear();
        return;
    }
    // A member's or a document's row: its bytes or its text, from a copy,
    // made first where it was not yet.
    if (!ReadAsOwnFile(match)) {
        // Kept because the copier's answer brings only the copy, and the position, encoding and
        // quote are still needed then.
        copying_ = match;
        controls_.panel->ShowPreparing();
        copier_->Request(match.path, match.member, match.inText);
        return;
    }
    controls_.panel->ShowMatch(RequestOf(match));
}

void PreviewController::ShowPreviewOfCopy(const QByteArray& copy) {
    // The item may have been unticked while the copy was being made.
    if (!controls_.previewItem->isChecked()) {
        return;
    }
    // RequestOf takes the path from the match, so the match must be turned to the copy first.
    ReadFromCopy(copying_, copy);
    controls_.panel->ShowMatch(RequestOf(copying_));
}

// A quote's line and column, when the file's kept index finds them at once;
// otherwise nothing this time, and the lines are counted meanwhile for the
// next time.
QString PreviewController::QuoteLineColumn(GridCell cell) const {
    ResultsModel::Match match;
    // Inside a file, only a copy made already: a tooltip reads no archive.
    if (cell.col != 2 || !ReadFileMatch(*controls_.results, cell.row, match) ||
        !ReadAsOwnFile(match)) {
        return {};
    }
    const std::int64_t offset = match.position - 1;
    if (const auto where = locator_->Quick(match.path, offset, match.encoding)) {
        return preview::LineColumnText(*where);
    }
    // Prefetch and not Locate: this locator is the panel's, and a Locate would cancel the count
    // the preview is waiting for.
    locator_->Prefetch(match.path, offset, match.encoding);
    return {};
}

// ----- Editor -----

const EditorCommand& PreviewController::CurrentEditorCommand() const {
    // Asks the desktop only while no command is held. A suggestion that cannot be parsed becomes
    // the empty command, so the result is always usable and the desktop is not asked again until
    // ForgetEditorCommand.
    if (!command_) {
        command_ = EditorCommand::Parse(DefaultEditorCommand(DesktopFacts::FromSystem()));
        if (!command_) {
            command_ = EditorCommand();  // the desktop's opener
        }
    }
    return *command_;
}

QString PreviewController::EditorCommandText() const {
    return CurrentEditorCommand().Text();
}

bool PreviewController::SetEditorCommandText(const QString& text) {
    // Parsed into a local first, so that a text that fails leaves both command_ and commandChosen_
    // as they were.
    std::optional<EditorCommand> command = EditorCommand::Parse(text.trimmed());
    if (!command) {
        return false;
    }
    command_ = std::move(command);
    commandChosen_ = true;
    return true;
}

void PreviewController::ForgetEditorCommand() {
    // With command_ empty, the next CurrentEditorCommand asks the desktop again.
    command_.reset();
    commandChosen_ = false;
}

void PreviewController::Editor1Click() {
    // Calling an empty std::function would throw.
    if (!AskEditorCommand) {
        return;
    }
    const std::optional<QString> text = AskEditorCommand(EditorCommandText());
    if (!text) {
        return;
    }
    CommandWords::Error error = CommandWords::Error::None;
    // This parse is for the error code, which SetEditorCommandText does not return; that method
    // then parses the trimmed text and keeps it.
    if (EditorCommand::Parse(*text, &error)) {
        SetEditorCommandText(*text);
        host_.SetStatus(QString());
    } else {
        host_.SetStatus(CommandWordsErrorText(error));
    }
}

void PreviewController::OpenInEditor(qint64 gridRow) {
    ResultsModel::Match match;
    if (!ReadFileMatch(*controls_.results, gridRow, match)) {
        return;
    }
    // Opening another row replaces the one still waiting, so that two quick requests do not start
    // two editors.
    editorCopier_->Cancel();
    if (!ReadAsOwnFile(match)) {
        // Opens once the copy of the member or the text is made.
        editorLocator_->Cancel();
        // An answer already queued when the count was cancelled then no longer matches the ticket.
        editorTicket_ = 0;
        editorCopying_ = match;
        editorCopier_->Request(match.path, match.member, match.inText);
        host_.SetStatus("Preparando " + PathDisplayText(match.path) + "...");
        return;
    }
    OpenMatchInEditor(match);
}

void PreviewController::OpenMatchInEditor(const ResultsModel::Match& match) {
    // Also reached from the copier's answer, so it drops any earlier count itself. The desktop's
    // opener takes no line or column, and is handled before any counting.
    editorLocator_->Cancel();
    editorTicket_ = 0;
    if (CurrentEditorCommand().IsDesktopOpener()) {
        host_.OpenFile(match.path);
        return;
    }
    const std::int64_t offset = match.position - 1;
    // Asks the panel's locator, which may already hold this file's index from the preview; only a
    // long count goes to editorLocator_.
    if (const auto where = locator_->Quick(match.path, offset, match.encoding)) {
        StartEditor(match.path, *where);
        return;
    }
    // Deep in a large file: the editor starts once the lines are counted.
    editorPath_ = match.path;
    // The answer carries a ticket and a place but no path, hence editorPath_, set just before.
    editorTicket_ = editorLocator_->Locate(match.path, offset, match.encoding);
    host_.SetStatus("Contando las líneas de " + PathDisplayText(match.path) + "...");
}

void PreviewController::StartEditor(const QByteArray& path, const preview::LineColumn& where) {
    editorTicket_ = 0;
    // The command is read now and not when the count began, so one set in between is the one used.
    const QList<QByteArray> arguments =
        CurrentEditorCommand().Arguments(path, where.line, where.column);
    // Without arguments there is no program to start, and front() below needs at least one.
    if (arguments.isEmpty()) {
        return;
    }
    if (StartDetached(arguments)) {
        host_.SetStatus(QString());
    } else {
        host_.SetStatus(EditorFailureText(arguments.front()));
    }
}
