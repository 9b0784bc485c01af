/*
 * Drives a ResultsGrid with simulated mouse, key and wheel events and checks its current cell,
 * selected range, column widths and editor. Fixture ties a model to a shown grid and installs the
 * select rule, which the grid asks before it moves onto a cell. Empty cells are refused, so moves
 * pass over separators, the blank path and size of later matches, and the empty last row. Cells
 * are written as column and grid row, with row 1 the first match, while model indexes start at 0.
 * PublishRows follows the adding of matches, before the grid is put to use.
 */
#include "ResultsGridTest.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "tests/support/Mouse.h"
#include "ui/common/DesignScale.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

namespace {

using Cell = QPoint;  // x = column, y = grid row
constexpr Cell kNone(-1, -1);

// An invalid cell becomes kNone, so one comparison also covers "no current cell". The row is
// narrowed to int, which is ample for these tables.
Cell ToCell(GridCell cell) {
    return cell.IsValid() ? Cell(cell.col, static_cast<int>(cell.row)) : kNone;
}

// The point is in viewport coordinates, where the mouse events are sent, and it shifts with
// scrolling. A cell out of view gives a point outside the viewport, so scroll to it before
// clicking.
QPoint Centre(const ResultsGrid& grid, Cell cell) {
    return grid.CellRect({cell.x(), cell.y()}).center();
}

// The grid as the window sets it up: the select rule refuses empty cells.
struct Fixture {
    // The model stands before the grid so that it is destroyed after it: the grid is given a
    // pointer to the model.
    ResultsModel model;
    ResultsGrid grid;
    int asked = 0;

    Fixture() {
        grid.setModel(&model);
        // The lambda holds this Fixture's address, so the object has to stay where it was built.
        // The counter lets a test put a bound on how many cells one move asks about.
        grid.SetSelectCellHandler([this](int col, qint64 gridRow) {
            ++asked;
            return !model.CellText(col, gridRow).isEmpty();
        });
        grid.resize(460, 300);
        grid.show();
    }
    // Positions run 10, 20, 30 and each quote ends in its number: a[x]1, a[x]2. Nothing is
    // published here; the caller does that once its files are in.
    void AddFile(const QByteArray& path, int matches) {
        model.OpenFileBlock(path, 700);
        for (int i = 1; i <= matches; ++i) {
            model.AddMatch(i * 10, "a[x]" + QByteArray::number(i));
        }
    }
    // File A with two matches, file B with one: grid rows 0..5.
    void SearchTwoFiles() {
        // Rows 1 and 2 are A's matches, 3 is the separator, 4 is B's match and 5 the empty last
        // row. Path and size show on rows 1 and 4; on row 2 they are blank, which the refusal
        // tests rely on.
        model.OpenFileBlock("/d/A", 700);
        model.AddMatch(5, "a[x]a");
        model.AddMatch(90, "b[x]b");
        model.OpenFileBlock("/d/B", 12);
        model.AddMatch(3, "c[x]c");
        model.PublishRows();
    }
    // Exactly `rows` whole rows in view, so that a page is that many rows.
    void ShowRows(int rows) {
        // The difference is the height the grid spends outside its cells, such as on the header.
        // Adding it back leaves the viewport exactly rows times RowHeight high.
        const int frame = grid.height() - grid.viewport()->height();
        grid.resize(grid.width(), frame + rows * grid.RowHeight());
        QCoreApplication::processEvents();
    }
    // The leading :: picks the free function, which this member of the same name would otherwise
    // hide.
    QPoint Centre(Cell cell) const { return ::Centre(grid, cell); }
    void Click(Cell cell, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, Centre(cell));
    }
    Cell Current() const { return ToCell(grid.CurrentCell()); }
    QLineEdit* Editor() const {
        // Visibility is what counts, so a hidden QLineEdit still among the viewport's children
        // does not pass for an open editor.
        for (QLineEdit* editor : grid.viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return editor;
            }
        }
        return nullptr;
    }
    CellRange Selected() const { return grid.SelectedRange(); }
};

// CellRange lists first and last column, then first and last row: Cell(2, 4) gives {2, 2, 4, 4}.
CellRange Only(Cell cell) {
    return {cell.x(), cell.x(), cell.y(), cell.y()};
}

}  // namespace

void ResultsGridTest::settings() {
    Fixture f;
    QCOMPARE(f.grid.Header()->defaultSectionSize(), DesignPx(110));
    QCOMPARE(f.grid.ColumnWidth(3), DesignPx(110));
    QCOMPARE(f.grid.RowHeight(), DesignPx(18));
    QVERIFY(f.grid.Header()->isVisible());
    QCOMPARE(f.grid.Header()->orientation(), Qt::Horizontal);
    QCOMPARE(f.grid.findChildren<QHeaderView*>().size(), 1);  // no row header
    QCOMPARE(f.grid.Header()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(f.grid.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(f.grid.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(f.model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Tamaño"));
    // The header row sits right above the first row of cells.
    QCOMPARE(f.grid.Header()->geometry().bottom() + 1, f.grid.viewport()->geometry().top());
    // The header lies outside the viewport, so grid row 1 starts at y 0 there.
    QCOMPARE(f.grid.CellRect({0, 1}), QRect(0, 0, DesignPx(110), DesignPx(18)));
}

void ResultsGridTest::noCurrentCellUntilChosen() {
    Fixture f;
    f.SearchTwoFiles();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // Gaining focus by Tab must not choose a cell by itself, and the key typed next must not do so
    // either.
    f.grid.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(f.Current(), kNone);
    QVERIFY(f.Selected().IsEmpty());
    QTest::keyClicks(&f.grid, "/");  // neither edits nor jumps to a cell starting with it
    QCOMPARE(f.Current(), kNone);
    QVERIFY(!f.Editor());
    f.Click(Cell(2, 4));
    QCOMPARE(f.Current(), Cell(2, 4));
}

void ResultsGridTest::clickFollowsSelectRule_data() {
    QTest::addColumn<Cell>("target");
    QTest::addColumn<Cell>("after");
    QTest::newRow("quote of a later match") << Cell(2, 2) << Cell(2, 2);
    QTest::newRow("path of the second file") << Cell(0, 4) << Cell(0, 4);
    QTest::newRow("empty path of a later match") << Cell(0, 2) << Cell(1, 1);
    QTest::newRow("empty size of a later match") << Cell(3, 2) << Cell(1, 1);
    QTest::newRow("separator row") << Cell(1, 3) << Cell(1, 1);
    QTest::newRow("empty last row") << Cell(2, 5) << Cell(1, 1);
    // Row 9 does not exist, yet CellRect still yields a place for it: the blank area under row 5.
    // A click there is refused like one on an empty cell.
    QTest::newRow("below the last row") << Cell(2, 9) << Cell(1, 1);
}

void ResultsGridTest::clickFollowsSelectRule() {
    QFETCH(Cell, target);
    QFETCH(Cell, after);
    Fixture f;
    f.SearchTwoFiles();
    f.Click(Cell(1, 1));
    QCOMPARE(f.Current(), Cell(1, 1));
    f.Click(target);
    QCOMPARE(f.Current(), after);
    QCOMPARE(f.Selected(), Only(after));
}

// Dragging spans a range from the pressed cell to the last accepted cell
// under the mouse.
void ResultsGridTest::dragFollowsSelectRule() {
    Fixture f;
    f.SearchTwoFiles();
    QTest::mousePress(f.grid.viewport(), Qt::LeftButton, {}, f.Centre(Cell(1, 1)));
    // The path of row 2 is blank, so this step changes nothing. The next one reaches its quote and
    // spans columns 1 to 2 and rows 1 to 2; the separator after that is refused, so the release
    // there keeps the range.
    QTest::mouseMove(f.grid.viewport(), f.Centre(Cell(0, 2)));
    QCOMPARE(f.Current(), Cell(1, 1));
    QTest::mouseMove(f.grid.viewport(), f.Centre(Cell(2, 2)));
    QCOMPARE(f.Current(), Cell(2, 2));
    QTest::mouseMove(f.grid.viewport(), f.Centre(Cell(2, 3)));
    QTest::mouseRelease(f.grid.viewport(), Qt::LeftButton, {}, f.Centre(Cell(2, 3)));
    QCOMPARE(f.Current(), Cell(2, 2));
    QCOMPARE(f.Selected(), (CellRange{1, 2, 1, 2}));
}

// Files A (rows 1-2), B (row 4) and C (rows 6-3005), separators at 3 and 5,
// the empty last row at 3006; ten rows make a page.
void ResultsGridTest::keysMoveToNearestAcceptedCell_data() {
    QTest::addColumn<Cell>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<Cell>("after");
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    // A key aims at a cell and settles for the nearest accepted one. PageDown from (0, 1) aims at
    // row 11, but Ruta is blank below C's first match, so it turns back to row 6. PageUp from (1,
    // 15) aims at separator 5 and goes on up to row 4. With Ctrl, Home and End keep the column and
    // take its first or last accepted row.
    const struct {
        const char* name;
        Cell start;
        Qt::Key key;
        int modifiers;
        Cell after;
    } cases[] = {
        {"down onto a quote", {2, 1}, Qt::Key_Down, none, {2, 2}},
        {"down over a separator", {1, 2}, Qt::Key_Down, none, {1, 4}},
        {"down in Ruta to the next file", {0, 4}, Qt::Key_Down, none, {0, 6}},
        {"down in Ruta from the last file", {0, 6}, Qt::Key_Down, none, {0, 6}},
        {"down from the last match", {1, 3005}, Qt::Key_Down, none, {1, 3005}},
        {"up over a separator", {2, 6}, Qt::Key_Up, none, {2, 4}},
        {"up in Tamaño between files", {3, 6}, Qt::Key_Up, none, {3, 4}},
        {"left onto position", {2, 2}, Qt::Key_Left, none, {1, 2}},
        {"left onto empty path", {1, 2}, Qt::Key_Left, none, {1, 2}},
        {"right onto size", {2, 4}, Qt::Key_Right, none, {3, 4}},
        {"right onto empty size", {2, 2}, Qt::Key_Right, none, {2, 2}},
        {"home onto path", {3, 1}, Qt::Key_Home, none, {0, 1}},
        {"home on a later row", {2, 2}, Qt::Key_Home, none, {1, 2}},
        {"end onto size", {0, 4}, Qt::Key_End, none, {3, 4}},
        {"end on a later row", {1, 2}, Qt::Key_End, none, {2, 2}},
        {"page down inside a file", {1, 1}, Qt::Key_PageDown, none, {1, 11}},
        {"page down in Ruta back to a file", {0, 1}, Qt::Key_PageDown, none, {0, 6}},
        {"page down past the end", {2, 3000}, Qt::Key_PageDown, none, {2, 3005}},
        {"page up onto a separator", {1, 15}, Qt::Key_PageUp, none, {1, 4}},
        {"page up past the top", {2, 6}, Qt::Key_PageUp, none, {2, 1}},
        {"ctrl+end to the last match", {1, 1}, Qt::Key_End, ctrl, {1, 3005}},
        {"ctrl+end in Ruta", {0, 1}, Qt::Key_End, ctrl, {0, 6}},
        {"ctrl+home in Tamaño", {3, 6}, Qt::Key_Home, ctrl, {3, 1}},
        {"ctrl+home to the first match", {2, 3005}, Qt::Key_Home, ctrl, {2, 1}},
    };
    for (const auto& c : cases) {
        QTest::newRow(c.name) << c.start << int(c.key) << c.modifiers << c.after;
    }
}

void ResultsGridTest::keysMoveToNearestAcceptedCell() {
    QFETCH(Cell, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(Cell, after);
    Fixture f;
    f.SearchTwoFiles();
    f.AddFile("/d/C", 3000);
    f.model.PublishRows();
    f.ShowRows(10);
    // A scroll value of 0 shows row 1 at the top, so this brings the start row there to be
    // clicked. Near the end the scroll bar stops at its maximum, with the row still among the ten
    // in view.
    f.grid.verticalScrollBar()->setValue(start.y() - 1);
    f.Click(start);
    QCOMPARE(f.Current(), start);

    // Reset after the click, so that the key's own questions are counted. Ctrl+End in Ruta has to
    // get past C's 2999 blank paths with three at most.
    f.asked = 0;
    QTest::keyClick(&f.grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.Current(), after);
    QCOMPARE(f.Selected(), Only(after));
    // Runs of empty cells are jumped over, not asked about one by one.
    QVERIFY2(f.asked <= 3, qPrintable(QString::number(f.asked)));
    // The new current cell is in view.
    QVERIFY(f.grid.viewport()->rect().contains(f.grid.CellRect({after.x(), after.y()})));
}

void ResultsGridTest::shiftSelectsRange() {
    Fixture f;
    f.SearchTwoFiles();
    f.Click(Cell(1, 1));
    // The first click sets the anchor (1, 1), and shifted moves stretch the range from it to the
    // new current cell.
    f.Click(Cell(2, 4), Qt::ShiftModifier);
    QCOMPARE(f.Current(), Cell(2, 4));
    QCOMPARE(f.Selected(), (CellRange{1, 2, 1, 4}));
    f.Click(Cell(3, 2), Qt::ShiftModifier);  // refused: nothing changes
    QCOMPARE(f.Selected(), (CellRange{1, 2, 1, 4}));
    // Up from row 4 skips separator 3 and lands on row 2, so the range shrinks by two rows while
    // its anchor stays.
    QTest::keyClick(&f.grid, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(f.Selected(), (CellRange{1, 2, 1, 2}));
    QTest::keyClick(&f.grid, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(f.Selected(), (CellRange{1, 1, 1, 2}));
    QTest::keyClick(&f.grid, Qt::Key_Down);  // a plain move starts over
    QCOMPARE(f.Selected(), Only(Cell(1, 4)));
    f.Click(Cell(2, 1));
    QCOMPARE(f.Selected(), Only(Cell(2, 1)));
}

// What the window's context menu acts on: a right press inside the selection
// keeps it, one outside moves to an accepted cell; the menu's position is in
// the cells' coordinates.
void ResultsGridTest::rightPressForContextMenu() {
    Fixture f;
    f.SearchTwoFiles();
    f.grid.setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy menu(&f.grid, &QWidget::customContextMenuRequested);
    f.Click(Cell(1, 1));
    f.Click(Cell(2, 2), Qt::ShiftModifier);
    const auto rightPress = [&f](Cell cell) {
        QTest::mouseClick(f.grid.viewport(), Qt::RightButton, {}, f.Centre(cell));
    };
    // The cell lies inside columns 1 to 2 and rows 1 to 2, so the range survives and a menu could
    // act on all of it.
    rightPress(Cell(1, 2));
    QCOMPARE(f.Selected(), (CellRange{1, 2, 1, 2}));
    rightPress(Cell(0, 2));  // refused
    QCOMPARE(f.Selected(), (CellRange{1, 2, 1, 2}));
    rightPress(Cell(2, 4));
    QCOMPARE(f.Selected(), Only(Cell(2, 4)));

    const QPoint pos = f.Centre(Cell(2, 4));
    // The clicks above brought no menu request, so the event is sent by hand. It goes to the
    // viewport, and CellAt has to find the same cell from the signal's point without a correction
    // for the header.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, f.grid.viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(f.grid.viewport(), &event);
    QCOMPARE(menu.size(), 1);
    QCOMPARE(ToCell(f.grid.CellAt(menu.at(0).at(0).toPoint())), Cell(2, 4));
}

// Cells are read, not edited: a double click opens the row's file (through
// RowActivated), and typing moves to a file whose name starts with it.
void ResultsGridTest::doubleClickActivatesAndTypingJumps() {
    Fixture f;
    f.SearchTwoFiles();
    QSignalSpy activated(&f.grid, &ResultsGrid::RowActivated);
    f.Click(Cell(2, 1));
    DoubleClick(f.grid.viewport(), f.Centre(Cell(0, 2)));  // refused: an empty path cell
    QCOMPARE(activated.size(), 0);
    QCOMPARE(f.Current(), Cell(2, 1));
    DoubleClick(f.grid.viewport(), f.Centre(Cell(1, 2)));
    QCOMPARE(activated.size(), 1);
    // RowActivated carries the grid row, 2, and not the model row, which would be 1.
    QCOMPARE(activated.at(0).at(0).toLongLong(), 2);
    QVERIFY(!f.Editor());

    // Each key on its own, as after a pause longer than the input interval.
    const int interval = QApplication::keyboardInputInterval();
    // With an interval of 0 the keys make three searches and not one for "bAz". The setting is
    // shared by the whole application, so the old value is put back below.
    QApplication::setKeyboardInputInterval(0);
    // The letter is matched against the file name, B, and not the start of the path /d/B. The jump
    // also moves the current cell from column 1 to the path column.
    QTest::keyClicks(&f.grid, "b");
    QCOMPARE(f.Current(), Cell(0, 4));
    QTest::keyClicks(&f.grid, "A");  // any case, and from the top again
    QCOMPARE(f.Current(), Cell(0, 1));
    QTest::keyClicks(&f.grid, "z");
    QCOMPARE(f.Current(), Cell(0, 1));
    QApplication::setKeyboardInputInterval(interval);
    QVERIFY(!f.Editor());
    QCOMPARE(f.model.CellText(0, 1), QStringLiteral("/d/A"));
}

void ResultsGridTest::ctrlASelectsEveryCell() {
    Fixture f;
    f.SearchTwoFiles();
    QTest::keyClick(&f.grid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.Current(), Cell(0, 1));  // without a current cell, the first one
    // The range takes in separator 3 and the empty row 5, though the select rule would refuse both
    // as current cell. Rows of the range are therefore not all matches.
    QCOMPARE(f.Selected(), (CellRange{0, 3, 1, 5}));
    f.Click(Cell(2, 4));
    QCOMPARE(f.Selected(), (CellRange{2, 2, 4, 4}));
    QTest::keyClick(&f.grid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.Current(), Cell(2, 4));
    QCOMPARE(f.Selected(), (CellRange{0, 3, 1, 5}));
    // Up starts from the current cell (2, 4), which selecting everything left in place, and so
    // lands on (2, 2) with a range of one cell.
    QTest::keyClick(&f.grid, Qt::Key_Up);
    QCOMPARE(f.Selected(), (CellRange{2, 2, 2, 2}));
}

// "Citas" takes what the other columns leave; a long path shows both its ends.
void ResultsGridTest::quoteColumnFillsAndPathsElide() {
    Fixture f;
    f.model.OpenFileBlock(
        "/home/someone/a/very/long/folder/of/documents/" + QByteArray(80, 'x') + "/final-name.txt",
        1);
    f.model.AddMatch(1, "q[x]q");
    f.model.PublishRows();
    // The sum is taken anew at each call, because the resizes in between change the widths.
    const auto others = [&] {
        return f.grid.ColumnWidth(0) + f.grid.ColumnWidth(1) + f.grid.ColumnWidth(3);
    };
    QCOMPARE(f.grid.ColumnWidth(2), f.grid.viewport()->width() - others());
    f.grid.resize(f.grid.width() + 200, f.grid.height());
    QCOMPARE(f.grid.ColumnWidth(2), f.grid.viewport()->width() - others());
    f.grid.Header()->resizeSection(0, 300);
    QCOMPARE(f.grid.ColumnWidth(2), f.grid.viewport()->width() - others());
    f.grid.resize(200, f.grid.height());  // no room left: its own width, and a scroll bar
    // Ruta alone is 300 pixels wide by now, so filling the rest of a 200-pixel grid would leave a
    // negative width.
    QCOMPARE(f.grid.ColumnWidth(2), DesignPx(110));
    QVERIFY(f.grid.horizontalScrollBar()->maximum() > 0);

    // The text is cut in the middle: U+2026 stands between the two ends and the result fits the
    // column, while the tool tip still begins with the whole path.
    const QString shown = f.grid.PaintedText({0, 1});
    QVERIFY2(shown.startsWith(QStringLiteral("/home/")) &&
                 shown.endsWith(QStringLiteral("final-name.txt")) && shown.contains(QChar(0x2026)),
             qPrintable(shown));
    QVERIFY(f.grid.fontMetrics().horizontalAdvance(shown) <= f.grid.ColumnWidth(0));
    QVERIFY(f.model.CellToolTip(0, 1).startsWith(f.model.CellText(0, 1)));
}

void ResultsGridTest::editorKeepsOrDropsText_data() {
    QTest::addColumn<QString>("opening");
    QTest::addColumn<int>("closing");
    QTest::addColumn<QString>("stored");
    // Three of the keys store the typed text; Escape alone brings back b[x]b.
    QTest::newRow("Enter") << "F2" << int(Qt::Key_Return) << "zq";
    QTest::newRow("Escape") << "F2" << int(Qt::Key_Escape) << "b[x]b";
    QTest::newRow("Enter of the keypad") << "F2" << int(Qt::Key_Enter) << "zq";
    QTest::newRow("Tab keeps") << "F2" << int(Qt::Key_Tab) << "zq";
}

void ResultsGridTest::editorKeepsOrDropsText() {
    QFETCH(QString, opening);
    QFETCH(int, closing);
    QFETCH(QString, stored);
    Fixture f;
    f.SearchTwoFiles();
    f.grid.activateWindow();
    // Focus is given within an active window, and the hasFocus check after the editor closes
    // depends on it.
    QVERIFY(QTest::qWaitForWindowActive(&f.grid));
    f.Click(Cell(2, 2));
    QCOMPARE(opening, QStringLiteral("F2"));  // the only way to edit a cell
    QTest::keyClick(&f.grid, Qt::Key_F2);
    QVERIFY(f.Editor());
    QCOMPARE(f.Editor()->text(), QStringLiteral("b[x]b"));
    QCOMPARE(f.Editor()->geometry(), f.grid.CellRect({2, 2}));
    QTest::keyClicks(f.Editor(), "zq");  // the editor opens with its text selected
    QCOMPARE(f.Editor()->text(), QStringLiteral("zq"));
    QTest::keyClick(f.Editor(), Qt::Key(closing));
    QCOMPARE(f.model.CellText(2, 2), stored);
    QVERIFY(!f.Editor());
    QVERIFY(f.grid.hasFocus());
    // Closing leaves the current cell in place for all four keys, even for Tab, which does not
    // move on to the next cell here.
    QCOMPARE(f.Current(), Cell(2, 2));
}

void ResultsGridTest::enterActivatesCurrentRow() {
    Fixture f;
    f.SearchTwoFiles();
    QSignalSpy activated(&f.grid, &ResultsGrid::RowActivated);
    QTest::keyClick(&f.grid, Qt::Key_Return);  // no current cell yet
    QCOMPARE(activated.size(), 0);
    f.Click(Cell(2, 4));
    QTest::keyClick(&f.grid, Qt::Key_Return);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toLongLong(), 4);
    // Return belongs to activation, so it must not open the editor as F2 does.
    QVERIFY(!f.Editor());
}

void ResultsGridTest::clearLeavesNoCurrentCell() {
    Fixture f;
    f.SearchTwoFiles();
    f.Click(Cell(2, 4));
    QCOMPARE(f.Current(), Cell(2, 4));
    f.model.Clear();
    QCOMPARE(f.Current(), kNone);
    QVERIFY(f.Selected().IsEmpty());
    // Clear leaves one empty row in the table, so a key could find a row to move to. The select
    // rule refuses it, and the current cell stays unset.
    QTest::keyClick(&f.grid, Qt::Key_Down);  // would land on the empty row 1
    QTest::keyClicks(&f.grid, "x");
    QCOMPARE(f.Current(), kNone);
    QCOMPARE(f.model.CellText(0, 1), QString());
}

void ResultsGridTest::clearClosesEditor() {
    Fixture f;
    f.SearchTwoFiles();
    f.Click(Cell(2, 4));
    QTest::keyClick(&f.grid, Qt::Key_F2);
    QVERIFY(f.Editor());
    // The editor is open over a cell that Clear empties. Closing it must not store its text, which
    // would bring the old quote back into a cleared table.
    f.model.Clear();
    QVERIFY(!f.Editor());
    QCOMPARE(f.model.CellText(2, 4), QString());
}

void ResultsGridTest::addingRowsKeepsViewAndCell() {
    Fixture f;
    for (int i = 1; i <= 300; ++i) {
        f.model.AddMatch(i, "q");
    }
    f.model.PublishRows();
    f.grid.verticalScrollBar()->setValue(40);
    const qint64 top = f.grid.TopRow();
    QCOMPARE(top, 41);
    // Two rows below the top one, so row 43 is in view and can be clicked without scrolling, which
    // would upset the value of 40.
    const Cell chosen(1, int(top) + 2);
    f.Click(chosen);
    QCOMPARE(f.Current(), chosen);

    f.model.OpenFileBlock("/d/B", 1);
    for (int i = 1; i <= 5000; ++i) {
        f.model.AddMatch(i, "q");
    }
    f.model.PublishRows();
    QCoreApplication::processEvents();
    QCOMPARE(f.grid.verticalScrollBar()->value(), 40);
    QCOMPARE(f.grid.TopRow(), top);
    QCOMPARE(f.Current(), chosen);
    // 300 matches, one separator, 5000 matches and the empty last row make 5302. Dividing the
    // height by the row height counts the whole rows in view, and the scroll maximum is what
    // remains.
    QCOMPARE(f.model.rowCount(), 5302);
    // The new rows are reachable.
    QCOMPARE(f.grid.verticalScrollBar()->maximum(),
             5302 - f.grid.viewport()->height() / f.grid.RowHeight());
}

void ResultsGridTest::wheelAndScrollBarsMoveTheCells() {
    Fixture f;
    f.AddFile("/d/A", 100);
    f.model.PublishRows();
    f.grid.resize(200, 300);  // narrower than the columns
    f.Click(Cell(1, 2));
    const QPoint pos = f.Centre(Cell(1, 2));
    // An angle of -120 is one notch of a common wheel, turned towards the user. It moves the view
    // down by wheelScrollLines rows, starting from row 1.
    QWheelEvent wheel(pos, f.grid.viewport()->mapToGlobal(pos), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f.grid.viewport(), &wheel);
    QCOMPARE(f.grid.TopRow(), 1 + QApplication::wheelScrollLines());
    QCOMPARE(f.Current(), Cell(1, 2));  // scrolling leaves the current cell alone

    QVERIFY(f.grid.horizontalScrollBar()->maximum() > 0);
    f.grid.horizontalScrollBar()->setValue(30);
    QCOMPARE(f.grid.Header()->offset(), 30);
    QCOMPARE(f.grid.CellRect({0, 5}).left(), -30);
    // Column 0 now begins 30 pixels left of the viewport and still covers x 0, so a hit test has
    // to count in the scroll offset.
    QCOMPARE(f.grid.CellAt(QPoint(0, 0)), (GridCell{0, f.grid.TopRow()}));
}

// Moves the view makes on its own when rows go away are asked about too.
void ResultsGridTest::shrinkingModelCannotMoveOntoEmptyCell() {
    // Model rows 2 and 3 are grid rows 3 and 4. The cells without an item return an invalid
    // QVariant, which the rule below takes for empty.
    QStandardItemModel model(5, 4);
    model.setItem(2, 1, new QStandardItem(QStringLiteral("b")));
    model.setItem(3, 1, new QStandardItem(QStringLiteral("c")));
    ResultsGrid grid;
    grid.setModel(&model);
    grid.SetSelectCellHandler([&model](int col, qint64 gridRow) {
        return model.index(static_cast<int>(gridRow - 1), col).data().isValid();
    });
    grid.resize(460, 300);
    grid.show();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, Centre(grid, Cell(1, 4)));
    QCOMPARE(ToCell(grid.CurrentCell()), Cell(1, 4));

    // This takes away grid rows 4 and 5 together, so the current cell loses its row and has
    // nothing below to fall to.
    model.removeRows(3, 2);  // the current cell moves up onto grid row 3: allowed
    QCOMPARE(ToCell(grid.CurrentCell()), Cell(1, 3));
    model.removeRows(2, 1);  // up onto row 2 would be an empty cell: refused
    QCOMPARE(ToCell(grid.CurrentCell()), kNone);
    QVERIFY(grid.SelectedRange().IsEmpty());
}

namespace {

// A table whose rows in view hold short quotes and a long one further down.
struct FitFixture : Fixture {
    QString widestInView;
    QString longQuote;

    FitFixture() {
        // The match with i == 3 is grid row 4, in view from the start, and the long quote is row
        // 201, far below. Both texts are read back through CellText, so the tests measure what the
        // grid shows and not the raw bytes.
        model.OpenFileBlock("/d/a-rather-long-directory-name/and-a-file-name.txt", 1);
        for (int i = 0; i < 200; ++i) {
            model.AddMatch(i, i == 3 ? "mm[x]mmmmmmmmmmmmmmm" : "m[x]m");
        }
        model.AddMatch(999, QByteArray(300, 'W'));
        model.PublishRows();
        widestInView = model.CellText(2, 4);
        longQuote = model.CellText(2, 201);
    }
    int TextWidth(const QString& text) const { return grid.fontMetrics().horizontalAdvance(text); }
    // This is the last pixel of the section, where the header takes a press as a grab of its edge.
    // The point goes stale once widths or the horizontal scroll change, so ask for it again after
    // either.
    QPoint Edge(int col) const {
        QHeaderView* header = grid.Header();
        return {header->sectionViewportPosition(col) + header->sectionSize(col) - 1,
                header->height() / 2};
    }
};

}  // namespace

void ResultsGridTest::headerEdgeDoubleClickFitsRowsInView() {
    FitFixture f;
    DoubleClick(f.grid.Header()->viewport(), f.Edge(2));
    const int width = f.grid.ColumnWidth(2);
    QVERIFY(width >= f.TextWidth(f.widestInView));
    // The 20 pixels leave room for cell margins. 300 letters W need far more than that, so this
    // bound fails if rows out of view are measured.
    QVERIFY(width < f.TextWidth(f.widestInView) + 20);  // the long quote is out of view

    f.grid.verticalScrollBar()->setValue(f.grid.verticalScrollBar()->maximum());
    DoubleClick(f.grid.Header()->viewport(), f.Edge(2));
    // Here the column may grow past half the grid: the cap that FitColumnsToContents keeps does
    // not hold for a double click on the edge.
    QVERIFY(f.grid.ColumnWidth(2) >= f.TextWidth(f.longQuote));
}

void ResultsGridTest::fitColumnsKeepsUserWidths() {
    FitFixture f;
    const int half = f.grid.viewport()->width() / 2;
    f.grid.FitColumnsToContents();
    QCOMPARE(f.grid.ColumnWidth(0), half);  // the path is wider than half the grid
    // The positions are narrower than the column's default width, and a fit does not shrink the
    // column below it. The expected widths thus run from DesignPx(110) up to half the viewport.
    QCOMPARE(f.grid.ColumnWidth(1), DesignPx(110));
    const int quoteWidth = f.grid.ColumnWidth(2);  // the widest quote in view, not the long one
    QVERIFY(quoteWidth >= f.TextWidth(f.widestInView) && quoteWidth > DesignPx(110));
    QVERIFY(quoteWidth < f.TextWidth(f.widestInView) + 20);

    // With the long quote in view, the second fit has cause to widen column 2, while the width
    // dragged by hand in column 0 has to survive it.
    f.grid.verticalScrollBar()->setValue(f.grid.verticalScrollBar()->maximum());
    QWidget* header = f.grid.Header()->viewport();
    const QPoint edge = f.Edge(0);
    QTest::mousePress(header, Qt::LeftButton, {}, edge);
    QTest::mouseMove(header, edge - QPoint(40, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, edge - QPoint(40, 0));
    const int dragged = f.grid.ColumnWidth(0);
    QCOMPARE(dragged, half - 40);
    f.grid.FitColumnsToContents();
    QCOMPARE(f.grid.ColumnWidth(0), dragged);
    QCOMPARE(f.grid.ColumnWidth(2), half);  // the long quote is in view now
}

void ResultsGridTest::toolTipsComeFromModel() {
    QStandardItemModel model(3, 4);
    auto* filled = new QStandardItem(QStringLiteral("90"));
    filled->setToolTip(QStringLiteral("Posición: 90"));
    // setItem hands the item over to the model, which deletes it. Model row 0 is grid row 1, the
    // row hovered below.
    model.setItem(0, 1, filled);
    auto* empty = new QStandardItem();
    // This cell has a tool tip but no text. Hovering it must hide the tip already shown, and "no"
    // must not appear.
    empty->setToolTip(QStringLiteral("no"));
    model.setItem(0, 0, empty);
    ResultsGrid grid;
    grid.setModel(&model);
    grid.resize(460, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const auto hover = [&](Cell cell) {
        const QPoint pos = Centre(grid, cell);
        QHelpEvent event(QEvent::ToolTip, pos, grid.viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(grid.viewport(), &event);
    };
    hover(Cell(1, 1));
    // QTRY_VERIFY polls for a while, as a tip may appear or vanish some time after the event. The
    // tip has to be up here, or the last check would pass without proving anything.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Posición: 90"));
    hover(Cell(0, 1));
    QTRY_VERIFY(!QToolTip::isVisible());
}

void ResultsGridTest::focusFrameMarksCurrentCell() {
    Fixture f;
    f.SearchTwoFiles();
    f.grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.grid));
    f.Click(Cell(2, 2));
    QVERIFY(f.grid.hasFocus());
    const QRect cell = f.grid.CellRect({2, 2});
    // One pixel in from the left edge, at half height, is a point the focus frame covers. Both
    // grabs read this same pixel.
    const QPoint frame(cell.left() + 1, cell.center().y());
    const QPalette& palette = f.grid.palette();
    QCOMPARE(f.grid.viewport()->grab().toImage().pixelColor(frame),
             palette.color(QPalette::Active, QPalette::HighlightedText));
    // The window stays active, so both checks use the Active colours. Without focus the cell is
    // still selected, and the pixel shows the plain highlight where the frame was.
    f.grid.clearFocus();
    QCOMPARE(f.grid.viewport()->grab().toImage().pixelColor(frame),
             palette.color(QPalette::Active, QPalette::Highlight));
}
