// The line and column of exported matches: every kind of line break, long lines across
// reads, byte-order marks and UTF-16; files read once however the rows are shown; files
// that cannot be read as the search saw them; and a stop that ends the export.

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

#include "engine/FileStamp.h"
#include "tests/preview/PreviewFiles.h"
#include "ui/preview/FileMatchLines.h"
#include "ui/preview/LineIndex.h"
#include "ui/results/CsvExport.h"
#include "ui/results/JsonLinesExport.h"
#include "ui/results/ResultsModel.h"

Q_DECLARE_METATYPE(engine::Encoding)

namespace {

std::atomic<int> reads{0};
void CountRead(const engine::ScanHandle&) {
    ++reads;
}

// Counts every read of every file while it lives.
class ReadCounter {
  public:
    ReadCounter() {
        reads = 0;
        engine::ReadGateForTests = &CountRead;
    }
    ~ReadCounter() { engine::ReadGateForTests = nullptr; }
    int Reads() const { return reads; }
};

QByteArray Utf16(const QString& text, bool bigEndian) {
    QStringEncoder encoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    return encoder(text);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "line:column" of each row, as the export would write them; "-" where unknown.
QString PlacesOf(const ResultsModel& model, MatchLines& lines) {
    QStringList places;
    ResultsModel::Match match;
    for (qint64 row = 1; row < model.GridRowCount(); ++row) {
        if (model.ReadMatch(row, match)) {
            const std::optional<MatchLine> line = lines.LineOf(match);
            places << (line ? QStringLiteral("%1:%2").arg(line->line).arg(line->column)
                            : QStringLiteral("-"));
        }
    }
    return places.join(' ');
}

}  // namespace

class FileMatchLinesTest final : public QObject {
    Q_OBJECT
  private slots:
    void PlacesMatchesOnEveryKindOfLine_data();
    void PlacesMatchesOnEveryKindOfLine();
    void SortedRowsReadEachFileOnce();
    void StopEndsTheExport();
};

void FileMatchLinesTest::PlacesMatchesOnEveryKindOfLine_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<engine::Encoding>("encoding");
    QTest::addColumn<QList<qint64>>("offsets");
    QTest::addColumn<QString>("places");
    using engine::Encoding;
    QTest::newRow("LF") << QByteArray("uno\ndos hola\ntres hola\n") << Encoding::Utf8
                        << QList<qint64>{8, 18} << "2:5 3:6";
    QTest::newRow("CRLF: the CR ends the line's bytes")
        << QByteArray("uno\r\ndos hola\r\nhola\r\n") << Encoding::Utf8 << QList<qint64>{9, 12, 15}
        << "2:5 2:8 3:1";
    QTest::newRow("CR alone: one line, as the preview shows it")
        << QByteArray("uno\rdos hola\r") << Encoding::Utf8 << QList<qint64>{8} << "1:9";
    QTest::newRow("first line, first byte")
        << QByteArray("hola\nx") << Encoding::Utf8 << QList<qint64>{0, 5} << "1:1 2:1";
    QTest::newRow("at the file's last byte")
        << QByteArray("a\nb\n") << Encoding::Utf8 << QList<qint64>{3} << "2:2";
    const qint64 longLine = 3 * preview::CountReadSize + 5;  // over several reads
    QTest::newRow("within and after a long line")
        << QByteArray(longLine, 'x') + "\nab hola" << Encoding::Utf8
        << QList<qint64>{preview::CountReadSize + 1, longLine + 4}
        << QStringLiteral("1:%1 2:4").arg(preview::CountReadSize + 2);
    QTest::newRow("Windows-1252 counts bytes")
        << QByteArray("\xe1rbol\n\xf1u hola") << Encoding::Windows1252 << QList<qint64>{9} << "2:4";
    QTest::newRow("UTF-8: a mark is not in the line, accents take their bytes")
        << QByteArray("\xEF\xBB\xBF\xc3\xa1 hola\nhola") << Encoding::Utf8
        << QList<qint64>{3, 6, 11} << "1:1 1:4 2:1";
    // U+010A is the bytes 0A 01 in UTF-16LE: a 0x0A byte that ends no line.
    QTest::newRow("UTF-16LE: units 0x000A end lines, columns count bytes")
        << QByteArray("\xFF\xFE") + Utf16(QString::fromUtf8("\u010A uno\nhola"), false)
        << Encoding::Utf16LE << QList<qint64>{2, 4, 14, 18} << "1:1 1:3 2:1 2:5";
    QTest::newRow("UTF-16BE without a mark")
        << Utf16(QStringLiteral("uno\nhola"), true) << Encoding::Utf16BE << QList<qint64>{8, 10}
        << "2:1 2:3";
}

void FileMatchLinesTest::PlacesMatchesOnEveryKindOfLine() {
    QFETCH(QByteArray, content);
    QFETCH(engine::Encoding, encoding);
    QFETCH(QList<qint64>, offsets);
    QFETCH(QString, places);
    PreviewFiles files;
    const QByteArray path = files.Write(QStringLiteral("f.txt"), content);
    ResultsModel model;
    QVERIFY(model.OpenFileBlock(path, content.size()));
    for (const qint64 offset : offsets) {
        QVERIFY(model.AddMatch(offset + 1, "[x]", encoding));
    }
    model.PublishRows();
    preview::FileMatchLines lines(model, {});
    QCOMPARE(PlacesOf(model, lines), places);
    QVERIFY(!lines.Stopped());
}

// Rows shown last first interleave nothing here but still come in reverse: each file is
// read in one pass all the same. A file that is gone, and one changed since the search,
// give empty fields.
void FileMatchLinesTest::SortedRowsReadEachFileOnce() {
    PreviewFiles files;
    const QByteArray a = files.Write(QStringLiteral("a.txt"), "hola\nuna hola\n");
    const QByteArray b = files.Write(QStringLiteral("b.txt"), "x\r\ny\r\nhola");
    const QByteArray changed = files.Write(QStringLiteral("c.txt"), "hola");
    engine::ScanHandle handle;
    QVERIFY(handle.Open(changed.toStdString()));
    engine::FileStamp before = engine::StampOf(handle);
    before.modifiedNs -= 1000000000;
    ResultsModel model;
    QVERIFY(model.OpenFileBlock(a, 14));
    QVERIFY(model.AddMatch(1, "[hola]"));
    QVERIFY(model.AddMatch(10, "una [hola]"));
    QVERIFY(model.OpenFileBlock(b, 10));
    QVERIFY(model.AddMatch(7, "[hola]"));
    QVERIFY(model.OpenFileBlock(files.Write(QStringLiteral("gone.txt"), "hola") + "-gone", 4));
    QVERIFY(model.AddMatch(1, "[hola]"));
    QVERIFY(model.OpenFileBlock(changed, 4, false, before));
    QVERIFY(model.AddMatch(1, "[hola]"));
    model.PublishRows();
    std::vector<std::uint32_t> shown;
    ResultsModel::Match match;
    for (qint64 row = model.StoredGridRowCount() - 1; row >= 1; --row) {
        if (model.ReadStoredMatch(row, match)) {
            shown.push_back(static_cast<std::uint32_t>(row - 1));
        }
    }
    shown.insert(shown.begin() + 2, shown.back());  // a's first row between b and a
    shown.pop_back();
    model.ShowRows(shown);

    const ReadCounter counter;
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    preview::FileMatchLines lines(model, {});
    QCOMPARE(ExportCsv(model, csv, {}, &lines).outcome, ExportOutcome::Saved);
    // One pass and a look at the first bytes for each of a and b.
    QCOMPARE(counter.Reads(), 4);
    const QByteArray p = QFile::decodeName(a).toUtf8().chopped(5);
    QCOMPARE(ReadAll(csv), "\xEF\xBB\xBFRuta,Posición,Línea,Columna,Cita,Tamaño\r\n" + p +
                               "c.txt,1,,,[hola],4\r\n" + p + "gone.txt-gone,1,,,[hola],4\r\n" + p +
                               "a.txt,1,1,1,[hola],14\r\n" + p + "b.txt,7,3,1,[hola],10\r\n" + p +
                               "a.txt,10,2,5,una [hola],14\r\n");

    const QString json = dir.filePath(QStringLiteral("out.jsonl"));
    preview::FileMatchLines again(model, {});
    QCOMPARE(ExportJsonLines(model, json, {}, &again).outcome, ExportOutcome::Saved);
    const QList<QByteArray> rows = ReadAll(json).split('\n');
    QVERIFY(rows.value(0).contains(R"("position":1,"size":4,)"));
    QVERIFY(rows.value(4).contains(R"("position":10,"line":2,"column":5,"size":14,)"));
}

// A count told to stop ends the export as its own step would: nothing is saved.
void FileMatchLinesTest::StopEndsTheExport() {
    PreviewFiles files;
    const qint64 size = preview::FileMatchLines::ReadsBetweenCalls * preview::CountReadSize + 10;
    const QByteArray path = files.Write(QStringLiteral("big.txt"), QByteArray(size, '\n'));
    ResultsModel model;
    QVERIFY(model.OpenFileBlock(path, size));
    QVERIFY(model.AddMatch(size, "[\n]"));
    model.PublishRows();
    int asked = 0;
    preview::FileMatchLines lines(model, [&] { return ++asked < 1; });
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    QCOMPARE(ExportCsv(model, csv, {}, &lines).outcome, ExportOutcome::Canceled);
    QCOMPARE(asked, 1);
    QVERIFY(lines.Stopped());
    QVERIFY(!QFile::exists(csv));

    preview::FileMatchLines counted(model, [] { return true; });
    QCOMPARE(PlacesOf(model, counted), QStringLiteral("%1:1").arg(size));
}

int RunFileMatchLinesTests(int argc, char** argv) {
    FileMatchLinesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FileMatchLinesTest.moc"
