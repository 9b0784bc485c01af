#include "ResultsModelTest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "ui/results/ResultsModel.h"

namespace {

using Cells = QList<QByteArray>;

Cells RowBytes(const ResultsModel& model, qint64 gridRow) {
    Cells cells;
    for (int col = 0; col < ResultsModel::kColumnCount; ++col) {
        cells << model.CellBytes(col, gridRow);
    }
    return cells;
}

// One search over file A with two matches and file B with one.
void SearchTwoFiles(ResultsModel& model) {
    model.OpenFileBlock("/d/A", 700);
    model.AddMatch(5, "a[x]a");
    model.AddMatch(90, "b[x]b");
    model.OpenFileBlock("/d/B", 12);
    model.AddMatch(3, "c[x]c");
}

bool Edit(ResultsModel& model, int col, qint64 gridRow, const QString& text) {
    return model.setData(model.index(static_cast<int>(gridRow - 1), col), text);
}

}  // namespace

void ResultsModelTest::modelStaysConsistent() {
    ResultsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SearchTwoFiles(model);
    model.PublishRows();
    QVERIFY(Edit(model, 2, 2, QStringLiteral("typed")));
    model.OpenFileBlock("/d/C", 1);
    model.PublishRows();  // the last published row got filled
    model.AddMatch(1, "q");
    model.PublishRows();
    model.PublishRows();  // nothing pending
    model.Clear();
    QVERIFY(Edit(model, 0, 1, QStringLiteral("typed")));
    model.OpenFileBlock("/d/D", 2);
    model.AddMatch(2, "r");
    model.PublishRows();
    QCOMPARE(model.rowCount(), 2);
}

void ResultsModelTest::twoFileLayout_data() {
    QTest::addColumn<int>("gridRow");
    QTest::addColumn<Cells>("cells");
    QTest::newRow("0 header") << 0 << Cells{"Ruta", "Posiciones", "Citas", "Tamaño"};
    QTest::newRow("1 A first") << 1 << Cells{"/d/A", "5", "a[x]a", "700"};
    QTest::newRow("2 A second") << 2 << Cells{"", "90", "b[x]b", ""};
    QTest::newRow("3 separator") << 3 << Cells{"", "", "", ""};
    QTest::newRow("4 B first") << 4 << Cells{"/d/B", "3", "c[x]c", "12"};
    QTest::newRow("5 last") << 5 << Cells{"", "", "", ""};
}

void ResultsModelTest::twoFileLayout() {
    QFETCH(int, gridRow);
    QFETCH(Cells, cells);
    ResultsModel model;
    SearchTwoFiles(model);
    model.PublishRows();
    QCOMPARE(model.GridRowCount(), 6);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(RowBytes(model, gridRow), cells);
    for (int col = 0; col < ResultsModel::kColumnCount; ++col) {
        QCOMPARE(model.CellText(col, gridRow), QString::fromUtf8(cells[col]));
    }
}

void ResultsModelTest::separatorOnlyWhenTableHoldsResults() {
    ResultsModel model;
    model.OpenFileBlock("/d/Z", 9);  // rewritten in place by the next block
    model.OpenFileBlock("/d/A", 1);  // fresh table: row 1, no separator
    QCOMPARE(model.GridRowCount(), 2);
    QCOMPARE(RowBytes(model, 1), (Cells{"/d/A", "", "", "1"}));
    model.AddMatch(1, "q1");
    QCOMPARE(model.GridRowCount(), 3);

    // A second search without clearing: one empty row, as between two files.
    model.OpenFileBlock("/d/B", 2);
    model.AddMatch(7, "q2");
    QCOMPARE(model.GridRowCount(), 5);
    QCOMPARE(RowBytes(model, 2), (Cells{"", "", "", ""}));
    QCOMPARE(RowBytes(model, 3), (Cells{"/d/B", "7", "q2", "2"}));

    model.Clear();
    model.OpenFileBlock("/d/C", 3);
    model.AddMatch(9, "q3");
    QCOMPARE(RowBytes(model, 1), (Cells{"/d/C", "9", "q3", "3"}));
    QCOMPARE(model.GridRowCount(), 3);
}

void ResultsModelTest::rowsWaitForPublish() {
    ResultsModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    SearchTwoFiles(model);
    QCOMPARE(model.rowCount(), 1);  // pending rows are invisible to views
    QCOMPARE(model.GridRowCount(), 6);
    QCOMPARE(inserted.count(), 0);

    model.PublishRows();
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), 1);
    QCOMPARE(inserted[0][2].toInt(), 4);
    QCOMPARE(changed.count(), 1);  // model row 0 was the empty last row and got filled
    QCOMPARE(changed[0][0].toModelIndex().row(), 0);

    // The next file leaves the last published row empty as its separator.
    model.OpenFileBlock("/d/C", 5);
    model.AddMatch(4, "q");
    model.PublishRows();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(model.rowCount(), 7);
}

void ResultsModelTest::clearDropsEditsAndTableRefills() {
    ResultsModel model;
    SearchTwoFiles(model);
    model.PublishRows();
    QVERIFY(Edit(model, 1, 3, QStringLiteral("nota")));
    QVERIFY(Edit(model, 0, 1, QString()));
    QCOMPARE(model.CellText(1, 3), QStringLiteral("nota"));
    QCOMPARE(model.CellText(0, 1), QString());

    model.Clear();
    QCOMPARE(model.GridRowCount(), 2);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(RowBytes(model, 0), (Cells{"Ruta", "Posiciones", "Citas", "Tamaño"}));
    QCOMPARE(RowBytes(model, 1), (Cells{"", "", "", ""}));

    SearchTwoFiles(model);
    model.PublishRows();
    QCOMPARE(model.CellBytes(1, 3), QByteArray());
    QCOMPARE(model.CellBytes(0, 1), QByteArray("/d/A"));
}

void ResultsModelTest::protocolOverwritesTypedText() {
    ResultsModel model;
    QVERIFY(Edit(model, 0, 1, QStringLiteral("mine")));
    QVERIFY(Edit(model, 1, 1, QStringLiteral("mine too")));
    model.OpenFileBlock("/d/A", 1);  // writes columns 0 and 3 only
    QCOMPARE(RowBytes(model, 1), (Cells{"/d/A", "mine too", "", "1"}));
    model.AddMatch(8, "q");
    QCOMPARE(RowBytes(model, 1), (Cells{"/d/A", "8", "q", "1"}));
}

void ResultsModelTest::exactBytesSurvive() {
    const QByteArray path("/tmp/a\xf1o\n.txt");
    const QByteArray quote("\0\xff[x]\r\n\x80", 8);
    ResultsModel model;
    model.OpenFileBlock(path, 3000000000LL);
    model.AddMatch(2999999999LL, quote);
    model.PublishRows();
    QCOMPARE(model.CellBytes(0, 1), path);
    QCOMPARE(model.CellBytes(2, 1), quote);
    QCOMPARE(model.CellBytes(1, 1), QByteArray("2999999999"));
    QCOMPARE(model.CellBytes(3, 1), QByteArray("3000000000"));
    QCOMPARE(model.CellText(0, 1), QStringLiteral("/tmp/a\ufffdo\u240a.txt"));
    QCOMPARE(model.CellText(2, 1), QStringLiteral("\u2400ÿ[x]\u240d\u240a€"));

    // Committing an editor that changed nothing keeps the stored bytes.
    for (int col : {0, 2}) {
        const QModelIndex index = model.index(0, col);
        QVERIFY(model.setData(index, model.data(index, Qt::EditRole)));
    }
    QCOMPARE(model.CellBytes(0, 1), path);
    QCOMPARE(model.CellBytes(2, 1), quote);

    // A long quote crosses the storage's chunk boundaries intact.
    QByteArray big(3 << 20, 'z');
    big[0] = '\xf1';
    big[big.size() - 1] = '\x01';
    model.AddMatch(1, big);
    QCOMPARE(model.CellBytes(2, 2), big);
}
