// "Copia" and "Copia todo": the rows' text built a batch at a time, as a long
// command, within a limit that keeps the program's memory bounded.
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <chrono>
#include <new>

#include "search/SearchFile.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/ResultsHost.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/ResultsText.h"

namespace {

// Grid rows between two looks at the clock: well under a millisecond.
constexpr qint64 kCopyBatchRows = 1000;

}  // namespace

void ResultsActions::CopySelection() {
    const CellRange range = form_.Grid()->SelectedRange();
    if (!range.IsEmpty()) {
        CopyRange(range, Copia1->iconText());
    }
}

void ResultsActions::CopyAllMatches() {
    if (form_.Results()->MatchRowCount() > 0) {
        CopyRange(AllMatchesRange(*form_.Results()), Copiatodo1->iconText());
    }
}

void ResultsActions::CopyRange(CellRange range, const QString& command) {
    const QString before = form_.StatusText();
    CopyOutcome outcome = CopyOutcome::Canceled;
    if (form_.Searching()) {
        // Inside a search's dispatch of events: no second long command.
        outcome = CopyToClipboard(range, false);
    } else {
        form_.RunLongCommand([&] { outcome = CopyToClipboard(range, true); });
    }
    switch (outcome) {
        case CopyOutcome::Copied:
            // A sorted or filtered table is copied as it shows.
            form_.SetStatus(
                form_.Results()->ShowsAllRows()
                    ? before
                    : QStringLiteral("Copia de las filas mostradas, en el orden mostrado"));
            break;
        case CopyOutcome::Canceled:
            form_.SetStatus(before);
            break;
        case CopyOutcome::OutOfMemory:
            form_.SetStatus("Copia cancelada: memoria insuficiente");
            break;
        case CopyOutcome::TooLarge:
            form_.SetStatus(before);
            if (!form_.Window()->isVisible()) {
                break;  // closed meanwhile: nothing to ask
            }
            if (form_.Searching() || !AskExportInstead) {
                form_.SetStatus("Copia cancelada: el texto pasa de " + CopyLimitText());
            } else if (AskExportInstead(command)) {
                ExportResults();
            }
            break;
    }
}

ResultsActions::CopyOutcome ResultsActions::CopyToClipboard(CellRange range, bool dispatch) {
    using Clock = std::chrono::steady_clock;
    const auto limit = static_cast<qsizetype>(CopyLimitBytes);
    try {
        const ShownRowsHold hold(*form_.Results());  // events run while the copy goes on
        RangeTextWriter writer(*form_.Results(), range);
        // Events are dispatched on the search's clock, whatever the rows cost.
        Clock::time_point lastDispatch = Clock::now();
        while (writer.AppendRows(kCopyBatchRows, limit)) {
            if (!dispatch || Clock::now() - lastDispatch < search::DispatchInterval) {
                continue;
            }
            form_.SetStatus(QStringLiteral("Copiando: %1 de %2 filas")
                                .arg(writer.RowsDone())
                                .arg(writer.RowCount()));
            QCoreApplication::processEvents();
            lastDispatch = Clock::now();
            if (search::StopRequested) {
                return CopyOutcome::Canceled;
            }
        }
        if (writer.Text().size() > limit) {
            return CopyOutcome::TooLarge;
        }
        // UTF-8 as it was built: the clipboard holds no second copy in UTF-16.
        auto data = std::make_unique<QMimeData>();
        const QByteArray text = writer.TakeText();
        data->setData(QStringLiteral("text/plain;charset=utf-8"), text);
        data->setData(QStringLiteral("text/plain"), text);
        QGuiApplication::clipboard()->setMimeData(data.release());
        return CopyOutcome::Copied;
    } catch (const std::bad_alloc&) {
        // What was built so far is freed on the way out.
        return CopyOutcome::OutOfMemory;
    }
}

QString ResultsActions::CopyLimitText() const {
    return QString::number(CopyLimitBytes >> 20) + " MiB";
}

bool ResultsActions::AskToExportInstead(const QString& command) {
    QMessageBox box(QMessageBox::Question, command,
                    "El texto de estas filas pasa de " + CopyLimitText() +
                        ", demasiado para el portapapeles.\n"
                        "¿Exportar los resultados a un archivo?",
                    QMessageBox::Cancel, form_.Window());
    box.setObjectName("CopyTooLarge");
    box.setTextFormat(Qt::PlainText);
    QPushButton* exportButton = box.addButton("Exporta...", QMessageBox::AcceptRole);
    box.setDefaultButton(exportButton);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == exportButton;
}
