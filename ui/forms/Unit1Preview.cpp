// The main window's look at a match in its file: "Vista previa", the panel
// under the results table; the quotes' line and column; and "Abre en el
// editor" with its command, set in "Editor...".
#include <QAction>
#include <QInputDialog>
#include <QKeySequence>
#include <QMenu>
#include <QSplitter>

#include "ui/common/DesignScale.h"
#include "ui/common/DisplayText.h"
#include "ui/common/UnexpectedError.h"
#include "ui/editor/DefaultEditor.h"
#include "ui/forms/Unit1.h"
#include "ui/preview/LineLocator.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

namespace {

// With the preview shown, the table and the panel share the table's room:
// each keeps at least this many design pixels.
constexpr int kSharedMinimumHeight = 90;

// The file of a match row, and where the match lies in it; false for rows
// without a file.
bool ReadFileMatch(const ResultsModel& model, qint64 gridRow, ResultsModel::Match& match) {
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
        const qsizetype from = match.shape->before + 1;
        const qsizetype to = match.quote.size() - match.shape->after - 1;
        if (to > from) {
            request.matched = match.quote.mid(from, to - from);
            request.length = to - from;
        }
    }
    return request;
}

}  // namespace

void TForm1::CreatePreview() {
    Locator = new preview::LineLocator(this);
    EditorLocator = new preview::LineLocator(this);

    Opciones1->addSeparator();
    Vistaprevia1 = Opciones1->addAction("&Vista previa");
    Vistaprevia1->setObjectName("Vistaprevia1");
    Vistaprevia1->setCheckable(true);
    Vistaprevia1->setChecked(false);
    Vistaprevia1->setShortcut(QKeySequence(Qt::Key_F3));
    Editor1 = Opciones1->addAction("E&ditor...");
    Editor1->setObjectName("Editor1");

    PreviewPanel1 = new PreviewPanel(Locator, Splitter2);
    PreviewPanel1->setObjectName("PreviewPanel1");
    PreviewPanel1->setMinimumHeight(DesignPx(kSharedMinimumHeight));
    Splitter2->addWidget(PreviewPanel1);
    // A larger window gives both more room, the table the larger share.
    Splitter2->setStretchFactor(0, 3);
    Splitter2->setStretchFactor(1, 2);
    PreviewPanel1->hide();
    GridMinimumHeight = StringGrid1->minimumHeight();

    AskEditorCommand = [this](const QString& current) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(
            this, "Editor",
            "Orden que abre un archivo en el editor, con {archivo}, {línea} y {columna}.\n"
            "Vacía: el programa asociado al archivo.",
            QLineEdit::Normal, current, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };

    ConnectReporting(Vistaprevia1, &QAction::toggled, this, &TForm1::Vistaprevia1Click);
    ConnectReporting(Editor1, &QAction::triggered, this, &TForm1::Editor1Click);
    ConnectReporting(StringGrid1, &ResultsGrid::CurrentCellChanged, this,
                     &TForm1::ShowPreviewOfCurrentRow);
    StringGrid1->SetToolTipAddition([this](GridCell cell) { return QuoteLineColumn(cell); });
    connect(EditorLocator, &preview::LineLocator::Located, this,
            [this](quint64 ticket, preview::LineColumn where) {
                if (ticket == EditorTicket) {
                    ReportingFailures([&] { StartEditor(EditorPath, where); });
                }
            });
    // A file that cannot be read up to the match still opens, at its start.
    connect(EditorLocator, &preview::LineLocator::Failed, this, [this](quint64 ticket) {
        if (ticket == EditorTicket) {
            ReportingFailures([&] { StartEditor(EditorPath, {1, 1}); });
        }
    });
}

// ----- Preview -----

void TForm1::Vistaprevia1Click() {
    if (!Vistaprevia1->isChecked()) {
        PreviewPanel1->Clear();
        PreviewPanel1->hide();
        StringGrid1->setMinimumHeight(GridMinimumHeight);
        return;
    }
    // The two share the table's room rather than make the window taller.
    StringGrid1->setMinimumHeight(DesignPx(kSharedMinimumHeight));
    PreviewPanel1->show();
    const QList<int> sizes = Splitter2->sizes();
    if (sizes.size() == 2 && sizes[1] < PreviewPanel1->minimumHeight()) {
        const int total = sizes[0] + sizes[1];
        Splitter2->setSizes({total - total * 2 / 5, total * 2 / 5});
    }
    ShowPreviewOfCurrentRow();
}

// Reads the file only while the panel shows, and only around the match.
void TForm1::ShowPreviewOfCurrentRow() {
    if (!Vistaprevia1->isChecked()) {
        return;
    }
    ResultsModel::Match match;
    const GridCell cell = StringGrid1->CurrentCell();
    if (!cell.IsValid() || !ReadFileMatch(*Model, cell.row, match)) {
        PreviewPanel1->Clear();
        return;
    }
    PreviewPanel1->ShowMatch(RequestOf(match));
}

// A quote's line and column, when the file's kept index finds them at once;
// otherwise nothing this time, and the lines are counted meanwhile for the
// next time.
QString TForm1::QuoteLineColumn(GridCell cell) const {
    ResultsModel::Match match;
    if (cell.col != 2 || !ReadFileMatch(*Model, cell.row, match)) {
        return {};
    }
    const std::int64_t offset = match.position - 1;
    if (const auto where = Locator->Quick(match.path, offset, match.encoding)) {
        return preview::LineColumnText(*where);
    }
    Locator->Prefetch(match.path, offset, match.encoding);
    return {};
}

// ----- Editor -----

const EditorCommand& TForm1::CurrentEditorCommand() const {
    if (!EditorCommand1) {
        EditorCommand1 = EditorCommand::Parse(DefaultEditorCommand(DesktopFacts::FromSystem()));
        if (!EditorCommand1) {
            EditorCommand1 = EditorCommand();  // the desktop's opener
        }
    }
    return *EditorCommand1;
}

QString TForm1::EditorCommandText() const {
    return CurrentEditorCommand().Text();
}

bool TForm1::SetEditorCommandText(const QString& text) {
    std::optional<EditorCommand> command = EditorCommand::Parse(text.trimmed());
    if (!command) {
        return false;
    }
    EditorCommand1 = std::move(command);
    EditorCommandChosen = true;
    return true;
}

void TForm1::Editor1Click() {
    if (!AskEditorCommand) {
        return;
    }
    const std::optional<QString> text = AskEditorCommand(EditorCommandText());
    if (!text) {
        return;
    }
    CommandWords::Error error = CommandWords::Error::None;
    if (EditorCommand::Parse(*text, &error)) {
        SetEditorCommandText(*text);
        SetStatus(QString());
    } else {
        SetStatus(CommandWordsErrorText(error));
    }
}

void TForm1::OpenInEditor(qint64 gridRow) {
    ResultsModel::Match match;
    if (!ReadFileMatch(*Model, gridRow, match)) {
        return;
    }
    EditorLocator->Cancel();
    EditorTicket = 0;
    if (CurrentEditorCommand().IsDesktopOpener()) {
        OpenFile(match.path);
        return;
    }
    const std::int64_t offset = match.position - 1;
    if (const auto where = Locator->Quick(match.path, offset, match.encoding)) {
        StartEditor(match.path, *where);
        return;
    }
    // Deep in a large file: the editor starts once the lines are counted.
    EditorPath = match.path;
    EditorTicket = EditorLocator->Locate(match.path, offset, match.encoding);
    SetStatus("Contando las líneas de " + PathDisplayText(match.path) + "...");
}

void TForm1::StartEditor(const QByteArray& path, const preview::LineColumn& where) {
    EditorTicket = 0;
    const QList<QByteArray> arguments =
        CurrentEditorCommand().Arguments(path, where.line, where.column);
    if (arguments.isEmpty()) {
        return;
    }
    if (StartDetached(arguments)) {
        SetStatus(QString());
    } else {
        SetStatus(EditorFailureText(arguments.front()));
    }
}
