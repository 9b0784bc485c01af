/*
 * Checks that matches inside archives and PDF texts keep container, member and page apart, from
 * the results model through its cells and tooltips to the CSV and JSON Lines exports. Each test
 * builds its own model with FillTable and then addresses rows by fixed grid numbers, so a row
 * added or moved there shifts what all three tests expect. Cell calls take the column first, then
 * the grid row.
 */
#include "ResultsInsideTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ui/results/CsvExport.h"
#include "ui/results/JsonLinesExport.h"
#include "ui/results/ResultsModel.h"

namespace {

// Takes the match's place from the first '[' and the last ']', so the quote must hold both. For
// "[x]y", 4 bytes long, before is 0 and after is 4 - 1 - 2 = 1.
bool AddShaped(ResultsModel& model, qint64 position, const QByteArray& quote) {
    const engine::QuoteShape shape{.before = int(quote.indexOf('[')),
                                   .after = int(quote.size() - 1 - quote.lastIndexOf(']'))};
    return model.AddMatch(position, quote, shape, engine::Encoding::Utf8);
}

const QString kSeparator = QStringLiteral(" \u203A ");

// Grid rows: 1 a plain file; 2 a separator; 3-4 a member two levels down;
// 5 a separator; 6-7 a PDF's text, on pages 1 and 3.
void FillTable(ResultsModel& model) {
    model.OpenFileBlock("/d/plano.txt", 10);
    AddShaped(model, 3, "a[x]b");
    // QVERIFY returns from the function it stands in, so this helper has to be void. The member
    // list runs from the outer level inwards, and the byte F1 before '.' is not valid UTF-8.
    QVERIFY(model.OpenInnerBlock("/d/a.zip", {.member = {"b.tar.gz", "c/d\xf1.txt"}}, 40));
    AddShaped(model, 7, "m[x]n");
    AddShaped(model, 9, "o[x]p");
    QVERIFY(model.OpenInnerBlock("/d/libro.pdf", {.text = true, .pdf = true}, 900));
    AddShaped(model, 2, "[x]y");
    // Both calls pass 0 yet mark different rows, so each must come right after the match it
    // belongs to.
    model.SetMatchPlace(0, QStringLiteral("página 1"), 1);
    AddShaped(model, 50, "z[x]");
    model.SetMatchPlace(0, QStringLiteral("página 3"), 3);
    model.PublishRows();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

}  // namespace

void ResultsInsideTest::memberStaysApartFromItsContainer() {
    ResultsModel model;
    FillTable(model);
    QCOMPARE(model.CellText(0, 1), QStringLiteral("/d/plano.txt"));
    // The Ruta cell joins them; a name that is no UTF-8 shows as names do.
    const QString shown = model.CellText(0, 3);
    QVERIFY2(shown.startsWith("/d/a.zip" + kSeparator + "b.tar.gz" + kSeparator + "c/d"),
             qPrintable(shown));
    QCOMPARE(model.CellText(0, 4), QString());  // the block's later rows leave it empty
    QCOMPARE(model.CellBytes(0, 3), QByteArray("/d/a.zip") + kSeparator.toUtf8() + "b.tar.gz" +
                                        kSeparator.toUtf8() + "c/d\xf1.txt");

    // Read back, the container and the member stay apart.
    ResultsModel::Match match;
    // Row 4 shows an empty path cell, yet reading it still yields its block's path and member.
    QVERIFY(model.ReadMatch(4, match));
    QCOMPARE(match.path, QByteArray("/d/a.zip"));
    QCOMPARE(match.member, (QList<QByteArray>{"b.tar.gz", "c/d\xf1.txt"}));
    QCOMPARE(match.position, 9);
    QVERIFY(!match.inText);
    // The same object is read into again, so the member left from row 4 must be emptied.
    QVERIFY(model.ReadMatch(1, match));
    QCOMPARE(match.path, QByteArray("/d/plano.txt"));
    QVERIFY(match.member.isEmpty());
    QVERIFY(model.HasMembers());

    // A plain row's tooltip says nothing of documents.
    QVERIFY(!model.CellToolTip(2, 1).contains("documento"));
    model.Clear();
    QVERIFY(!model.HasMembers());
}

void ResultsInsideTest::documentRowsSayWhereTheyLie() {
    ResultsModel model;
    FillTable(model);
    const QString tip = model.CellToolTip(2, 7);
    QVERIFY2(tip.contains("Posición en el texto del documento"), qPrintable(tip));
    QVERIFY2(tip.contains("Lugar: página 3"), qPrintable(tip));
    QVERIFY(model.CellToolTip(1, 6).contains("Lugar: página 1"));
    QVERIFY(!model.CellToolTip(2, 3).contains("documento"));
    ResultsModel::Match match;
    QVERIFY(model.ReadMatch(7, match));
    QVERIFY(match.inText);
    QCOMPARE(match.page, 3U);
    QCOMPARE(match.place, QStringLiteral("página 3"));
    QVERIFY(match.member.isEmpty());
}

void ResultsInsideTest::exportsNameMembersAndText() {
    ResultsModel model;
    FillTable(model);
    QTemporaryDir dir;
    const QString csv = dir.filePath("r.csv");
    QCOMPARE(ExportCsv(model, csv).outcome, ExportOutcome::Saved);
    const QList<QByteArray> lines = ReadAll(csv).split('\n');
    // Splitting at the line feed leaves the '\r' on each line. Separator rows are not exported, so
    // lines[2] is grid row 3 and lines[4] is grid row 6.
    QCOMPARE(lines[0], QByteArray("\xEF\xBB\xBFRuta,Posición,Línea,Columna,Cita,Tamaño,Miembro\r"));
    QCOMPARE(lines[1], QByteArray("/d/plano.txt,3,,,a[x]b,10,\r"));
    QVERIFY2(lines[2].startsWith("/d/a.zip,7,,,m[x]n,40,b.tar.gz" + kSeparator.toUtf8() + "c/d"),
             lines[2]);
    QCOMPARE(lines[4], QByteArray("/d/libro.pdf,2,,,[x]y,900,\r"));

    const QString json = dir.filePath("r.jsonl");
    QCOMPARE(ExportJsonLines(model, json).outcome, ExportOutcome::Saved);
    const QList<QByteArray> rows = ReadAll(json).split('\n');
    QVERIFY2(rows[0].startsWith(R"({"path":{"text":"/d/plano.txt"},"position":3,)"), rows[0]);
    QVERIFY2(!rows[0].contains("member") && !rows[0].contains("\"in\""), rows[0]);
    // A name that is valid UTF-8 goes out as "text"; the one holding the byte F1 goes out as
    // "bytes" in Base64, so nothing of it is lost.
    QVERIFY2(
        rows[1].startsWith(
            R"({"path":{"text":"/d/a.zip"},"member":[{"text":"b.tar.gz"},{"bytes":"Yy9k8S50eHQ="}],"position":7,)"),
        rows[1]);
    QVERIFY2(rows[3].startsWith(R"({"path":{"text":"/d/libro.pdf"},"in":"text","position":2,)"),
             rows[3]);
    QVERIFY2(rows[3].endsWith(R"(,"page":1})"), rows[3]);
    QVERIFY2(rows[4].endsWith(R"(,"page":3})"), rows[4]);

    // A table without members has no "Miembro" column.
    ResultsModel plain;
    plain.OpenFileBlock("/d/plano.txt", 10);
    AddShaped(plain, 3, "a[x]b");
    plain.PublishRows();
    // Saves to the same path, so the earlier file must be replaced for the shorter header to be
    // read.
    QCOMPARE(ExportCsv(plain, csv).outcome, ExportOutcome::Saved);
    QVERIFY(ReadAll(csv).startsWith("\xEF\xBB\xBFRuta,Posición,Línea,Columna,Cita,Tamaño\r\n"));
}
