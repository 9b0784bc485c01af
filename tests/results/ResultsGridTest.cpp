#include "ResultsGridTest.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <memory>

#include "ui/common/DesignScale.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

namespace {

using Cell = QPoint;  // x = column, y = grid row
constexpr Cell kNone(-1, -1);

// The grid as the window sets it up: the select rule refuses empty cells.
struct Fixture {
    ResultsModel model;
    ResultsGrid grid;
    int asked = 0;

    Fixture() {
        grid.setModel(&model);
        grid.SetSelectCellHandler([this](int col, qint64 gridRow) {
            ++asked;
            return !model.CellText(col, gridRow).isEmpty();
        });
        grid.resize(460, 300);
        grid.show();
    }
    // File A with two matches, file B with one: grid rows 0..5.
    void SearchTwoFiles() {
        model.OpenFileBlock("/d/A", 700);
        model.AddMatch(5, "a[x]a");
        model.AddMatch(90, "b[x]b");
        model.OpenFileBlock("/d/B", 12);
        model.AddMatch(3, "c[x]c");
        model.PublishRows();
    }
    QPoint Centre(Cell cell) const {
        return grid.visualRect(model.index(cell.y() - 1, cell.x())).center();
    }
    void Click(Cell cell) { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, Centre(cell)); }
    // What a user's double click delivers: press, release, double click, release.
    void DoubleClick(Cell cell) {
        Click(cell);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, Centre(cell));
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, Centre(cell));
    }
    Cell Current() const {
        const QModelIndex index = grid.currentIndex();
        return index.isValid() ? Cell(index.column(), index.row() + 1) : kNone;
    }
    QLineEdit* Editor() const {
        for (QLineEdit* editor : grid.viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return editor;
            }
        }
        return nullptr;
    }
    QList<Cell> Selected() const {
        QList<Cell> cells;
        for (const QModelIndex& index : grid.selectionModel()->selectedIndexes()) {
            cells << Cell(index.column(), index.row() + 1);
        }
        return cells;
    }
};

}  // namespace

void ResultsGridTest::settings() {
    Fixture f;
    QCOMPARE(f.grid.horizontalHeader()->defaultSectionSize(), DesignPx(110));
    QCOMPARE(f.grid.columnWidth(3), DesignPx(110));
    QCOMPARE(f.grid.rowHeight(0), DesignPx(18));
    QVERIFY(f.grid.horizontalHeader()->isVisible());
    QVERIFY(!f.grid.verticalHeader()->isVisible());
    QVERIFY(!f.grid.showGrid());
    QCOMPARE(f.grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(f.model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Tamaño"));
}

void ResultsGridTest::noCurrentCellUntilChosen() {
    Fixture f;
    f.SearchTwoFiles();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.grid.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(f.Current(), kNone);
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
    QCOMPARE(f.Selected(), QList<Cell>{after});
}

void ResultsGridTest::dragFollowsSelectRule() {
    Fixture f;
    f.SearchTwoFiles();
    QTest::mousePress(f.grid.viewport(), Qt::LeftButton, {}, f.Centre(Cell(1, 1)));
    QTest::mouseMove(f.grid.viewport(), f.Centre(Cell(0, 2)));
    QCOMPARE(f.Current(), Cell(1, 1));
    QTest::mouseMove(f.grid.viewport(), f.Centre(Cell(2, 2)));
    QCOMPARE(f.Current(), Cell(2, 2));
    QTest::mouseMove(f.grid.viewport(), f.Centre(Cell(2, 3)));
    QTest::mouseRelease(f.grid.viewport(), Qt::LeftButton, {}, f.Centre(Cell(2, 3)));
    QCOMPARE(f.Current(), Cell(2, 2));
    QCOMPARE(f.Selected(), QList<Cell>{Cell(2, 2)});
}

void ResultsGridTest::keysFollowSelectRule_data() {
    QTest::addColumn<Cell>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<Cell>("after");
    const int none = Qt::NoModifier;
    QTest::newRow("down onto a quote") << Cell(2, 1) << int(Qt::Key_Down) << none << Cell(2, 2);
    QTest::newRow("down onto empty path") << Cell(0, 1) << int(Qt::Key_Down) << none << Cell(0, 1);
    QTest::newRow("down onto separator") << Cell(1, 2) << int(Qt::Key_Down) << none << Cell(1, 2);
    QTest::newRow("up over separator") << Cell(1, 4) << int(Qt::Key_Up) << none << Cell(1, 4);
    QTest::newRow("left onto position") << Cell(2, 2) << int(Qt::Key_Left) << none << Cell(1, 2);
    QTest::newRow("left onto empty path") << Cell(1, 2) << int(Qt::Key_Left) << none << Cell(1, 2);
    QTest::newRow("right onto size") << Cell(2, 4) << int(Qt::Key_Right) << none << Cell(3, 4);
    QTest::newRow("page down to last row")
        << Cell(1, 1) << int(Qt::Key_PageDown) << none << Cell(1, 1);
    QTest::newRow("home onto empty path") << Cell(2, 2) << int(Qt::Key_Home) << none << Cell(2, 2);
    QTest::newRow("home onto path") << Cell(3, 1) << int(Qt::Key_Home) << none << Cell(0, 1);
    QTest::newRow("ctrl+end onto empty last row")
        << Cell(1, 1) << int(Qt::Key_End) << int(Qt::ControlModifier) << Cell(1, 1);
}

void ResultsGridTest::keysFollowSelectRule() {
    QFETCH(Cell, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(Cell, after);
    Fixture f;
    f.SearchTwoFiles();
    f.Click(start);
    QCOMPARE(f.Current(), start);
    QTest::keyClick(&f.grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.Current(), after);
    QCOMPARE(f.Selected(), QList<Cell>{after});
}

void ResultsGridTest::doubleClickEditsOnlyChosenCells() {
    Fixture f;
    f.SearchTwoFiles();
    f.Click(Cell(2, 1));
    f.DoubleClick(Cell(0, 2));
    QVERIFY(!f.Editor());
    QCOMPARE(f.Current(), Cell(2, 1));

    f.DoubleClick(Cell(1, 2));
    QLineEdit* editor = f.Editor();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("90"));
    editor->selectAll();
    QTest::keyClicks(editor, "nota");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(f.model.CellText(1, 2), QStringLiteral("nota"));  // committed via a queued call
}

void ResultsGridTest::clearLeavesNoCurrentCell() {
    Fixture f;
    f.SearchTwoFiles();
    f.Click(Cell(2, 4));
    QCOMPARE(f.Current(), Cell(2, 4));
    f.model.Clear();
    QCOMPARE(f.Current(), kNone);
    QVERIFY(f.Selected().isEmpty());
    QTest::keyClick(&f.grid, Qt::Key_Down);  // would land on the empty row 1
    QTest::keyClicks(&f.grid, "x");
    QCOMPARE(f.Current(), kNone);
    QCOMPARE(f.model.CellText(0, 1), QString());
}

void ResultsGridTest::addingRowsKeepsViewAndCell() {
    Fixture f;
    for (int i = 1; i <= 300; ++i) {
        f.model.AddMatch(i, "q");
    }
    f.model.PublishRows();
    QCoreApplication::processEvents();  // lets the view lay out its scroll range
    f.grid.verticalScrollBar()->setValue(40);
    const int top = f.grid.rowAt(0);
    const Cell chosen(1, top + 2);
    f.Click(chosen);
    QCOMPARE(f.Current(), chosen);

    f.model.OpenFileBlock("/d/B", 1);
    for (int i = 1; i <= 5000; ++i) {
        f.model.AddMatch(i, "q");
    }
    f.model.PublishRows();
    QCoreApplication::processEvents();
    QCOMPARE(f.grid.verticalScrollBar()->value(), 40);
    QCOMPARE(f.grid.rowAt(0), top);
    QCOMPARE(f.Current(), chosen);
    QCOMPARE(f.model.rowCount(), 5302);
}

// The selection model moves the current cell itself when its row goes away;
// that move is asked about too.
void ResultsGridTest::shrinkingModelCannotMoveOntoEmptyCell() {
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
    const QModelIndex target = model.index(3, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(target).center());
    QCOMPARE(grid.currentIndex(), target);

    model.removeRows(3, 2);  // Qt would move the current cell up onto row 2: allowed
    QCOMPARE(grid.currentIndex(), model.index(2, 1));
    model.removeRows(2, 1);  // up onto row 1 would be an empty cell: refused
    QVERIFY(!grid.currentIndex().isValid());
    QVERIFY(grid.selectionModel()->selectedIndexes().isEmpty());
}
