#include "ResultsModelTest.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/QtSystemOnly.h"
#include "ui/common/LargeChunk.h"
#include "ui/results/GridCells.h"
#include "ui/results/MemoryBudget.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/ResultsText.h"

#include "tests/support/AddressSpaceLimit.h"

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
    QCOMPARE(model.CellText(0, 1), QStringLiteral("/tmp/a\ufffdo\u21b5.txt"));
    QCOMPARE(model.CellText(2, 1), QStringLiteral("\u2400ÿ[x]\u21b5€"));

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

    // Rows keep positions in themselves and the rare larger ones aside: each
    // side of that edge reads back exactly, and beside its own quote.
    const qint64 edge = ResultsModel::kNearPositions;
    const qint64 positions[] = {0, edge - 1, edge, edge + 1, std::numeric_limits<qint64>::max()};
    for (const qint64 position : positions) {
        model.AddMatch(position, QByteArray::number(position));
    }
    model.PublishRows();
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(model.CellBytes(1, 3 + i), QByteArray::number(positions[i]));
        QCOMPARE(model.CellBytes(2, 3 + i), QByteArray::number(positions[i]));
    }
    ResultsModel::Match match;
    QVERIFY(model.ReadMatch(6, match));
    QCOMPARE(match.position, edge + 1);
}

void ResultsModelTest::eachRowKeepsItsEncoding() {
    using engine::Encoding;
    const QByteArray utf16le("a\0[b\0]c\0", 8);
    const QByteArray utf16be("\0a[\0b]\0c", 8);
    const engine::QuoteShape aroundB{.before = 2, .after = 2};
    ResultsModel model;
    model.OpenFileBlock("/d/A", 9);
    QVERIFY(model.AddMatch(1, "\xc3\xb1[\xf1]"));
    QVERIFY(model.AddMatch(2, "\xc3\xb1[\xf1]", Encoding::Windows1252));
    QVERIFY(model.AddMatch(3, utf16le, aroundB, Encoding::Utf16LE));
    QVERIFY(model.AddMatch(4, utf16be, aroundB, Encoding::Utf16BE));
    QVERIFY(
        model.AddMatch(5, QByteArray(ResultsModel::kMaxQuoteBytes + 9, 'z'), Encoding::Utf16BE));
    QCOMPARE(model.CellText(2, 1), QStringLiteral("ñ[ñ]"));
    QCOMPARE(model.CellText(2, 2), QStringLiteral("Ã±[ñ]"));
    QCOMPARE(model.CellText(2, 3), QStringLiteral("a[b]c"));
    QCOMPARE(model.CellText(2, 4), QStringLiteral("a[b]c"));
    QCOMPARE(model.CellBytes(2, 3), utf16le);
    QCOMPARE(model.CellBytes(2, 4), utf16be);
    QCOMPARE(model.CellBytes(1, 4), QByteArray("4"));
    // A quote too long for a row keeps its first bytes, and its neighbours stay whole.
    QCOMPARE(model.CellBytes(2, 5), QByteArray(ResultsModel::kMaxQuoteBytes, 'z'));
    QVERIFY(model.CellToolTip(2, 5).endsWith(QStringLiteral("Codificación: UTF-16BE")));
    QVERIFY(model.AddMatch(6, "x"));
    QCOMPARE(model.CellBytes(2, 6), QByteArray("x"));
}

// The match's place is kept with the row, never looked for in the bytes:
// in UTF-16, bytes 0x5B and 0x5D occur inside common characters.
namespace {

// Matches laid out as a search hands them over: quotes end to end in one text.
struct Handed {
    std::vector<engine::QuotedMatch> matches;
    std::string quotes;

    void Add(qint64 position, std::string_view quote, engine::QuoteShape shape,
             engine::Encoding encoding = engine::Encoding::Utf8) {
        matches.push_back({.position = position,
                           .length = 1,
                           .quoteAt = static_cast<std::uint32_t>(quotes.size()),
                           .quoteSize = static_cast<std::uint32_t>(quote.size()),
                           .shape = shape,
                           .encoding = encoding});
        quotes.append(quote);
    }
};

// Dense quotes of a 10-byte radius, enough to fill more than a text chunk.
Handed ManyMatches(qint64 count) {
    Handed handed;
    for (qint64 i = 0; i < count; ++i) {
        const std::string before = std::to_string(1000000000 + i);
        handed.Add(i * 100 + 1, before + "[the ]" + before, {.before = 10, .after = 10});
    }
    return handed;
}

}  // namespace

void ResultsModelTest::matchesAtOnceAsOneByOne_data() {
    using engine::QuoteShape;
    QTest::addColumn<int>("count");         // of the dense matches
    QTest::addColumn<int>("oddOneAt");      // where the odd match goes among them; -1: none
    QTest::addColumn<int>("odd");           // which odd match
    QTest::addColumn<bool>("typedBefore");  // the user typed into the rows' first cells
    QTest::addColumn<int>("budgetChunks");  // a budget of this many text chunks; 0: the default
    QTest::newRow("dense") << 1000 << -1 << 0 << false << 0;
    QTest::newRow("past a text chunk") << 120000 << -1 << 0 << false << 0;
    QTest::newRow("unshaped quote") << 100 << 50 << 0 << false << 0;
    QTest::newRow("cut match") << 100 << 50 << 1 << false << 0;
    QTest::newRow("far position") << 100 << 50 << 2 << false << 0;
    QTest::newRow("shape past the quote") << 100 << 50 << 3 << false << 0;
    QTest::newRow("quote too long for a row") << 100 << 50 << 4 << false << 0;
    QTest::newRow("typed text") << 100 << -1 << 0 << true << 0;
    QTest::newRow("budget reached") << 300000 << -1 << 0 << false << 3;
}

// AddMatches stores what AddMatch one by one stores, and stops where it stops.
void ResultsModelTest::matchesAtOnceAsOneByOne() {
    QFETCH(int, count);
    QFETCH(int, oddOneAt);
    QFETCH(int, odd);
    QFETCH(bool, typedBefore);
    QFETCH(int, budgetChunks);
    Handed handed = ManyMatches(count);
    if (oddOneAt >= 0) {
        const std::string big(ResultsModel::kMaxQuoteBytes, 'm');
        Handed one;
        const auto at = static_cast<std::size_t>(oddOneAt);
        for (std::size_t i = 0; i < handed.matches.size(); ++i) {
            const engine::QuotedMatch& m = handed.matches[i];
            if (i == at) {
                switch (odd) {
                    case 0:
                        one.Add(m.position, "plain", {.before = -1, .after = -1});
                        break;
                    case 1:
                        one.Add(m.position, "x[y]z", {.before = 1, .after = 1, .cut = true});
                        break;
                    case 2:
                        one.Add(ResultsModel::kNearPositions, "a[b]c", {.before = 1, .after = 1});
                        break;
                    case 3:
                        one.Add(m.position, "[y]", {.before = 2, .after = 2});
                        break;
                    default:
                        one.Add(m.position, "a[" + big + "]b", {.before = 1, .after = 1});
                        break;
                }
            }
            one.Add(m.position, std::string_view(handed.quotes).substr(m.quoteAt, m.quoteSize),
                    m.shape, m.encoding);
        }
        handed = std::move(one);
    }
    ResultsModel atOnce;
    ResultsModel oneByOne;
    qint64 expected = 0;
    for (ResultsModel* model : {&atOnce, &oneByOne}) {
        if (budgetChunks > 0) {
            model->SetMemoryBudget(model->StorageBytes() +
                                   (budgetChunks + 2) * qint64(LargeChunkBytes) + 4096);
        }
        QVERIFY(model->OpenFileBlock("/d/A", 9));
        if (typedBefore) {
            // Into the file's row: its path stays typed, its quote is written over.
            QVERIFY(Edit(*model, 0, 1, QStringLiteral("typed")));
            QVERIFY(Edit(*model, 2, 1, QStringLiteral("typed")));
        }
    }
    for (const engine::QuotedMatch& m : handed.matches) {
        const QByteArray quote =
            QByteArray::fromRawData(handed.quotes.data() + m.quoteAt, qsizetype(m.quoteSize));
        if (!oneByOne.AddMatch(m.position, quote, m.shape, m.encoding)) {
            break;
        }
        ++expected;
    }
    QCOMPARE(atOnce.AddMatches(handed.matches, handed.quotes), expected);
    QCOMPARE(expected<qint64(handed.matches.size()), budgetChunks> 0);
    atOnce.PublishRows();
    oneByOne.PublishRows();
    QCOMPARE(atOnce.GridRowCount(), oneByOne.GridRowCount());
    QCOMPARE(atOnce.MatchRowCount(), oneByOne.MatchRowCount());
    QCOMPARE(atOnce.StorageBytes(), oneByOne.StorageBytes());
    for (qint64 row = 1; row < oneByOne.GridRowCount(); ++row) {
        for (int col = 0; col < ResultsModel::kColumnCount; ++col) {
            if (atOnce.CellText(col, row) != oneByOne.CellText(col, row) ||
                atOnce.CellBytes(col, row) != oneByOne.CellBytes(col, row) ||
                atOnce.CellToolTip(col, row) != oneByOne.CellToolTip(col, row)) {
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3 against %4")
                                     .arg(row)
                                     .arg(col)
                                     .arg(atOnce.CellText(col, row), oneByOne.CellText(col, row))));
            }
        }
    }
}

void ResultsModelTest::quotesKeepTheirMatchsPlace() {
    using engine::Encoding;
    using engine::QuoteShape;
    const auto le = [](const QString& text) {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    // 中文件系统工具 searched for 中: 工 is U+5DE5, bytes E5 5D.
    const QByteArray chinese = "[" + le("中") + "]" + le("文件系统工");
    const QByteArray big(ResultsModel::kMaxQuoteBytes, 'm');
    const QByteArray longQuote = "ab[" + big + "]cd";
    const struct {
        QByteArray quote;
        std::optional<QuoteShape> shape;
        Encoding encoding;
        QString shown;
        QByteArray bytes;  // what CellBytes gives back
    } rows[] = {
        {chinese, QuoteShape{.before = 0, .after = 10}, Encoding::Utf16LE,
         QStringLiteral("[中]文件系统工"), chinese},
        {"x[y]z", QuoteShape{.before = 1, .after = 1, .cut = true}, Encoding::Utf8,
         QStringLiteral("x[y…]z"), "x[y]z"},
        // Too long for a row: the context and the match's first bytes stay, marked cut.
        {longQuote, QuoteShape{.before = 2, .after = 2}, Encoding::Utf8, QString(),
         "ab[" + big.left(big.size() - 6) + "]cd"},
        // A shape that does not fit the quote is not taken.
        {"[y]", QuoteShape{.before = 2, .after = 2}, Encoding::Utf8, QStringLiteral("[y]"), "[y]"},
        {QByteArray(), QuoteShape{}, Encoding::Utf8, QString(), QByteArray()},
    };
    ResultsModel model;
    model.OpenFileBlock("/d/A", 9);
    for (const auto& row : rows) {
        QVERIFY(row.shape ? model.AddMatch(1, row.quote, *row.shape, row.encoding)
                          : model.AddMatch(1, row.quote, row.encoding));
    }
    model.PublishRows();
    ResultsModel::Match match;
    for (qint64 i = 0; i < qint64(std::size(rows)); ++i) {
        const qint64 gridRow = i + 1;
        if (!rows[i].shown.isEmpty()) {
            QCOMPARE(model.CellText(2, gridRow), rows[i].shown);
        }
        QCOMPARE(model.CellBytes(2, gridRow), rows[i].bytes);
        QVERIFY(model.ReadMatch(gridRow, match));
        QCOMPARE(match.quote, rows[i].bytes);
    }
    QVERIFY(model.ReadMatch(1, match));
    QVERIFY(match.shape == (QuoteShape{.before = 0, .after = 10}));
    QVERIFY(model.ReadMatch(3, match));
    QVERIFY(match.shape == (QuoteShape{.before = 2, .after = 2, .cut = true}));
    QVERIFY(model.CellText(2, 3).endsWith(QStringLiteral("mmm…]cd")));
    QVERIFY(model.ReadMatch(4, match));
    QVERIFY(!match.shape);

    // Where the match sits shares the row with the position, at either side
    // of the positions a row keeps in itself.
    for (const qint64 position : {ResultsModel::kNearPositions - 1, ResultsModel::kNearPositions}) {
        QVERIFY(model.AddMatch(position, "ab[x]c", QuoteShape{.before = 2, .after = 1},
                               Encoding::Utf8));
        const qint64 gridRow = model.GridRowCount() - 2;
        QVERIFY(model.ReadMatch(gridRow, match));
        QCOMPARE(match.position, position);
        QCOMPARE(match.quote, QByteArray("ab[x]c"));
        QVERIFY(match.shape == (QuoteShape{.before = 2, .after = 1}));
    }
}

void ResultsModelTest::toolTips_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("gridRow");
    QTest::addColumn<QString>("tip");
    QTest::newRow("path") << 0 << 1 << QStringLiteral("/d/A\nPosición: 5\nTamaño: 700");
    QTest::newRow("position") << 1 << 1 << QStringLiteral("5\nPosición: 5\nTamaño: 700");
    QTest::newRow("quote")
        << 2 << 1
        << QStringLiteral("a[x]a\nArchivo: /d/A\nPosición: 5\nTamaño: 700\nCodificación: UTF-8");
    QTest::newRow("size") << 3 << 1 << QStringLiteral("700\nPosición: 5\nTamaño: 700");
    QTest::newRow("second match of A: empty path cell") << 0 << 2 << QString();
    QTest::newRow("second match of A: its own size")
        << 1 << 2 << QStringLiteral("90\nPosición: 90\nTamaño: 700");
    QTest::newRow("utf-16 quote")
        << 2 << 4
        << QStringLiteral("h[ñ]\nArchivo: /d/B\nPosición: 3\nTamaño: 12\nCodificación: UTF-16LE");
    QTest::newRow("second match of A: its quote names the file")
        << 2 << 2
        << QStringLiteral("b[x]b\nArchivo: /d/A\nPosición: 90\nTamaño: 700\nCodificación: UTF-8");
    QTest::newRow("text typed into a separator") << 2 << 3 << QStringLiteral("nota");
    QTest::newRow("header") << 0 << 0 << QString();
    QTest::newRow("empty last row") << 2 << 5 << QString();
    QTest::newRow("outside the table") << 2 << 6 << QString();
}

void ResultsModelTest::toolTips() {
    QFETCH(int, col);
    QFETCH(int, gridRow);
    QFETCH(QString, tip);
    ResultsModel model;
    model.OpenFileBlock("/d/A", 700);
    model.AddMatch(5, "a[x]a");
    model.AddMatch(90, "b[x]b");
    model.OpenFileBlock("/d/B", 12);
    model.AddMatch(3, QByteArray("h\0[\xf1\0]", 6), {.before = 2, .after = 0},
                   engine::Encoding::Utf16LE);
    model.PublishRows();
    QVERIFY(Edit(model, 2, 3, QStringLiteral("nota")));
    QCOMPARE(model.CellToolTip(col, gridRow), tip);
    // Every match row names its file, the separator and the ends none.
    const QStringList paths{"", "/d/A", "/d/A", "", "/d/B", ""};
    for (qint64 row = 0; row < model.GridRowCount(); ++row) {
        QCOMPARE(model.FilePathText(row), paths[row]);
        if (row >= 1) {
            QCOMPARE(model.data(model.index(int(row - 1), 0), kFilePathRole).toString(),
                     paths[row]);
        }
    }
    if (gridRow >= 1 && gridRow < model.GridRowCount()) {
        QCOMPARE(model.data(model.index(gridRow - 1, col), Qt::ToolTipRole),
                 tip.isEmpty() ? QVariant() : QVariant(tip));
    }
}

void ResultsModelTest::markupToolTipShowsAsText() {
    ResultsModel model;
    model.OpenFileBlock("/d/<b>x</b>.html", 1);
    model.AddMatch(1, "<b>[x]</b>");
    model.PublishRows();
    for (int col : {0, 2}) {
        const QString tip = model.data(model.index(0, col), Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(QStringLiteral("&lt;b&gt;")), qPrintable(tip));
        QVERIFY2(!tip.contains(QStringLiteral("<b>")), qPrintable(tip));
    }
}

// A chunk for rows, one for file blocks, one for text, and room for the
// tables of chunks: quotes of 1 MiB fill the text chunk on the second one.
void ResultsModelTest::budgetRefusesAndKeepsRows() {
    const QByteArray mib(1 << 20, 'q');
    ResultsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.MemoryBudget() > 0, true);
    constexpr qint64 kChunk = LargeChunkBytes;
    constexpr qint64 kBookkeeping = 1024;
    model.SetMemoryBudget(3 * kChunk + kBookkeeping);
    QVERIFY(model.OpenFileBlock("/d/A", 7));
    QVERIFY(model.AddMatch(1, mib));
    model.PublishRows();
    QVERIFY(!model.AddMatch(2, mib));
    QVERIFY(model.StorageBytes() <= model.MemoryBudget());
    QCOMPARE(model.GridRowCount(), 3);
    QCOMPARE(model.MatchRowCount(), 1);

    // A file opened and refused its first match leaves no trace: no
    // separator, no path, before and after publishing.
    for (const bool publishBetween : {false, true}) {
        QVERIFY(model.OpenFileBlock("/d/B", 8));
        if (publishBetween) {
            model.PublishRows();
        }
        QVERIFY(!model.AddMatch(2, mib));
        model.PublishRows();
        QCOMPARE(model.GridRowCount(), 3);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(RowBytes(model, 1), (Cells{"/d/A", "1", mib, "7"}));
        QCOMPARE(RowBytes(model, 2), (Cells{"", "", "", ""}));
    }
    // The path bytes were taken back too: a quote that fills the text chunk
    // exactly still fits.
    QVERIFY(model.OpenFileBlock("/d/C", 9));
    const QByteArray rest(kChunk - mib.size() - 8, 'c');
    QVERIFY(model.AddMatch(4, rest));
    model.PublishRows();
    QCOMPARE(RowBytes(model, 3), (Cells{"/d/C", "4", rest, "9"}));

    // Blocks count as well; a fresh table's one row takes the withdrawn block.
    model.Clear();
    model.SetMemoryBudget(model.StorageBytes() + kChunk + kBookkeeping);
    QVERIFY(!model.OpenFileBlock("/d/D", 1));
    model.SetMemoryBudget(model.StorageBytes() + 2 * kChunk + kBookkeeping);
    QVERIFY(model.OpenFileBlock("/d/D", 1));
    QVERIFY(!model.AddMatch(1, mib + mib));
    model.PublishRows();
    QCOMPARE(RowBytes(model, 1), (Cells{"", "", "", ""}));
}

// A path that needs more chunks than any free memory the process holds can
// give makes their allocation fail.
void ResultsModelTest::allocationFailureRefuses() {
#if !defined(__linux__) || defined(__SANITIZE_ADDRESS__)
    QSKIP("needs an address-space limit, which the address sanitizer does not take");
#else
    ResultsModel model;
    model.OpenFileBlock("/d/A", 7);
    QVERIFY(model.AddMatch(1, "q"));
    model.PublishRows();
    const QByteArray hugePath(64 << 20, Qt::Uninitialized);
    bool stored = true;
    {
        AddressSpaceLimit limit;
        QVERIFY(limit.IsSet());
        stored = model.OpenFileBlock(hugePath, 1);
    }
    QVERIFY(!stored);
    model.PublishRows();
    QCOMPARE(model.GridRowCount(), 3);
    QCOMPARE(RowBytes(model, 1), (Cells{"/d/A", "1", "q", "7"}));
    QCOMPARE(RowBytes(model, 2), (Cells{"", "", "", ""}));
    QVERIFY(model.OpenFileBlock("/d/B", 2));
    QVERIFY(model.AddMatch(3, "r"));
    QCOMPARE(RowBytes(model, 3), (Cells{"/d/B", "3", "r", "2"}));
#endif
}

namespace {

constexpr qint64 kMiB = qint64{1} << 20;

void WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

// A control group tree in files of its own: the group "/app/search" under
// "/app", mounted at <dir>/fs. Each level's files are "max current file",
// "-" where the level has no limit; "file" is page cache, which does not
// count as used.
void ResultsModelTest::budgetHeedsControlGroups_data() {
    QTest::addColumn<QString>("mountRoot");
    QTest::addColumn<QStringList>("levels");  // "/app", then "/app/search"
    QTest::addColumn<qint64>("budget");       // -1: as without a group
    QTest::newRow("the group above is tighter")
        << "/" << QStringList{"100 30 10", "-"} << 80 * kMiB;
    QTest::newRow("the group itself is tighter")
        << "/" << QStringList{"100 30 10", "60 50 0"} << 10 * kMiB;
    QTest::newRow("all its memory in use") << "/" << QStringList{"100 120 0", "-"} << qint64{0};
    QTest::newRow("a container's view of the tree")
        << "/app" << QStringList{"-", "70 20 0"} << 50 * kMiB;
    QTest::newRow("no limit") << "/" << QStringList{"-", "-"} << qint64{-1};
}

void ResultsModelTest::budgetHeedsControlGroups() {
    TIVOZA_QT_POSIX_ONLY("Linux's control groups");
    QFETCH(QString, mountRoot);
    QFETCH(QStringList, levels);
    QFETCH(qint64, budget);
    QTemporaryDir dir;
    const QString mount = dir.filePath("fs");
    QString group = "/app/search";
    WriteText(dir.filePath("cgroup"), "4:memory:/elsewhere\n0::" + group.toUtf8() + "\n");
    WriteText(dir.filePath("mountinfo"), "22 1 0:21 / /proc rw - proc proc rw\n41 31 0:38 " +
                                             mountRoot.toUtf8() + " " + QFile::encodeName(mount) +
                                             " rw,relatime - cgroup2 cgroup2 rw\n");
    const QString inMount[] = {"/app", "/app/search"};
    for (int level = 0; level < 2; ++level) {
        QString at = inMount[level];
        if (mountRoot != "/") {
            at.remove(0, mountRoot.size());
        }
        const QString files = mount + at;
        QDir().mkpath(files);
        const QStringList numbers = levels[level].split(' ');
        if (numbers[0] == "-") {
            WriteText(files + "/memory.max", "max\n");
            continue;
        }
        const auto bytes = [&](int i) {
            return QByteArray::number(numbers[i].toLongLong() * kMiB);
        };
        WriteText(files + "/memory.max", bytes(0) + "\n");
        WriteText(files + "/memory.current", bytes(1) + "\n");
        WriteText(files + "/memory.stat", "anon 4096\nfile " + bytes(2) + "\nkernel 0\n");
    }
    const MemorySources sources{QFile::encodeName(dir.filePath("cgroup")).toStdString(),
                                QFile::encodeName(dir.filePath("mountinfo")).toStdString()};
    const qint64 withoutGroup = DefaultMemoryBudget({"/nonexistent", "/nonexistent"});
    QCOMPARE(DefaultMemoryBudget(sources), budget < 0 ? withoutGroup : budget);
}

void ResultsModelTest::budgetHeedsTheAddressSpaceLimit() {
#if !defined(__linux__) || defined(__SANITIZE_ADDRESS__)
    QSKIP("needs an address-space limit, which the address sanitizer does not take");
#else
    qint64 budget = 0;
    {
        AddressSpaceLimit limit(64 * kMiB);
        QVERIFY(limit.IsSet());
        budget = DefaultMemoryBudget();
    }
    QVERIFY2(budget > 0 && budget <= 64 * kMiB, qPrintable(QString::number(budget)));
#endif
}

// A search holds rows ahead of the table: what it sets aside counts, but
// never takes the room of the table's next growth.
void ResultsModelTest::rowsHeldElsewhereCountInTheBudget() {
    const QByteArray quote(3 << 19, 'q');  // 1.5 MiB: one to a text chunk
    constexpr qint64 kChunk = LargeChunkBytes;
    constexpr qint64 kBookkeeping = 1024;
    ResultsModel model;
    // Room for five more chunks: three for the next growth, two to set aside.
    model.SetMemoryBudget(model.StorageBytes() + 5 * kChunk + kBookkeeping);
    QCOMPARE(model.SetAside(10 * kChunk), 2 * kChunk + kBookkeeping);
    QCOMPARE(model.SetAside(2 * kChunk), 2 * kChunk);
    QVERIFY(model.OpenFileBlock("/d/A", 7));
    QVERIFY(model.AddMatch(1, quote));   // a chunk for blocks, one for text
    QVERIFY(model.AddMatch(2, quote));   // another for text: three chunks grown
    QVERIFY(!model.AddMatch(3, quote));  // a fourth would take what is set aside
    QCOMPARE(model.SetAside(0), 0);
    QVERIFY(model.AddMatch(3, quote));
    model.PublishRows();
    QCOMPARE(model.MatchRowCount(), 3);
}

// The grid groups digits as the locale does and shows unprintable matched
// bytes in hex; the stored bytes, copies and exports keep them as they are.
void ResultsModelTest::numbersAndBytesShowForReading() {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    ResultsModel model;
    model.OpenFileBlock("/d/x", 209715203, true);
    model.AddMatch(1234567, "[\xEF\xBB\xBF]abc", {.before = 0, .after = 3}, engine::Encoding::Utf8);
    model.PublishRows();
    QCOMPARE(model.CellText(1, 1), QStringLiteral("1.234.567"));
    QCOMPARE(model.CellText(3, 1), QStringLiteral("209.715.203"));
    QCOMPARE(model.CellText(2, 1), QStringLiteral("[EF BB BF]abc"));
    QVERIFY(model.CellToolTip(1, 1).contains(QStringLiteral("Tamaño: 209.715.203")));
    QCOMPARE(model.CellBytes(3, 1), QByteArray("209715203"));
    QCOMPARE(model.CellBytes(2, 1), QByteArray("[\xEF\xBB\xBF]abc"));
    QVERIFY(AllMatchesText(model).startsWith(QStringLiteral("/d/x\t1234567\t")));
    QVERIFY(AllMatchesText(model).endsWith(QStringLiteral("\t209715203\n")));
    QLocale::setDefault(saved);
}
