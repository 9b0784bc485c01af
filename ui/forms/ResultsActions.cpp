/*
 * Turns menu choices, keys and double clicks on the results grid into actions on the file behind a
 * row, and writes the shown rows to a file. ShowMenu keeps the row under the pointer in menuRow_,
 * which the menu's open items read when they are triggered. A document opens at once, while a
 * member of an archive goes through copier_, whose signals finish the job later. An export goes
 * from ExportResults through the host's RunLongCommand to WriteExport, which dispatches events
 * between steps and stops when search::StopRequested is set.
 */
#include "ui/forms/ResultsActions.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QStandardPaths>
#include <algorithm>
#include <utility>

#include "search/SearchFile.h"
#include "ui/common/DisplayText.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/NativePath.h"
#include "ui/forms/DesktopOpener.h"
#include "ui/forms/ResultsHost.h"
#include "ui/preview/FileMatchLines.h"
#include "ui/preview/InsideCopier.h"
#include "ui/preview/InsideCopies.h"
#include "ui/forms/WindowsShell.h"
#include "ui/results/CsvExport.h"
#include "ui/results/JsonLinesExport.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/ResultsText.h"

#ifdef TIVOZA_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#endif

namespace {

// Long enough for a file manager that D-Bus starts on demand.
constexpr int kFileManagerTimeoutMs = 10000;

// A file named *.jsonl gets JSON Lines; any other, CSV.
bool IsJsonLinesFile(const QString& path) {
    // suffix() is what follows the last dot, so "datos.JSONL" gets JSON Lines and
    // "datos.jsonl.csv" gets CSV.
    return QFileInfo(path).suffix().compare(QStringLiteral("jsonl"), Qt::CaseInsensitive) == 0;
}

// Works on the path's bytes, so names in any encoding survive. "/home/a.txt" has its last
// separator at 5 and gives "/home"; "/a.txt" has it at 0 and keeps it, giving "/"; "a.txt" has
// none, so slash ends at -1 and the result is empty.
QByteArray ParentFolder(const QByteArray& file) {
    qsizetype slash = file.size() - 1;
    while (slash >= 0 && !IsSeparator(file[slash])) {
        --slash;
    }
    return slash <= 0 ? file.left(slash + 1) : file.left(slash);
}

}  // namespace

ResultsActions::ResultsActions(ResultsHost& host, QObject* parent)
    : QObject(parent), form_(host), copier_(new InsideCopier(this)) {
    setObjectName("ResultsActions1");
    connect(copier_, &InsideCopier::Made, this, [this](quint64, const QByteArray& copy) {
        // The "Preparando" text goes before the file opens, so that a status set by OpenFile is
        // not wiped.
        form_.SetStatus(QString());
        form_.OpenFile(copy);
    });
    connect(copier_, &InsideCopier::Failed, this, [this](quint64, const QString& failure) {
        form_.SetStatus("No se pudo abrir " + PathDisplayText(copyingPath_) + ": " + failure);
    });
    // The defaults are set as replaceable functions, so a caller can put its own in place of a
    // dialog or the desktop. ChooseExportFile, ShowExportFailure and ShowInFileManager may also be
    // emptied: their callers test them first.
    ChooseExportFile = [this] { return AskExportFile(); };
    ShowExportFailure = [this](const QString& message) {
        QMessageBox box(QMessageBox::Warning, "Error", message, QMessageBox::Ok, form_.Window());
        box.setObjectName("ExportFailure");
        // The message can hold a file name, and Qt would otherwise take text that looks like HTML
        // for markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    AskExportInstead = [this](const QString& command) { return AskToExportInstead(command); };
    ShowInFileManager = [this](const QByteArray& file, std::function<void()> otherwise) {
#ifdef _WIN32
        if (!windowsshell::ShowSelected(file)) {
            otherwise();
        }
#else
        ShowInFileManagerOverDBus(file, std::move(otherwise));
#endif
    };
    // The order matters: CreateEditorItem inserts into the menu that CreateMenu builds, and
    // ConnectHandlers needs the items and the copy shortcut to exist.
    CreateMenu();
    CreateEditorItem();
    ConnectHandlers();
    UpdateExportEnabled();
}

// After "Abre la carpeta". Shift+Enter and Shift+Return on the grid, as the
// menu shows; Enter alone opens with the associated program.
void ResultsActions::CreateEditorItem() {
    ResultsGrid* grid = form_.Grid();
    Abreeneleditor1 = new QAction("Abre en el &editor", PopupMenu1);
    Abreeneleditor1->setObjectName("Abreeneleditor1");
    Abreeneleditor1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return));
    Abreeneleditor1->setShortcutContext(Qt::WidgetShortcut);
    // The item only shows the key, which some platforms hide in context menus unless told
    // otherwise. The QShortcut objects below, owned by the grid, do the work.
    Abreeneleditor1->setShortcutVisibleInContextMenu(true);
    // Index 2 is the separator CreateMenu put after the two open items, so this one lands just
    // before it. A new item ahead of the separator there would shift the index.
    PopupMenu1->insertAction(PopupMenu1->actions().at(2), Abreeneleditor1);
    connect(Abreeneleditor1, &QAction::triggered, this,
            [this] { ReportingFailures([&] { form_.OpenInEditor(menuRow_); }); });
    // Qt matches the keypad's Enter without its keypad modifier too.
    for (const QKeyCombination key : {Qt::SHIFT | Qt::Key_Return, Qt::SHIFT | Qt::Key_Enter}) {
        auto* shortcut =
            new QShortcut(QKeySequence(key), grid, nullptr, nullptr, Qt::WidgetShortcut);
        ConnectReporting(shortcut, &QShortcut::activated, this,
                         &ResultsActions::OpenCurrentRowInEditor);
    }
}

void ResultsActions::OpenCurrentRowInEditor() {
    // The keys work without the menu, so the row comes from the grid's current cell and not from
    // menuRow_, which may be left from an earlier menu.
    const GridCell cell = form_.Grid()->CurrentCell();
    if (cell.IsValid()) {
        form_.OpenInEditor(cell.row);
    }
}

void ResultsActions::CreateMenu() {
    ResultsGrid* grid = form_.Grid();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(grid);
    PopupMenu1->setObjectName("PopupMenu1");
    const std::pair<QAction**, const char*> items[] = {
        {&Abreelarchivo1, "Abreelarchivo1"},
        {&Abrelacarpeta1, "Abrelacarpeta1"},
        {&Copia1, "Copia1"},
        {&Copiatodo1, "Copiatodo1"},
    };
    // Matched to items by position: a caption and its entry must move together.
    const QString captions[] = {"Abre el &archivo", "Abre la car&peta", "&Copia", "Copia &todo"};
    for (std::size_t i = 0; i < std::size(items); ++i) {
        if (i == 2) {
            PopupMenu1->addSeparator();
        }
        QAction* item = PopupMenu1->addAction(captions[i]);
        item->setObjectName(items[i].second);
        *items[i].first = item;
    }
    // The menu shows the key; the grid's own shortcut does the copying, so
    // that Ctrl+C works whatever the menu last showed enabled.
    Copia1->setShortcut(QKeySequence::Copy);
    Copia1->setShortcutContext(Qt::WidgetShortcut);
    Copia1->setShortcutVisibleInContextMenu(true);
    copyShortcut_ = new QShortcut(QKeySequence::Copy, grid, nullptr, nullptr, Qt::WidgetShortcut);
}

void ResultsActions::ConnectHandlers() {
    ResultsGrid* grid = form_.Grid();
    // What the user triggers runs under ReportingFailures or ConnectReporting, because Qt does not
    // support exceptions thrown through its event loop.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](QPoint point) { ReportingFailures([&] { ShowMenu(point); }); });
    connect(grid, &ResultsGrid::RowActivated, this,
            [this](qint64 gridRow) { ReportingFailures([&] { OpenRowFile(gridRow); }); });
    connect(Abreelarchivo1, &QAction::triggered, this,
            [this] { ReportingFailures([&] { OpenRowFile(menuRow_); }); });
    connect(Abrelacarpeta1, &QAction::triggered, this,
            [this] { ReportingFailures([&] { ShowRowFolder(menuRow_); }); });
    ConnectReporting(Copia1, &QAction::triggered, this, &ResultsActions::CopySelection);
    ConnectReporting(copyShortcut_, &QShortcut::activated, this, &ResultsActions::CopySelection);
    ConnectReporting(Copiatodo1, &QAction::triggered, this, &ResultsActions::CopyAllMatches);
    ConnectReporting(form_.ExportItem(), &QAction::triggered, this, &ResultsActions::ExportResults);

    // Rows arrive, go and are cleared away through the model's signals.
    const ResultsModel* model = form_.Results();
    // These two signals have the same type, so one loop can take both; modelReset has another
    // signature and is connected on its own.
    for (const auto signal : {&ResultsModel::rowsInserted, &ResultsModel::rowsRemoved}) {
        connect(model, signal, this, &ResultsActions::UpdateExportEnabled);
    }
    connect(model, &ResultsModel::modelReset, this, &ResultsActions::UpdateExportEnabled);
}

// ----- Context menu -----

void ResultsActions::ShowMenu(QPoint viewportPoint) {
    const ResultsGrid& grid = *form_.Grid();
    const GridCell cell = grid.CellAt(viewportPoint);
    // With no cell under the pointer the row is -1, for which RowFile answers empty, so the three
    // open items are disabled.
    menuRow_ = cell.IsValid() ? cell.row : -1;
    const bool rowHasFile = !RowFile(menuRow_).isEmpty();
    Abreelarchivo1->setEnabled(rowHasFile);
    Abrelacarpeta1->setEnabled(rowHasFile);
    Abreeneleditor1->setEnabled(rowHasFile);
    Copia1->setEnabled(!grid.SelectedRange().IsEmpty());
    Copiatodo1->setEnabled(form_.Results()->MatchRowCount() > 0);
    // popup returns at once and the choice comes later, which is why the row is kept in a member.
    PopupMenu1->popup(grid.viewport()->mapToGlobal(viewportPoint));
}

QByteArray ResultsActions::RowFile(qint64 gridRow) const {
    ResultsModel::Match match;
    // The test for rows below 1 comes first, so the model is not asked about the header row or the
    // -1 of no row. A negative fileGridRow marks a row with no file to open.
    if (gridRow < 1 || !form_.Results()->ReadMatch(gridRow, match) || match.fileGridRow < 0) {
        return {};
    }
    return match.path;
}

void ResultsActions::OpenRowFile(qint64 gridRow) {
    ResultsModel::Match match;
    // The same tests as in RowFile, made here because the member's name is needed besides the
    // path.
    if (gridRow < 1 || !form_.Results()->ReadMatch(gridRow, match) || match.fileGridRow < 0) {
        return;
    }
    if (match.member.isEmpty()) {
        form_.OpenFile(match.path);  // a document opens as itself
        return;
    }
    // A member opens from a read-only copy of its bytes.
    copier_->Cancel();
    // An empty answer means that no copy is at hand yet; then the copier is asked, and its Made or
    // Failed signal ends the wait.
    const QByteArray copy = InsideCopies::Program().MadeCopyOf(match.path, match.member, false);
    if (!copy.isEmpty()) {
        form_.OpenFile(copy);
        return;
    }
    // Set before the request, since the Failed handler names this file. One path is enough because
    // the earlier request was cancelled above.
    copyingPath_ = match.path;
    copier_->Request(match.path, match.member, false);
    form_.SetStatus("Preparando " + PathDisplayText(match.path) + "...");
}

void ResultsActions::ShowRowFolder(qint64 gridRow) {
    const QByteArray file = RowFile(gridRow);
    if (file.isEmpty()) {
        return;
    }
    const QByteArray folder = ParentFolder(file);
    // The file manager selects the file when it can; otherwise the folder
    // opens like any other path.
    const ResultsHost::Opener show = [this, file](const QByteArray& path,
                                                  std::function<void()> failed) {
        // Everything is captured by value: the file manager may answer long after this method has
        // returned.
        auto openFolder = [opener = form_.AssociatedProgramOpener(), path, failed] {
            if (opener) {
                opener(path, failed);
            }
        };
        if (ShowInFileManager) {
            ShowInFileManager(file, std::move(openFolder));
        } else {
            openFolder();
        }
    };
    // The host is given the folder as the path to open, while show keeps the file itself for the
    // file manager to select.
    form_.OpenOnDesktop(folder, "Abriendo la carpeta " + PathDisplayText(folder) + "...", show);
}

void ResultsActions::ShowInFileManagerOverDBus(const QByteArray& file,
                                               std::function<void()> otherwise) {
#ifdef TIVOZA_HAS_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems");
        // The encoded URL is plain ASCII, so Latin-1 loses nothing, and bytes that are not UTF-8
        // travel as percent escapes.
        call << QStringList{QString::fromLatin1(LocalFileUrl(file).toEncoded())} << QString();
        // The call does not block the window. An answer that has not come after 10000 ms counts as
        // an error, and the folder is then opened the other way.
        auto* watcher =
            new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [watcher, otherwise = std::move(otherwise)] {
                    // Deleted later, because the watcher is still emitting the signal that runs
                    // this lambda.
                    watcher->deleteLater();
                    if (watcher->isError()) {
                        ReportingFailures(otherwise);
                    }
                });
        // The callback now belongs to the lambda; going on would call a moved-from function below.
        return;
    }
#else
    Q_UNUSED(file);
#endif
    // Reached when D-Bus support is not built in or there is no session bus.
    otherwise();
}

// ----- Export -----

void ResultsActions::SetExportAllowed(bool allowed) {
    exportAllowed_ = allowed;
    UpdateExportEnabled();
}

void ResultsActions::UpdateExportEnabled() {
    form_.ExportItem()->setEnabled(exportAllowed_ && !form_.Searching() &&
                                   form_.Results()->MatchRowCount() > 0);
}

// What an export of a sorted or filtered table took.
QString ResultsActions::ShownRowsNote() const {
    return QStringLiteral("las %1 filas mostradas, en el orden mostrado")
        .arg(form_.Results()->MatchRowCount());
}

QString ResultsActions::AskExportFile() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may name a documents folder that does not exist, or none at all.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    const QString csv = QStringLiteral("CSV (*.csv)");
    const QString jsonLines = QStringLiteral("JSON Lines (*.jsonl)");
    QString chosenKind;
    QString path = QFileDialog::getSaveFileName(form_.Window(), "Exporta resultados",
                                                QDir(folder).filePath("resultados.csv"),
                                                csv + ";;" + jsonLines, &chosenKind);
    // A name typed without an extension takes the chosen kind's, which
    // decides the format.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        // "informe" becomes "informe.jsonl" when JSON Lines was chosen and "informe.csv"
        // otherwise.
        path += chosenKind == jsonLines ? ".jsonl" : ".csv";
    }
    return path;
}

void ResultsActions::ExportResults() {
    // Refreshed first, because a search can begin or end without a signal from the model, leaving
    // the item's state out of date.
    UpdateExportEnabled();
    if (!form_.ExportItem()->isEnabled() || !ChooseExportFile) {
        return;
    }
    const QString path = ChooseExportFile();
    if (!path.isEmpty()) {
        // path is captured by reference, so the host has to run the command before RunLongCommand
        // returns.
        form_.RunLongCommand([&] { WriteExport(path); });
    }
}

void ResultsActions::WriteExport(const QString& path) {
    // Kept before the first progress text replaces it, for the cancelled case.
    const QString before = form_.StatusText();
    const auto showProgress = [this](qint64 written, qint64 total) {
        form_.SetStatus(QStringLiteral("Exportando: %1 de %2 filas").arg(written).arg(total));
    };
    const ResultsModel& model = *form_.Results();
    showProgress(0, model.MatchRowCount());
    // Both exporters have the same signature, so the rest does not depend on the format.
    const auto exportTo = IsJsonLinesFile(path) ? ExportJsonLines : ExportCsv;
    // Counting a large file's lines takes a while between two steps: the window
    // answers meanwhile, and "Detiene" stops the count as it stops the export.
    preview::FileMatchLines matchLines(model, [] {
        QCoreApplication::processEvents();
        return !search::StopRequested;
    });
    const auto step = [&](qint64 written, qint64 total) {
        showProgress(written, total);
        // Events go before the test, so a "Detiene" pressed since the last step stops the export
        // at this one; false asks the exporter to stop.
        QCoreApplication::processEvents();
        return !search::StopRequested;
    };
    const ExportResult result = exportTo(model, path, step, &matchLines);
    switch (result.outcome) {
        case ExportOutcome::Saved:
            // With 12 rows left by a filter, the text ends in ": las 12 filas mostradas, en el
            // orden mostrado"; when all rows are shown the note is left out.
            form_.SetStatus("Resultados exportados a " + QDir::toNativeSeparators(path) +
                            (model.ShowsAllRows() ? QString() : ": " + ShownRowsNote()));
            break;
        case ExportOutcome::Canceled:
            // Nothing was written: the window is as it was before.
            form_.SetStatus(before);
            break;
        case ExportOutcome::Failed:
            form_.SetStatus(result.message);
            if (ShowExportFailure) {
                ShowExportFailure(result.message);
            }
            break;
    }
}
