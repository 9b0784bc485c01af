#pragma once
// How the window looks at a match in its file: "Vista previa" (F3) shows the current
// row's match in the panel under the results table; a quote's tooltip adds its line
// and column when they are known at once; "Abre en el editor" opens a match row's file
// at the match with the command set in "Editor...". The window creates and lays out
// the widgets; this drives them, and reaches the window only through PreviewHost.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "ui/editor/EditorCommand.h"
#include "ui/results/GridCells.h"
#include "ui/results/ResultsModel.h"

class InsideCopier;
class QAction;
class QSplitter;
class PreviewPanel;
class ResultsGrid;
namespace preview {
class LineLocator;
struct LineColumn;
}  // namespace preview

// What the preview and the editor need of the window that holds them.
class PreviewHost {
  public:
    virtual ~PreviewHost() = default;
    virtual void SetStatus(const QString& text) = 0;
    // A file to the program the desktop associates with it: the editor command
    // when none is set.
    virtual void OpenFile(const QByteArray& path) = 0;
};

// The widgets the controller drives.
struct PreviewControls {
    ResultsModel* results = nullptr;
    ResultsGrid* grid = nullptr;
    // The results table above, the panel below it.
    QSplitter* splitter = nullptr;
    // Hidden until "Vista previa" is ticked; its locator also serves the tooltips.
    PreviewPanel* panel = nullptr;
    QAction* previewItem = nullptr;  // "Vista previa", checkable
    QAction* editorItem = nullptr;   // "Editor..."
};

class PreviewController final : public QObject {
    Q_OBJECT

  public:
    // With the preview shown, the table and the panel share the table's room:
    // each keeps at least this many design pixels.
    static constexpr int SharedMinimumHeight = 90;

    PreviewController(PreviewHost& host, const PreviewControls& controls, QObject* parent);

    // "Vista previa" ticked or not: the panel shows or hides.
    void Vistaprevia1Click();
    // "Editor...": asks for the command; one that cannot be split leaves the
    // command before, and the status line says why.
    void Editor1Click();
    // Opens a match row's file in the editor at the match's line and column;
    // where counting the lines takes a while, once they are counted.
    void OpenInEditor(qint64 gridRow);

    // The editor command, with {archivo}, {línea} and {columna}; until one is
    // set, the one the desktop suggests; empty for the desktop's opener.
    QString EditorCommandText() const;
    // False, keeping the command before, when the text cannot be split.
    bool SetEditorCommandText(const QString& text);
    // The user set the command, rather than the desktop suggesting it.
    bool EditorCommandChosen() const { return commandChosen_; }
    // Back to the one the desktop suggests, found again when next needed.
    void ForgetEditorCommand();
    // Asks for the editor command, showing the current one; nothing when the
    // user cancels. Tests replace it; the default is an input dialog.
    std::function<std::optional<QString>(const QString& current)> AskEditorCommand;

  private:
    // Reads the file only while the panel shows, and only around the match.
    void ShowPreviewOfCurrentRow();
    QString QuoteLineColumn(GridCell cell) const;
    // The row's match, read from its copy, once it is made.
    void ShowPreviewOfCopy(const QByteArray& copy);
    void OpenMatchInEditor(const ResultsModel::Match& match);
    const EditorCommand& CurrentEditorCommand() const;
    void StartEditor(const QByteArray& path, const preview::LineColumn& where);

    PreviewHost& host_;
    PreviewControls controls_;
    // The grid's own, restored when the panel hides.
    int gridMinimumHeight_ = 0;
    // The panel's line index, which the quotes' tooltips share; and the
    // editor's own, whose counts then never cancel the preview's.
    preview::LineLocator* locator_ = nullptr;
    preview::LineLocator* editorLocator_ = nullptr;
    quint64 editorTicket_ = 0;
    // A row inside a file waits for its copy, made on a worker thread: the
    // preview's, and the editor's, so that neither cancels the other.
    InsideCopier* copier_ = nullptr;
    ResultsModel::Match copying_;
    InsideCopier* editorCopier_ = nullptr;
    ResultsModel::Match editorCopying_;
    QByteArray editorPath_;
    // Found from the desktop when first needed.
    mutable std::optional<EditorCommand> command_;
    bool commandChosen_ = false;
};
