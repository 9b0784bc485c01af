/*
 * Keeps the grid's geometry, column widths and cell positions in step with its model, header and
 * scroll bars. Rows count from 1 here, while the model and the vertical scroll bar count from 0,
 * so conversions add or take one at that border. Model signals first correct the current, anchor
 * and editor cells, then the scroll ranges, then the painting. A change of width goes through
 * FillQuoteColumn before the horizontal range and the editor's place are worked out, since both
 * read the header's sizes.
 */
#include "ui/results/ResultsGrid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <limits>

#include "ui/common/DesignScale.h"
#include "ui/common/LongText.h"
#include "ui/results/CellEditor.h"
#include "ui/results/ResultsGridAccessible.h"
#include "ui/results/ResultsModel.h"

namespace {

// A column fitted to its text grows no wider than this many characters.
constexpr qsizetype kMeasuredCharacters = 4000;

}  // namespace

ResultsGrid::ResultsGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->setMinimumSectionSize(1);
    header_->setDefaultSectionSize(DesignPx(110));
    header_->setSectionResizeMode(QHeaderView::Interactive);
    // Spare width goes to the quote column through FillQuoteColumn; a header stretching its last
    // section would compete for the same pixels.
    header_->setStretchLastSection(false);
    header_->setSectionsClickable(false);  // a header click selects nothing
    header_->setHighlightSections(false);
    header_->setFocusPolicy(Qt::NoFocus);
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int col, int, int) { SectionResized(col); });
    connect(header_, &QHeaderView::sectionHandleDoubleClicked, this, &ResultsGrid::FitColumnToView);
    connect(header_, &QHeaderView::geometriesChanged, this, &ResultsGrid::UpdateGeometries);

    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Qt keeps the first accessible interface it makes for a widget, so the factory has to be in
    // place before anyone asks for this grid's.
    InstallResultsGridAccessibility();
    connect(this, &ResultsGrid::CurrentCellChanged, this,
            [this] { NotifyAccessibleCurrentCell(*this); });
    UpdateGeometries();
}

// QWidget's destructor hides the header after this one has run, and the header
// then reports new geometries: it must not reach a grid that is gone.
ResultsGrid::~ResultsGrid() {
    header_->disconnect(this);
}

void ResultsGrid::SetSelectCellHandler(SelectCellHandler handler) {
    handler_ = std::move(handler);
}

// Null leaves the grid without a model. The old model is disconnected first, or its signals would
// still move cells that now belong to the new one.
void ResultsGrid::setModel(QAbstractItemModel* model) {
    if (model_) {
        disconnect(model_, nullptr, this, nullptr);
    }
    model_ = model;
    results_ = qobject_cast<const ResultsModel*>(model);
    // Done before the connections below: Qt runs slots in the order they were connected, so the
    // header already has the new columns when Reset measures them.
    header_->setModel(model);
    if (model) {
        using Model = QAbstractItemModel;
        connect(model, &Model::rowsInserted, this, &ResultsGrid::RowsInserted);
        connect(model, &Model::rowsRemoved, this, &ResultsGrid::RowsRemoved);
        connect(model, &Model::dataChanged, this, &ResultsGrid::DataChanged);
        connect(model, &Model::modelReset, this, &ResultsGrid::Reset);
        // Changes this table never makes are taken like a reset: the current
        // cell goes.
        connect(model, &Model::layoutChanged, this, &ResultsGrid::Reset);
        connect(model, &Model::rowsMoved, this, &ResultsGrid::Reset);
        connect(model, &Model::columnsInserted, this, &ResultsGrid::Reset);
        connect(model, &Model::columnsRemoved, this, &ResultsGrid::Reset);
        connect(model, &Model::columnsMoved, this, &ResultsGrid::Reset);
        // By now Qt has cleared the QPointer model_, so Reset finds no rows or columns. results_
        // is a plain pointer and has to be cleared by hand.
        connect(model, &QObject::destroyed, this, [this] {
            results_ = nullptr;
            Reset();
        });
    }
    Reset();
}

QAbstractItemModel* ResultsGrid::model() const {
    return model_;
}

// ----- Geometry -----

int ResultsGrid::RowHeight() const {
    return DesignPx(18);
}

int ResultsGrid::ColumnWidth(int col) const {
    return header_->sectionSize(col);
}

bool ResultsGrid::ColumnSizedByUser(int col) const {
    return col >= 0 && static_cast<std::size_t>(col) < sizedByUser_.size() &&
           sizedByUser_[static_cast<std::size_t>(col)];
}

// The scroll bar's value is the number of rows scrolled past: 80 puts row 81 at the top.
qint64 ResultsGrid::TopRow() const {
    return qint64{verticalScrollBar()->value()} + 1;
}

qint64 ResultsGrid::LastRow() const {
    return model_ ? qint64{model_->rowCount()} : 0;
}

int ResultsGrid::ColumnCount() const {
    return model_ ? model_->columnCount() : 0;
}

// Never 0, even in a viewport lower than one row: EnsureVisible would then scroll past the very
// row it is to show.
int ResultsGrid::FullRowsInView() const {
    return std::max(1, viewport()->height() / RowHeight());
}

// Counts a row cut off at the bottom edge: with rows of 18 pixels, a viewport 370 high and row 1
// on top, 20 rows fit whole and the result is 21.
qint64 ResultsGrid::LastRowInView() const {
    return std::min(LastRow(), TopRow() + viewport()->height() / RowHeight());
}

QRect ResultsGrid::CellRect(GridCell cell) const {
    // Worked out in 64 bits: at 18 pixels a row, 200 million rows down is 3,600,000,000 pixels,
    // more than an int holds.
    const qint64 y = (cell.row - TopRow()) * RowHeight();
    // Far rows have no place worth computing in int.
    if (!cell.IsValid() || cell.col >= ColumnCount() || y < -(1 << 24) || y > (1 << 24)) {
        return {};
    }
    return {header_->sectionViewportPosition(cell.col), static_cast<int>(y),
            header_->sectionSize(cell.col), RowHeight()};
}

GridCell ResultsGrid::CellAt(QPoint point) const {
    if (point.y() < 0 || point.y() >= viewport()->height()) {
        return {};
    }
    const qint64 row = TopRow() + point.y() / RowHeight();
    const int col = header_->logicalIndexAt(point.x());
    if (row > LastRow() || col < 0) {
        return {};
    }
    return {col, row};
}

// The order matters: the horizontal range needs the header's length after the quote column is
// filled, and the editor is placed once columns and scrolling are settled.
void ResultsGrid::UpdateGeometries() {
    const int height = header_->isHidden() ? 0 : header_->sizeHint().height();
    setViewportMargins(0, height, 0, 0);
    const QRect cells = viewport()->geometry();
    header_->setGeometry(cells.left(), cells.top() - height, cells.width(), height);
    FillQuoteColumn();
    UpdateScrollRanges();
    PlaceEditor();
}

void ResultsGrid::UpdateScrollRanges() {
    const int fullRows = FullRowsInView();
    // With 100 rows and 20 fitting whole, the value stops at 80, which shows rows 81 to 100. A
    // table that fits gives 0.
    const qint64 maxTop = std::max<qint64>(0, LastRow() - fullRows);
    QScrollBar* rows = verticalScrollBar();
    rows->setSingleStep(1);
    rows->setPageStep(fullRows);
    rows->setRange(0, static_cast<int>(std::min<qint64>(maxTop, std::numeric_limits<int>::max())));

    QScrollBar* columns = horizontalScrollBar();
    const int width = viewport()->width();
    columns->setSingleStep(std::max(1, RowHeight()));
    columns->setPageStep(width);
    columns->setRange(0, std::max(0, header_->length() - width));
}

void ResultsGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Fitted before UpdateGeometries, so that the quote column fills what the new path width
    // leaves. A change of height alone does not refit.
    if (pathFitted_ && event->size().width() != event->oldSize().width()) {
        FitPathColumnToWidth();
    }
    UpdateGeometries();
}

// The vertical distance is in rows, not pixels, so the viewport is repainted rather than shifted.
void ResultsGrid::scrollContentsBy(int, int) {
    header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
    PlaceEditor();
}

// Scrolls no further than needed: with row 1 on top and 20 rows fitting, row 25 gives a new top of
// 6 and ends up last. The scroll bars clamp to their ranges, so UpdateScrollRanges must have run
// since the table last grew.
void ResultsGrid::EnsureVisible(GridCell cell) {
    if (!cell.IsValid()) {
        return;
    }
    const qint64 top = TopRow();
    const qint64 fullRows = FullRowsInView();
    qint64 newTop = top;
    if (cell.row < top) {
        newTop = cell.row;
    } else if (cell.row >= top + fullRows) {
        newTop = cell.row - fullRows + 1;
    }
    verticalScrollBar()->setValue(static_cast<int>(newTop - 1));

    const int left = header_->sectionPosition(cell.col);
    const int right = left + header_->sectionSize(cell.col);
    QScrollBar* columns = horizontalScrollBar();
    const int width = viewport()->width();
    if (left < columns->value()) {
        columns->setValue(left);
    } else if (right > columns->value() + width) {
        // Aligns the column's right edge, unless it is wider than the viewport: one from 300 to
        // 900 in a width of 400 takes min(300, 500) and shows its left edge.
        columns->setValue(std::min(left, right - width));
    }
}

// ----- Model changes -----

void ResultsGrid::Reset() {
    // Noted before clearing, so that the signal goes out last, when listeners find the grid
    // consistent, and not at all if there was no current cell.
    const bool hadCurrent = current_.IsValid();
    current_ = {};
    anchor_ = {};
    allSelected_ = false;
    dragging_ = false;
    autoScroll_.stop();
    if (editor_) {
        CloseEditor(false);
    }
    // Columns that remain keep their flags, so a reset does not open widths chosen by the user to
    // automatic fitting.
    sizedByUser_.resize(static_cast<std::size_t>(std::max(0, ColumnCount())), false);
    UpdateGeometries();
    viewport()->update();
    NotifyAccessibleReset(*this);
    if (hadCurrent) {
        emit CurrentCellChanged();
    }
}

// Costs the same at any table size: the scroll range grows, and only rows
// that come into view are painted.
void ResultsGrid::RowsInserted(const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) {
        return;
    }
    const qint64 firstRow = qint64{first} + 1;
    const qint64 count = qint64{last} - first + 1;
    // Inserting model rows 4 to 6 gives firstRow 5 and count 3, so a cell in row 5 goes to row 8.
    // It is still the same cell, so CurrentCellChanged is not sent.
    for (GridCell* cell : {&current_, &anchor_, &editorCell_}) {
        if (cell->IsValid() && cell->row >= firstRow) {
            cell->row += count;
        }
    }
    UpdateScrollRanges();
    if (firstRow <= TopRow() + FullRowsInView()) {
        viewport()->update();
        PlaceEditor();
    }
    NotifyAccessibleRowsInserted(*this, first, last);
}

// Rows removed under the current cell move it to the row before them (or the
// row after, at the top), as item views do; the select rule is asked about
// that move like any other, and a refusal leaves no current cell.
void ResultsGrid::RowsRemoved(const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) {
        return;
    }
    const qint64 firstRow = qint64{first} + 1;
    const qint64 lastRow = qint64{last} + 1;
    const qint64 count = lastRow - firstRow + 1;
    // An editor below the removed rows is closed too, without keeping its text, rather than moved
    // up.
    if (editor_ && editorCell_.row >= firstRow) {
        CloseEditor(false);
    }
    if (current_.IsValid() && current_.row > lastRow) {
        current_.row -= count;
        // The selection shrinks to the current cell, since the anchor may have been among the
        // removed rows.
        anchor_ = current_;
    } else if (current_.IsValid() && current_.row >= firstRow) {
        const qint64 row = firstRow > 1 ? firstRow - 1 : 1;
        const GridCell moved{current_.col, row};
        // The model has already dropped the rows, so LastRow is the new count. Removing rows 5 to
        // 7 tries row 4; removing from the top tries row 1, which an emptied table does not have.
        current_ = row <= LastRow() && Accepts(moved) ? moved : GridCell{};
        anchor_ = current_;
        emit CurrentCellChanged();
    } else if (anchor_.IsValid() && anchor_.row >= firstRow) {
        anchor_ = current_;
    }
    UpdateScrollRanges();
    viewport()->update();
    NotifyAccessibleRowsRemoved(*this, first, last);
}

void ResultsGrid::DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (qint64{topLeft.row()} + 1 <= LastRowInView() && qint64{bottomRight.row()} + 1 >= TopRow()) {
        viewport()->update();
    }
}

// ----- Columns -----

void ResultsGrid::SectionResized(int col) {
    if (!resizingByCode_ && col >= 0 && static_cast<std::size_t>(col) < sizedByUser_.size()) {
        sizedByUser_[static_cast<std::size_t>(col)] = true;
        if (col == kQuoteColumn) {
            // The user's width becomes the least FillQuoteColumn will give; the column still ends
            // up wider where there is room to fill.
            quoteWidth_ = ColumnWidth(col);
        }
    }
    // FillQuoteColumn may resize a section itself, which comes back here with the flag set; this
    // test keeps that from recursing.
    if (!resizingByCode_) {
        FillQuoteColumn();
    }
    UpdateScrollRanges();
    viewport()->update();
    PlaceEditor();
}

// The header emits sectionResized before resizeSection returns, so the flag is still set when
// SectionResized runs.
void ResultsGrid::ResizeColumnByCode(int col, int width) {
    resizingByCode_ = true;
    header_->resizeSection(col, width);
    resizingByCode_ = false;
}

// quoteWidth_ is kept apart from the filled width, or a column once widened could not shrink
// again. With quoteWidth_ 110 and 400 for the others, a viewport of 600 gives 200; one of 450
// leaves 50, so the column takes 110 and the grid scrolls sideways.
void ResultsGrid::FillQuoteColumn() {
    if (kQuoteColumn >= ColumnCount()) {
        return;
    }
    if (quoteWidth_ <= 0) {
        quoteWidth_ = ColumnWidth(kQuoteColumn);
    }
    int others = 0;
    for (int col = 0; col < ColumnCount(); ++col) {
        others += col == kQuoteColumn ? 0 : ColumnWidth(col);
    }
    const int width = std::max(quoteWidth_, viewport()->width() - others);
    if (width != ColumnWidth(kQuoteColumn)) {
        ResizeColumnByCode(kQuoteColumn, width);
    }
}

int ResultsGrid::TextMargin() const {
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

// Measures the full text, not PaintedText, which is already elided to the present width. With no
// rows the header alone decides.
int ResultsGrid::FittedWidth(int col) const {
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (qint64 row = TopRow(); row <= LastRowInView(); ++row) {
        const QString text = LeadingText(DisplayText({col, row}), kMeasuredCharacters);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return std::max(widest + 2 * TextMargin(), header_->sectionSizeHint(col));
}

// A double click on a section's edge: the user's own choice of width, so a
// later FitColumnsToContents leaves it alone.
void ResultsGrid::FitColumnToView(int col) {
    header_->resizeSection(col, FittedWidth(col));
}

void ResultsGrid::FitColumnsToContents() {
    pathFitted_ = true;
    const int maxWidth = viewport()->width() / 2;
    for (const int col : {kPathColumn, kQuoteColumn}) {
        if (col >= ColumnCount() || sizedByUser_[static_cast<std::size_t>(col)]) {
            continue;
        }
        const int fit = std::min(FittedWidth(col), maxWidth);
        if (col == kQuoteColumn) {
            // Raises the least width without resizing yet: FillQuoteColumn below sets the final
            // one, after the path column has its own.
            quoteWidth_ = std::max(quoteWidth_, fit);
        } else if (fit > ColumnWidth(col)) {
            ResizeColumnByCode(col, fit);
        }
    }
    FillQuoteColumn();
}

// Once fitted, "Ruta" follows the grid's width: a wider grid shows more of the
// paths in view, up to half of it, a narrower one less, never less than its
// default width.
void ResultsGrid::FitPathColumnToWidth() {
    if (kPathColumn >= ColumnCount() || sizedByUser_[static_cast<std::size_t>(kPathColumn)]) {
        return;
    }
    const int fit = std::min(FittedWidth(kPathColumn), viewport()->width() / 2);
    // In a viewport of 1000 a path column measuring 620 gets 500. Unlike FitColumnsToContents,
    // this can also narrow the column.
    ResizeColumnByCode(kPathColumn, std::max(fit, header_->defaultSectionSize()));
}
