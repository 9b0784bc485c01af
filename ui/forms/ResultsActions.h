#pragma once
// What the window does with its results beyond showing them: the results
// grid's context menu (open a row's file or its folder, copy the selected
// cells or every match) and the export of every match to a CSV file, or to a
// JSON Lines file where its name ends in ".jsonl".
//
// Owned by the window, which it reaches through ResultsHost; the menu items
// act on the row under the menu, copy on the grid's selection. An export runs
// as the window's long command: the inputs are disabled, events are
// dispatched between steps, and "Detiene", Escape or a close cancels it.

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QtGlobal>
#include <functional>

#include "ui/results/GridCells.h"

class InsideCopier;
class QAction;
class QMenu;
class QShortcut;
class ResultsHost;

class ResultsActions final : public QObject {
    Q_OBJECT
  public:
    explicit ResultsActions(ResultsHost& host, QObject* parent);

    QMenu* PopupMenu1 = nullptr;
    QAction* Abreelarchivo1 = nullptr;
    QAction* Abrelacarpeta1 = nullptr;
    QAction* Copia1 = nullptr;
    QAction* Copiatodo1 = nullptr;
    // The row under the menu, or the current row with Shift+Enter, in the
    // editor at its match.
    QAction* Abreeneleditor1 = nullptr;

    // The file to export to; empty when the user cancels. The default asks
    // with a save dialog, suggesting a name in the user's documents folder
    // (one in the searched folder would turn up in the next search); its
    // kinds are CSV and JSON Lines.
    std::function<QString()> ChooseExportFile;
    // Tells why an export failed; the default is a warning box.
    std::function<void(const QString& message)> ShowExportFailure;
    // Asks the desktop's file manager to show a file selected in its folder;
    // calls otherwise, at once or later, when no file manager did. The default
    // asks over D-Bus (org.freedesktop.FileManager1.ShowItems) where there is
    // a session bus.
    using ItemShower = std::function<void(const QByteArray& file, std::function<void()> otherwise)>;
    ItemShower ShowInFileManager;

    // Grid rows: row 1 is the table's first row. Rows without a file do nothing.
    // A member opens from a copy of its bytes, made first on a worker thread
    // where it was not yet; a newer open cancels one still waiting.
    void OpenRowFile(qint64 gridRow);
    void ShowRowFolder(qint64 gridRow);
    // The selected cells, or every match row, as tab-separated lines to the
    // clipboard. A copy runs like an export, with its progress in the status
    // line; a text longer than CopyLimitBytes is not copied, and the user is
    // asked whether to export the results instead. While a search runs, the
    // copy is made at once, within the same limit.
    void CopySelection();
    void CopyAllMatches();
    // Bytes of text (UTF-8) a copy may put on the clipboard.
    qint64 CopyLimitBytes = qint64{64} << 20;
    // Asks, for the command named, whether to export instead of copying
    // more text than the limit; the default is a question box.
    std::function<bool(const QString& command)> AskExportInstead;
    // "Exporta resultados...": asks for a file and writes every match row
    // into it; does nothing while the item is disabled.
    void ExportResults();
    // Whether the window lets an export start (false while a search or an
    // export runs); the item also needs match rows.
    void SetExportAllowed(bool allowed);

  private:
    enum class CopyOutcome { Copied, Canceled, TooLarge, OutOfMemory };

    void CreateMenu();
    void CopyRange(CellRange range, const QString& command);
    CopyOutcome CopyToClipboard(CellRange range, bool dispatch);
    bool AskToExportInstead(const QString& command);
    QString CopyLimitText() const;
    QString ShownRowsNote() const;
    void ConnectHandlers();
    void ShowMenu(QPoint viewportPoint);
    void UpdateExportEnabled();
    // The file of a match row; empty for any other row.
    QByteArray RowFile(qint64 gridRow) const;
    void WriteExport(const QString& path);
    QString AskExportFile();
    void ShowInFileManagerOverDBus(const QByteArray& file, std::function<void()> otherwise);

    ResultsHost& form_;
    InsideCopier* copier_ = nullptr;  // of members to open
    QByteArray copyingPath_;          // the archive of the member being copied
    QShortcut* copyShortcut_ = nullptr;
    void CreateEditorItem();
    void OpenCurrentRowInEditor();
    qint64 menuRow_ = -1;
    bool exportAllowed_ = true;
};
