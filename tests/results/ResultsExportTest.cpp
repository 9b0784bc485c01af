#include "ResultsExportTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ui/results/CsvExport.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/ResultsText.h"

#if defined(__linux__)
#include <sys/resource.h>

#include <csignal>
#include <optional>
#endif

namespace {

// Grid rows: 1 and 2 file "a,b", 3 a separator (with a note typed into it),
// 4 a file whose name is not UTF-8, with a UTF-16 match, 5 the empty last row.
void FillTable(ResultsModel& model) {
    model.OpenFileBlock("/d/a,b.txt", 700);
    model.AddMatch(5, "say \"hi\"[x]");
    model.AddMatch(90, "b[x]b");
    model.OpenFileBlock("/d/\xf1.txt", 12);
    model.AddMatch(3, QByteArray("h\0[\xf1\0]", 6), {.before = 2, .after = 0},
                   engine::Encoding::Utf16LE);
    model.PublishRows();
    model.setData(model.index(1, 2), QStringLiteral("line1\nline2"));
    model.setData(model.index(2, 0), QStringLiteral("nota"));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

#if defined(__linux__)
// Files may grow to `bytes` only, as on a full disk, while this lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit tight = old_;
        tight.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};
#endif

}  // namespace

void ResultsExportTest::copyRange_data() {
    QTest::addColumn<int>("firstCol");
    QTest::addColumn<int>("lastCol");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QString>("text");
    QTest::newRow("one cell") << 2 << 2 << 1 << 1 << QStringLiteral("say \"hi\"[x]\n");
    QTest::newRow("across a separator: own path and size")
        << 0 << 3 << 2 << 4
        << QStringLiteral("/d/a,b.txt\t90\tline1\nline2\t700\n/d/\ufffd.txt\t3\th[ñ]\t12\n");
    QTest::newRow("header") << 0 << 3 << 0 << 0 << QString();
    QTest::newRow("separator with a note") << 0 << 3 << 3 << 3 << QString();
    QTest::newRow("last row and beyond") << 0 << 3 << 5 << 9 << QString();
}

void ResultsExportTest::copyRange() {
    QFETCH(int, firstCol);
    QFETCH(int, lastCol);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(QString, text);
    ResultsModel model;
    FillTable(model);
    QCOMPARE(RangeText(model, firstCol, lastCol, firstRow, lastRow), text);
}

void ResultsExportTest::copyAll() {
    ResultsModel model;
    FillTable(model);
    model.setData(model.index(0, 0), QStringLiteral("mi ruta"));
    QCOMPARE(AllMatchesText(model), QStringLiteral("mi ruta\t5\tsay \"hi\"[x]\t700\n"
                                                   "/d/a,b.txt\t90\tline1\nline2\t700\n"
                                                   "/d/\ufffd.txt\t3\th[ñ]\t12\n"));
    model.Clear();
    QCOMPARE(AllMatchesText(model), QString());
}

void ResultsExportTest::csvFile() {
    ResultsModel model;
    FillTable(model);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    const CsvExportResult result = ExportCsv(model, path);
    QCOMPARE(result.outcome, CsvExportOutcome::Saved);
    QCOMPARE(result.message, QString());
    QCOMPARE(ReadAll(path), QByteArray("\xEF\xBB\xBF"
                                       "Ruta,Posición,Cita,Tamaño\r\n"
                                       "\"/d/a,b.txt\",5,\"say \"\"hi\"\"[x]\",700\r\n"
                                       "\"/d/a,b.txt\",90,\"line1\nline2\",700\r\n"
                                       "/d/\xef\xbf\xbd.txt,3,h[\xc3\xb1],12\r\n"));
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("out.csv")});
}

void ResultsExportTest::csvFailureLeavesNoFile_data() {
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("folder is a file") << false;
#if defined(__linux__)
    QTest::newRow("disk full while writing") << true;
#endif
}

void ResultsExportTest::csvFailureLeavesNoFile() {
    QFETCH(bool, diskFull);
    ResultsModel model;
    FillTable(model);
    QTemporaryDir dir;
    QFile old(dir.filePath(QStringLiteral("out.csv")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older export");
    old.close();
    const QString path = diskFull ? old.fileName() : old.fileName() + QStringLiteral("/x.csv");

    CsvExportResult result;
    {
#if defined(__linux__)
        std::optional<FileSizeLimit> limit;
        if (diskFull) {
            limit.emplace(100);
        }
#endif
        result = ExportCsv(model, path);
    }
    QCOMPARE(result.outcome, CsvExportOutcome::Failed);
    const QString prefix = QStringLiteral("No se pudo guardar ") + QDir::toNativeSeparators(path);
    QVERIFY2(result.message.startsWith(prefix + QStringLiteral(": ")), qPrintable(result.message));
    QVERIFY2(result.message.size() > prefix.size() + 2, qPrintable(result.message));
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("out.csv")});
    QCOMPARE(ReadAll(old.fileName()), QByteArray("older export"));
    QCOMPARE(model.MatchRowCount(), 3);
}

void ResultsExportTest::csvStepsAndCancel() {
    ResultsModel model;
    model.OpenFileBlock("/d/f", 1);
    const qint64 rows = kCsvExportStepRows * 5 / 2;
    for (qint64 i = 1; i <= rows; ++i) {
        model.AddMatch(i, "q");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QList<QPair<qint64, qint64>> steps;
    const CsvExportResult saved = ExportCsv(model, path, [&](qint64 written, qint64 total) {
        steps.append({written, total});
        return true;
    });
    QCOMPARE(saved.outcome, CsvExportOutcome::Saved);
    QCOMPARE(steps, (QList<QPair<qint64, qint64>>{{kCsvExportStepRows, rows},
                                                  {2 * kCsvExportStepRows, rows}}));
    QCOMPARE(ReadAll(path).count("\r\n"), rows + 1);

    QVERIFY(QFile::remove(path));
    const CsvExportResult canceled = ExportCsv(model, path, [](qint64, qint64) { return false; });
    QCOMPARE(canceled.outcome, CsvExportOutcome::Canceled);
    QCOMPARE(Entries(dir.path()), QStringList());
}
