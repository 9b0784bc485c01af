/*
 * Puts a filter row above the results table and makes the header's clicks sort it. The constructor
 * builds the widgets and connects them to a ResultsOrder, which takes the filter text and the
 * clicked columns. Its OrderChanged comes back to ShowOrder, which brings the header's arrow and
 * the status bar's count in line with it. The path comparison that the sorts use is here too.
 */
#include "ui/forms/ResultsViewControls.h"

#include <QBoxLayout>
#include <QCollator>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <memory>

#include "ui/common/DesignScale.h"
#include "ui/filesel/NativeName.h"
#include "ui/forms/SearchStatusBar.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/ResultsOrder.h"

// The first part that differs decides, and what follows it is not looked at. For "src/a/z.c" and
// "src/b.c" the parts "src" are equal, so "a" against "b.c" gives the answer. The raw bytes go to
// NameLess beside the shown names.
bool PathLessByNames(const QByteArray& left, const QByteArray& right, const QCollator& collator) {
    const QList<QByteArray> leftParts = left.split('/');
    const QList<QByteArray> rightParts = right.split('/');
    const qsizetype common = std::min(leftParts.size(), rightParts.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (leftParts[i] != rightParts[i]) {
            return NameLess(collator, ShownName(leftParts[i]), leftParts[i],
                            ShownName(rightParts[i]), rightParts[i]);
        }
    }
    // One path starts with all the parts of the other, so the shorter comes first: "src" before
    // "src/a". Equal paths give false both ways, as a sort needs.
    return leftParts.size() < rightParts.size();
}

bool PathLessByNames(const QByteArray& left, const QByteArray& right) {
    return PathLessByNames(left, right, NameCollator());
}

ResultsViewControls::ResultsViewControls(const Parts& parts, QObject* parent)
    : QObject(parent), parts_(parts) {
    order_ = new ResultsOrder(*parts.results, this);
    order_->setObjectName("ResultsOrder");
    // Each sort ranks paths on its own thread, with a collator of its own.
    order_->SetPathLess([] {
        // Copies of the comparison share this collator through the pointer, and the last copy
        // frees it.
        return [collator = std::make_shared<const QCollator>(MakeNameCollator())](
                   const QByteArray& left, const QByteArray& right) {
            return PathLessByNames(left, right, *collator);
        };
    });

    // The window owns the row, while order_ belongs to this object.
    row_ = new QWidget(parts.window);
    row_->setObjectName("ResultsFilterRow");
    auto* layout = new QHBoxLayout(row_);
    layout->setContentsMargins(0, 0, 0, DesignPx(4));
    layout->setSpacing(DesignPx(6));
    label_ = new QLabel(QStringLiteral("&Filtra:"), row_);
    label_->setObjectName("ResultsFilterLabel");
    label_->setTextFormat(Qt::PlainText);
    filterBox_ = new QLineEdit(row_);
    filterBox_->setObjectName("ResultsFilter");
    filterBox_->setClearButtonEnabled(true);
    filterBox_->setPlaceholderText(QStringLiteral("Texto de la ruta o de la cita"));
    filterBox_->setToolTip(
        QStringLiteral("Muestra solo las filas cuya ruta o cita contienen este texto, sin "
                       "distinguir mayúsculas (Ctrl+Mayús+F)"));
    filterBox_->setAccessibleName(QStringLiteral("Filtra"));
    // Reached by its keys (Alt+F, Ctrl+Mayús+F) or a click: Tab keeps going
    // from the file list's buttons straight to the table.
    filterBox_->setFocusPolicy(Qt::ClickFocus);
    label_->setBuddy(filterBox_);
    layout->addWidget(label_);
    layout->addWidget(filterBox_, 1);

    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), parts.window);
    connect(shortcut, &QShortcut::activated, filterBox_, [this] {
        filterBox_->setFocus(Qt::ShortcutFocusReason);
        filterBox_->selectAll();
    });
    // textChanged also fires for the clear button and for text set by code, so the filter follows
    // the box however it changes.
    connect(filterBox_, &QLineEdit::textChanged, order_, &ResultsOrder::SetFilter);

    QHeaderView* header = parts.grid->Header();
    header->setSectionsClickable(true);  // it sorts; the grid's cells stay as they were
    header->setSortIndicatorShown(true);
    // Section -1 shows no arrow: the rows start in the search's order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setToolTip(
        QStringLiteral("Un clic ordena por la columna; otro, al revés; el tercero vuelve al orden "
                       "de la búsqueda"));
    connect(header, &QHeaderView::sectionClicked, order_, &ResultsOrder::CycleSort);
    connect(order_, &ResultsOrder::OrderChanged, this, &ResultsViewControls::ShowOrder);
}

// The arrow is set from the order's own state, not from the click, because the third click on a
// column has to take it away.
void ResultsViewControls::ShowOrder() {
    const SortDirection direction = order_->Direction();
    parts_.grid->Header()->setSortIndicator(
        direction == SortDirection::None ? -1 : order_->SortColumn(),
        direction == SortDirection::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    const ResultsModel& model = *parts_.results;
    // An empty filter passes -1 whatever the model says, so a sort alone does not count as
    // filtering. A filter that leaves 12 of 300 match rows passes 12 and 300; without one it is -1
    // and 300.
    const bool filtered = !order_->Filter().isEmpty() && !model.ShowsAllRows();
    parts_.statusBar->ShowRowsShown(filtered ? model.MatchRowCount() : -1,
                                    model.StoredMatchRowCount());
}
