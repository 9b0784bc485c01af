#include "ResultsOrderTest.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <memory>

#include "ui/results/ResultsModel.h"
#include "ui/results/ResultsOrder.h"

namespace {

using Rows = QStringList;  // "file:position" for each row shown, in order

// Stored in this order: beta, Alpha, gamma, each file's rows by position.
// Quotes differ in case, in letters beyond ASCII, and only past their first
// eight bytes (Alpha:70 and beta:40).
void SearchThreeFiles(ResultsModel& model) {
    model.OpenFileBlock("/d/beta.txt", 300);
    model.AddMatch(10, "zeta [x] año");
    model.AddMatch(40, "Alpha [x] two");
    model.OpenFileBlock("/d/Alpha.txt", 100);
    model.AddMatch(5, "mid [x]");
    model.AddMatch(70, "alpha [x] again");
    model.OpenFileBlock("/d/gamma.txt", 300);
    model.AddMatch(10, "beta [x]");
    model.PublishRows();
}

QString FileName(const QByteArray& path) {
    const QString text = QString::fromUtf8(path);
    return text.mid(text.lastIndexOf(u'/') + 1).section(u'.', 0, 0);
}

Rows Shown(const ResultsModel& model) {
    Rows rows;
    ResultsModel::Match match;
    for (qint64 gridRow = 1; gridRow < model.GridRowCount(); ++gridRow) {
        if (model.ReadMatch(gridRow, match)) {
            rows << FileName(match.path) + u':' + QString::number(match.position);
        }
    }
    return rows;
}

// A quote whose match, in brackets, is `match`, shaped as the engine gives it.
void AddShaped(ResultsModel& model, qint64 position, const QByteArray& match) {
    const QByteArray quote = "same prefix [" + match + "] after";
    model.AddMatch(position, quote, {.before = 12, .after = 6}, engine::Encoding::Utf8);
}

// Rows enough that their rows and quotes take several of the model's chunks,
// whose memory goes back to the system when it is freed.
constexpr int kManyRows = 150000;

bool Settled(const ResultsOrder& order) {
    return QTest::qWaitFor([&] { return !order.IsBusy(); }, 5000);
}

}  // namespace

void ResultsOrderTest::headerClicksCycle_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<Rows>("ascending");
    QTest::addColumn<Rows>("descending");
    // Equal keys keep the search's order: each file's rows stay by position.
    QTest::newRow("path, the file list's order ignoring case")
        << 0 << Rows{"Alpha:5", "Alpha:70", "beta:10", "beta:40", "gamma:10"}
        << Rows{"gamma:10", "beta:10", "beta:40", "Alpha:5", "Alpha:70"};
    QTest::newRow("position, ties in the search's order")
        << 1 << Rows{"Alpha:5", "beta:10", "gamma:10", "beta:40", "Alpha:70"}
        << Rows{"Alpha:70", "beta:40", "beta:10", "gamma:10", "Alpha:5"};
    // The first two share their first eight bytes but for case.
    QTest::newRow("quote, past its first bytes and ignoring case")
        << 2 << Rows{"Alpha:70", "beta:40", "gamma:10", "Alpha:5", "beta:10"}
        << Rows{"beta:10", "Alpha:5", "gamma:10", "beta:40", "Alpha:70"};
    QTest::newRow("size, equal sizes in the search's order")
        << 3 << Rows{"Alpha:5", "Alpha:70", "beta:10", "beta:40", "gamma:10"}
        << Rows{"beta:10", "beta:40", "gamma:10", "Alpha:5", "Alpha:70"};
}

void ResultsOrderTest::headerClicksCycle() {
    QFETCH(int, col);
    QFETCH(Rows, ascending);
    QFETCH(Rows, descending);
    ResultsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SearchThreeFiles(model);
    const Rows searchOrder = Shown(model);
    ResultsOrder order(model);

    order.CycleSort(col);
    QVERIFY(Settled(order));
    QCOMPARE(order.Direction(), SortDirection::Ascending);
    QCOMPARE(Shown(model), ascending);
    order.CycleSort(col);
    QVERIFY(Settled(order));
    QCOMPARE(order.Direction(), SortDirection::Descending);
    QCOMPARE(Shown(model), descending);
    order.CycleSort(col);
    QVERIFY(Settled(order));
    QCOMPARE(order.Direction(), SortDirection::None);
    QVERIFY(model.ShowsAllRows());
    QCOMPARE(Shown(model), searchOrder);
    // Another column starts ascending.
    order.CycleSort(col);
    order.CycleSort((col + 1) % ResultsModel::kColumnCount);
    QCOMPARE(order.Direction(), SortDirection::Ascending);
    QCOMPARE(order.SortColumn(), (col + 1) % ResultsModel::kColumnCount);
}

// Every cell reads through the rows shown: neighbours come from different
// files, so each row names its file and size; edits land on the stored row.
void ResultsOrderTest::shownRowsReadAsTheyShow() {
    ResultsModel model;
    SearchThreeFiles(model);
    ResultsOrder order(model);
    order.SetSort(1, SortDirection::Ascending);
    QVERIFY(Settled(order));
    QCOMPARE(model.GridRowCount(), 6);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.MatchRowCount(), 5);
    QCOMPARE(model.StoredMatchRowCount(), 5);
    QCOMPARE(model.CellText(0, 3), QStringLiteral("/d/gamma.txt"));
    QCOMPARE(model.CellBytes(3, 3), QByteArray("300"));
    QCOMPARE(model.CellBytes(1, 3), QByteArray("10"));
    QCOMPARE(model.CellBytes(2, 3), QByteArray("beta [x]"));
    QVERIFY(model.CellToolTip(2, 1).contains(QStringLiteral("Posición: 5")));
    QCOMPARE(model.NextFilledRow(0, 2, 1), 2);
    QCOMPARE(model.NextFileNamed(QStringLiteral("GA"), 1), 3);

    QVERIFY(model.setData(model.index(2, 2), QStringLiteral("typed")));
    QCOMPARE(model.CellText(2, 3), QStringLiteral("typed"));
    order.SetSort(-1, SortDirection::None);
    QVERIFY(Settled(order));
    // gamma's match is stored on grid row 7 (beta 1-2, separator, Alpha 4-5, separator).
    QCOMPARE(model.CellText(2, 7), QStringLiteral("typed"));
    QCOMPARE(model.CellText(0, 2), QString());
}

void ResultsOrderTest::filterKeepsPathOrQuote_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Rows>("kept");
    QTest::newRow("path or quote, any case")
        << QStringLiteral("ALPHA") << Rows{"beta:40", "Alpha:5", "Alpha:70"};
    QTest::newRow("the brackets are part of the quote")
        << QStringLiteral("[x] a") << Rows{"beta:10", "Alpha:70"};
    QTest::newRow("no row") << QStringLiteral("nowhere") << Rows{};
    QTest::newRow("a letter beyond ASCII, any case") << QStringLiteral("AÑO") << Rows{"beta:10"};
    QTest::newRow("a quote in UTF-16") << QStringLiteral("ñu") << Rows{"delta:1"};
}

void ResultsOrderTest::filterKeepsPathOrQuote() {
    QFETCH(QString, filter);
    QFETCH(Rows, kept);
    ResultsModel model;
    SearchThreeFiles(model);
    model.OpenFileBlock("/d/delta.txt", 7);
    const QString utf16 = QStringLiteral("ñu");
    model.AddMatch(1, QByteArray(reinterpret_cast<const char*>(utf16.utf16()), 4),
                   engine::Encoding::Utf16LE);
    model.PublishRows();
    ResultsOrder order(model);
    order.SetFilter(filter);
    QVERIFY(Settled(order));
    QCOMPARE(Shown(model), kept);
    QCOMPARE(model.MatchRowCount(), kept.size());
    order.SetFilter(QString());
    QVERIFY(Settled(order));
    QVERIFY(model.ShowsAllRows());
}

// Typing one more letter reads only the rows shown; it must keep what a
// fresh filter keeps, in the sorted order.
void ResultsOrderTest::longerFilterMatchesAFreshOne() {
    ResultsModel model;
    SearchThreeFiles(model);
    ResultsOrder order(model);
    order.SetSort(2, SortDirection::Descending);
    for (const QString& typed :
         {QStringLiteral("a"), QStringLiteral("al"), QStringLiteral("alp")}) {
        order.SetFilter(typed);
        QVERIFY(Settled(order));
    }
    const Rows narrowed = Shown(model);
    ResultsModel fresh;
    SearchThreeFiles(fresh);
    ResultsOrder freshOrder(fresh);
    freshOrder.SetSort(2, SortDirection::Descending);
    freshOrder.SetFilter(QStringLiteral("alp"));
    QVERIFY(Settled(freshOrder));
    QCOMPARE(narrowed, Shown(fresh));
    QCOMPARE(narrowed, (Rows{"Alpha:5", "beta:40", "Alpha:70"}));
    // Another text reads every row again.
    order.SetFilter(QStringLiteral("mi"));
    QVERIFY(Settled(order));
    QCOMPARE(Shown(model), (Rows{"Alpha:5"}));
}

// Rows the search publishes into a sorted, filtered view show at once at its
// end, then take their place.
void ResultsOrderTest::laterRowsJoinTheView() {
    ResultsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SearchThreeFiles(model);
    ResultsOrder order(model);
    order.SetFilter(QStringLiteral("[x]"));
    order.SetSort(1, SortDirection::Ascending);
    QVERIFY(Settled(order));
    model.OpenFileBlock("/d/early.txt", 1);
    model.AddMatch(1, "first [x]");
    model.AddMatch(2, "no match here");
    model.PublishRows();
    QCOMPARE(Shown(model).size(), 6);
    QCOMPARE(Shown(model).last(), QStringLiteral("early:1"));
    QVERIFY(QTest::qWaitFor([&] { return Shown(model).first() == u"early:1"; }, 5000));
    QCOMPARE(Shown(model).size(), 6);
}

void ResultsOrderTest::newSearchKeepsSortAndFilter() {
    ResultsModel model;
    SearchThreeFiles(model);
    ResultsOrder order(model);
    order.SetSort(0, SortDirection::Descending);
    order.SetFilter(QStringLiteral("a"));
    QVERIFY(Settled(order));
    model.Clear();
    QCOMPARE(order.SortColumn(), 0);
    QCOMPARE(order.Filter(), QStringLiteral("a"));
    // The file's row is published before its first match fills it.
    model.OpenFileBlock("/d/one.txt", 1);
    model.PublishRows();
    QVERIFY(Settled(order));
    model.AddMatch(1, "a");
    model.AddMatch(2, "b");
    model.OpenFileBlock("/d/two.txt", 1);
    model.AddMatch(3, "a");
    model.PublishRows();
    QVERIFY(Settled(order));
    QVERIFY(QTest::qWaitFor([&] { return Shown(model) == Rows{"two:3", "one:1"}; }, 5000));
}

// Requests that follow each other before any is done: the last one shows.
void ResultsOrderTest::newerRequestWins() {
    ResultsModel model;
    SearchThreeFiles(model);
    ResultsOrder order(model);
    order.SetSort(1, SortDirection::Descending);
    order.SetSort(0, SortDirection::Ascending);
    order.SetFilter(QStringLiteral("zeta"));
    order.SetFilter(QStringLiteral("a"));
    QVERIFY(Settled(order));
    QTest::qWait(50);  // an older sort's rows, had they been kept, would show by now
    QCOMPARE(Shown(model), (Rows{"Alpha:5", "Alpha:70", "beta:10", "beta:40", "gamma:10"}));
}

// A copy or an export reads the rows shown while events run: a sort or a
// filter asked for meanwhile shows once it is done.
void ResultsOrderTest::heldRowsWaitForTheirReader() {
    ResultsModel model;
    SearchThreeFiles(model);
    ResultsOrder order(model);
    order.SetSort(1, SortDirection::Ascending);
    QVERIFY(Settled(order));
    const Rows sorted = Shown(model);
    {
        const ShownRowsHold hold(model);
        order.SetFilter(QStringLiteral("alpha"));
        QVERIFY(!QTest::qWaitFor([&] { return Shown(model) != sorted; }, 300));
        QVERIFY(order.IsBusy());
    }
    QVERIFY(Settled(order));
    QCOMPARE(Shown(model), (Rows{"Alpha:5", "beta:40", "Alpha:70"}));
}

// Keys that differ in their higher bytes only, or in several, sort as numbers
// both ways, equal ones in the search's order.
void ResultsOrderTest::positionsSortAcrossTheirBytes() {
    ResultsModel model;
    model.OpenFileBlock("/d/a.txt", 1);
    for (const qint64 position : {qint64{1} << 40, qint64{65536}, qint64{256}}) {
        model.AddMatch(position, "a [x]");
    }
    model.OpenFileBlock("/d/b.txt", 1);
    for (const qint64 position : {qint64{65536}, qint64{255}, (qint64{1} << 40) + 1}) {
        model.AddMatch(position, "b [x]");
    }
    model.PublishRows();
    ResultsOrder order(model);
    order.SetSort(1, SortDirection::Ascending);
    QVERIFY(Settled(order));
    QCOMPARE(Shown(model),
             (Rows{"b:255", "a:256", "a:65536", "b:65536", "a:1099511627776", "b:1099511627777"}));
    order.SetSort(1, SortDirection::Descending);
    QVERIFY(Settled(order));
    QCOMPARE(Shown(model),
             (Rows{"b:1099511627777", "a:1099511627776", "a:65536", "b:65536", "a:256", "b:255"}));
}

// The sort's thread reads quotes through a snapshot: the bytes ReadStoredMatch
// gives, for every row published but the last, and still the same once a new
// search cleared the table and filled it again.
void ResultsOrderTest::quoteSnapshotOutlivesTheTable() {
    ResultsModel model;
    model.OpenFileBlock("/d/a.txt", 10);
    for (int i = 0; i < kManyRows; ++i) {
        AddShaped(model, i + 1, QByteArray::number(i));
    }
    model.PublishRows();
    model.OpenFileBlock("/d/b.txt", 10);
    AddShaped(model, 1, "unpublished");
    const std::shared_ptr<const ResultsModel::QuoteSnapshot> quotes = model.SnapshotQuotes();
    QCOMPARE(quotes->RowCount(), model.StoredGridRowCount() - 2);
    QVERIFY(quotes->RowCount() >= kManyRows - 1);
    ResultsModel::Match match;
    QByteArray read;
    for (const qint64 row : {qint64{0}, qint64{1}, qint64{kManyRows / 2}, quotes->RowCount() - 1}) {
        QVERIFY(model.ReadStoredMatch(row + 1, match));
        quotes->Read(row, read);
        QCOMPARE(read, match.quote);
    }
    model.Clear();
    model.OpenFileBlock("/d/c.txt", 10);
    for (int i = 0; i < kManyRows; ++i) {
        AddShaped(model, i + 1, "new");
    }
    model.PublishRows();
    quotes->Read(kManyRows / 2, read);
    QCOMPARE(read, "same prefix [" + QByteArray::number(kManyRows / 2) + "] after");
}

// A sort by quote whose rows all share their first bytes runs on its own
// thread while a new search clears the table: the new search's rows come out
// sorted by their whole quotes.
void ResultsOrderTest::quoteSortSurvivesANewSearch() {
    ResultsModel model;
    ResultsOrder order(model);
    model.OpenFileBlock("/d/a.txt", 10);
    for (int i = 0; i < kManyRows; ++i) {
        AddShaped(model, i + 1, QByteArray::number(kManyRows - i));
    }
    model.PublishRows();
    order.SetSort(2, SortDirection::Ascending);
    model.Clear();
    model.OpenFileBlock("/d/b.txt", 10);
    for (const char* match : {"c", "a", "b"}) {
        AddShaped(model, 1, match);
    }
    model.PublishRows();
    model.OpenFileBlock("/d/z.txt", 10);  // the last published row, filled later
    model.PublishRows();
    QVERIFY(Settled(order));
    QCOMPARE(model.CellBytes(2, 1), QByteArray("same prefix [a] after"));
    QCOMPARE(model.CellBytes(2, 2), QByteArray("same prefix [b] after"));
    QCOMPARE(model.CellBytes(2, 3), QByteArray("same prefix [c] after"));
}
