/*
 * Checks the text that leaves the results table: tab-separated copies, CSV files and JSON Lines
 * files. The file tests fill a ResultsModel, export it into a fresh temporary folder, then compare
 * the outcome, the message, the exact bytes and the folder's entries. Copies and CSV take in what
 * was typed into cells, while JSON Lines goes back to the stored bytes. Model rows start at 0 but
 * RangeText counts the header as row 0, so model row 1 is grid row 2.
 */
#include "ResultsExportTest.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include "ui/results/CsvExport.h"
#include "ui/results/JsonLinesExport.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/ResultsText.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#endif

namespace {

// A quote whose one "[" and last "]" mark its match, as the engine says.
bool AddShaped(ResultsModel& model, qint64 position, const QByteArray& quote,
               engine::Encoding encoding = engine::Encoding::Utf8) {
    // Both counts are the bytes outside the brackets: "b[x]b" has "[" at 1 and "]" at 3, so before
    // is 1 and after is 5 - 1 - 3 = 1. A quote without brackets would give a before of -1, so pass
    // one that has both.
    const engine::QuoteShape shape{.before = int(quote.indexOf('[')),
                                   .after = int(quote.size() - 1 - quote.lastIndexOf(']'))};
    return model.AddMatch(position, quote, shape, encoding);
}

// Grid rows: 1 and 2 file "a,b", 3 a separator (with a note typed into it),
// 4 a file whose name is not UTF-8, with a UTF-16 match, 5 the empty last row.
void FillTable(ResultsModel& model) {
    model.OpenFileBlock("/d/a,b.txt", 700);
    AddShaped(model, 5, "say \"hi\"[x]");
    AddShaped(model, 90, "b[x]b");
    model.OpenFileBlock("/d/\xf1.txt", 12);
    // The length is given because the quote holds NUL bytes, at which a plain literal would end.
    // The brackets are single bytes set among UTF-16LE units: 68 00 stands before "[", hence
    // before is 2, and the match itself is F1 00.
    model.AddMatch(3, QByteArray("h\0[\xf1\0]", 6), {.before = 2, .after = 0},
                   engine::Encoding::Utf16LE);
    model.PublishRows();
    model.setData(model.index(1, 2), QStringLiteral("line1\nline2"));
    model.setData(model.index(2, 0), QStringLiteral("nota"));
}

// A file that cannot be opened reads as "(missing)" and not as empty bytes, so a comparison tells
// a file that was never made from an empty one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Hidden entries are listed too, so a leftover temporary file with a leading dot would also make a
// comparison fail.
QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

#if defined(__linux__)
// Files may grow to `bytes` only, as on a full disk, while this lives.
class FileSizeLimit {
  public:
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored first, the write fails with EFBIG instead and the export can report it. The hard
    // limit is kept, since an unprivileged process could not raise it again.
    explicit FileSizeLimit(rlim_t bytes) {
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit tight = old_;
        tight.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    // The limit goes back before the signal handler, so the tight limit is never in force together
    // with the default action.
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
    // Rows 2 to 4 give two lines, because row 3 is a separator and its note is dropped. Row 2 is
    // the second match of its file and still carries the file's path and size. The byte F1 in the
    // other name comes out as U+FFFD.
    QTest::newRow("across a separator: own path and size")
        << 0 << 3 << 2 << 4
        << QStringLiteral("/d/a,b.txt\t90\tline1\nline2\t700\n/d/\ufffd.txt\t3\th[ñ]\t12\n");
    QTest::newRow("header") << 0 << 3 << 0 << 0 << QString();
    QTest::newRow("separator with a note") << 0 << 3 << 3 << 3 << QString();
    // Row 5 is the empty last one and rows 6 to 9 do not exist: a range may run past the table and
    // gains nothing from it.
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
    // The typed path belongs to this one cell. The first match is copied with "mi ruta", while the
    // second still gets /d/a,b.txt from its file.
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
    // No separator is passed in, so the commas expected below need a default locale for which
    // CsvSeparator gives a comma.
    const ExportResult result = ExportCsv(model, path);
    QCOMPARE(result.outcome, ExportOutcome::Saved);
    QCOMPARE(result.message, QString());
    // A field is quoted when it holds the separator, a quote or a line break, and inner quotes are
    // doubled: say "hi"[x] becomes "say ""hi""[x]". The typed line break stays a bare LF inside
    // its quotes, while records end in CRLF. EF BF BD is U+FFFD in UTF-8, put in place of the byte
    // F1.
    QCOMPARE(ReadAll(path), QByteArray("\xEF\xBB\xBF"
                                       "Ruta,Posición,Línea,Columna,Cita,Tamaño\r\n"
                                       "\"/d/a,b.txt\",5,,,\"say \"\"hi\"\"[x]\",700\r\n"
                                       "\"/d/a,b.txt\",90,,,\"line1\nline2\",700\r\n"
                                       "/d/\xef\xbf\xbd.txt,3,,,h[\xc3\xb1],12\r\n"));
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("out.csv")});
}

void ResultsExportTest::csvSeparatorFollowsTheLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<char>("separator");
    QTest::newRow("Spanish, decimal comma") << QLocale(QLocale::Spanish, QLocale::Spain) << ';';
    QTest::newRow("German, decimal comma") << QLocale(QLocale::German, QLocale::Germany) << ';';
    QTest::newRow("English, decimal point")
        << QLocale(QLocale::English, QLocale::UnitedStates) << ',';
    QTest::newRow("C") << QLocale::c() << ',';
}

// The same table in the locale's separator: fields holding it are quoted,
// commas are then plain text.
void ResultsExportTest::csvSeparatorFollowsTheLocale() {
    QFETCH(QLocale, locale);
    QFETCH(char, separator);
    QCOMPARE(CsvSeparator(locale), separator);
    // A default-constructed QLocale takes the current default, so this has to come before
    // setDefault.
    const QLocale saved;
    QLocale::setDefault(locale);
    ResultsModel model;
    model.OpenFileBlock("/d/a,b;c.txt", 1234567);
    model.AddMatch(5, "x;y[z]");
    model.PublishRows();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    const ExportResult result = ExportCsv(model, path);
    // The default goes back before the next checks: a failing QCOMPARE returns at once, and the
    // changed locale would then reach the tests that run later.
    QLocale::setDefault(saved);
    QCOMPARE(result.outcome, ExportOutcome::Saved);
    // The path holds both signs and is quoted either way, while x;y[z] needs quotes just for the
    // semicolon. The size 1234567 has no digit grouping in any of the locales.
    const QByteArray expected = separator == ';'
                                    ? QByteArray(
                                          "\xEF\xBB\xBFRuta;Posición;Línea;Columna;Cita;Tamaño\r\n"
                                          "\"/d/a,b;c.txt\";5;;;\"x;y[z]\";1234567\r\n")
                                    : QByteArray(
                                          "\xEF\xBB\xBFRuta,Posición,Línea,Columna,Cita,Tamaño\r\n"
                                          "\"/d/a,b;c.txt\",5,,,x;y[z],1234567\r\n");
    QCOMPARE(ReadAll(path), expected);
}

void ResultsExportTest::failureLeavesNoFile_data() {
    QTest::addColumn<bool>("jsonLines");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("reason");
    for (const bool jsonLines : {false, true}) {
        const char* kind = jsonLines ? "JSON Lines" : "CSV";
        QTest::addRow("%s, folder is a file", kind)
            << jsonLines << false << "una parte de la ruta no es una carpeta";
#if defined(__linux__)
        QTest::addRow("%s, file too large while writing", kind)
            << jsonLines << true << "el archivo es demasiado grande";
#endif
    }
}

// The cause is named, not the cancel that follows it.
void ResultsExportTest::failureLeavesNoFile() {
    QFETCH(bool, jsonLines);
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);
    ResultsModel model;
    FillTable(model);
    QTemporaryDir dir;
    // The older file serves both cases: it is the export's own target when the size limit strikes,
    // and otherwise the "folder" that makes out.csv/x.csv impossible.
    QFile old(dir.filePath(QStringLiteral("out.csv")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older export");
    old.close();
    const QString path = diskFull ? old.fileName() : old.fileName() + QStringLiteral("/x.csv");

    ExportResult result;
    {
#if defined(__linux__)
        std::optional<FileSizeLimit> limit;
        if (diskFull) {
            // FillTable's CSV is 85 bytes long after its first match and 122 after its second, so
            // 100 cuts it inside a record; the first JSON line alone is longer than 100. The limit
            // ends with the enclosing block, before the checks run.
            limit.emplace(100);
        }
#endif
        result = jsonLines ? ExportJsonLines(model, path) : ExportCsv(model, path);
    }
    QCOMPARE(result.outcome, ExportOutcome::Failed);
    QCOMPARE(result.message,
             "No se pudo guardar " + QDir::toNativeSeparators(path) + ": " + reason);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("out.csv")});
    QCOMPARE(ReadAll(old.fileName()), QByteArray("older export"));
    QCOMPARE(model.MatchRowCount(), 3);
}

// A FIFO gets the export through itself and stays a FIFO; one that nobody
// reads is not waited on; a socket is left as it is. None of them is replaced
// by a regular file, as a save renamed into place would.
void ResultsExportTest::specialFilesAreNeverReplaced() {
#if !defined(__linux__)
    QSKIP("FIFOs and sockets are files of Linux");
#else
    ResultsModel model;
    FillTable(model);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto isFifo = [&fifo]() {
        struct stat info {};
        return ::stat(QFile::encodeName(fifo).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    };

    // Nobody has the FIFO open for reading yet. A blocking open for writing would wait here for a
    // reader, and the test would hang rather than fail.
    const ExportResult unread = ExportCsv(model, fifo);
    QCOMPARE(unread.outcome, ExportOutcome::Failed);
    QCOMPARE(unread.message, "No se pudo guardar " + fifo + ": ningún programa lee de la tubería");
    QVERIFY(isFifo());

    // The export is smaller than the pipe's buffer: read after it ends.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the open return although there is no writer yet. The reader has to be there
    // before the export starts, or the export would fail as the one above did.
    QVERIFY(reader >= 0);
    const ExportResult sent = ExportJsonLines(model, fifo);
    QByteArray received(1 << 16, '\0');
    // One read is enough, because the whole export is already waiting in the pipe and three short
    // lines fit well within 65536 bytes.
    const ssize_t got = ::read(reader, received.data(), static_cast<std::size_t>(received.size()));
    ::close(reader);
    QCOMPARE(sent.outcome, ExportOutcome::Saved);
    QVERIFY(got > 0);
    received.truncate(got);
    QVERIFY(received.startsWith("{\"path\":{\"text\":\"/d/a,b.txt\"}"));
    QCOMPARE(received.count('\n'), 3);
    QVERIFY(isFifo());

    const QString socketPath = dir.filePath(QStringLiteral("s"));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // Strictly less leaves at least one byte of the zeroed array behind the name, which ends the
    // string. The one-letter file name helps, as sun_path is a small fixed array.
    QVERIFY(static_cast<std::size_t>(socketName.size()) < sizeof(address.sun_path));
    std::copy(socketName.begin(), socketName.end(), address.sun_path);
    // Binding is what creates the socket file, so no listen call is needed. Closing the descriptor
    // leaves the file in place, where lstat finds it afterwards.
    QCOMPARE(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    const ExportResult refused = ExportCsv(model, socketPath);
    ::close(listening);
    QCOMPARE(refused.outcome, ExportOutcome::Failed);
    QCOMPARE(refused.message, "No se pudo guardar " + socketPath + ": no es un archivo normal");
    struct stat info {};
    QVERIFY(::lstat(socketName.constData(), &info) == 0 && S_ISSOCK(info.st_mode));
#endif
}

void ResultsExportTest::csvStepsAndCancel() {
    ResultsModel model;
    model.OpenFileBlock("/d/f", 1);
    // Two and a half steps: progress is reported after the first and the second, and the last half
    // ends without a call. Multiplying before dividing keeps that half. The export takes these
    // matches without a PublishRows call.
    const qint64 rows = kExportStepRows * 5 / 2;
    for (qint64 i = 1; i <= rows; ++i) {
        model.AddMatch(i, "q");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QList<QPair<qint64, qint64>> steps;
    const ExportResult saved = ExportCsv(model, path, [&](qint64 written, qint64 total) {
        steps.append({written, total});
        return true;
    });
    QCOMPARE(saved.outcome, ExportOutcome::Saved);
    QCOMPARE(steps,
             (QList<QPair<qint64, qint64>>{{kExportStepRows, rows}, {2 * kExportStepRows, rows}}));
    QCOMPARE(ReadAll(path).count("\r\n"), rows + 1);

    // The finished file is removed first, so that the empty folder at the end shows that a
    // canceled export leaves neither out.csv nor a temporary file. The callback cancels by
    // returning false.
    QVERIFY(QFile::remove(path));
    const ExportResult canceled = ExportCsv(model, path, [](qint64, qint64) { return false; });
    QCOMPARE(canceled.outcome, ExportOutcome::Canceled);
    QCOMPARE(Entries(dir.path()), QStringList());
}

// Cells a spreadsheet would run as formulas get a leading "'"; others, and
// the numbers, stay as they are.
void ResultsExportTest::csvGuardsFormulas() {
    ResultsModel model;
    model.OpenFileBlock("=x.txt", 7);
    const QByteArray quotes[] = {"=1+2 [a]", "+1 [a]",  "-1 [a]",
                                 "@SUM [a]", "a=b [a]", "=HYPERLINK(\"http://x\",\"clic\") [a]"};
    for (int i = 0; i < 6; ++i) {
        AddShaped(model, i + 1, quotes[i]);
    }
    AddShaped(model, 7, "x[a]");
    model.PublishRows();
    // Model row 6 is the seventh match. A leading tab or carriage return is guarded as well, and a
    // typed size is guarded like any text, whereas the stored size 7 stays a bare number.
    model.setData(model.index(6, 2), QStringLiteral("\tcmd"));
    model.setData(model.index(6, 3), QStringLiteral("\rcmd"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QCOMPARE(ExportCsv(model, path).outcome, ExportOutcome::Saved);
    // A guarded field is quoted even when it holds no separator, as "'=x.txt" shows. In a=b the
    // sign is not the first character, so that quote gets neither guard nor quotes.
    QCOMPARE(ReadAll(path),
             QByteArray("\xEF\xBB\xBF"
                        "Ruta,Posición,Línea,Columna,Cita,Tamaño\r\n"
                        "\"'=x.txt\",1,,,\"'=1+2 [a]\",7\r\n"
                        "\"'=x.txt\",2,,,\"'+1 [a]\",7\r\n"
                        "\"'=x.txt\",3,,,\"'-1 [a]\",7\r\n"
                        "\"'=x.txt\",4,,,\"'@SUM [a]\",7\r\n"
                        "\"'=x.txt\",5,,,a=b [a],7\r\n"
                        "\"'=x.txt\",6,,,\"'=HYPERLINK(\"\"http://x\"\",\"\"clic\"\") [a]\",7\r\n"
                        "\"'=x.txt\",7,,,\"'\tcmd\",\"'\rcmd\"\r\n"));

    // JSON Lines keeps them exact.
    const QString jsonPath = dir.filePath(QStringLiteral("out.jsonl"));
    QCOMPARE(ExportJsonLines(model, jsonPath).outcome, ExportOutcome::Saved);
    const QList<QByteArray> lines = ReadAll(jsonPath).split('\n');
    // The quote keeps its bare "=", and the five bytes "=1+2 " come before the match, hence
    // match_start 5.
    QCOMPARE(lines.value(0),
             QByteArray(R"({"path":{"text":"=x.txt"},"position":1,"size":7,"encoding":"UTF-8",)"
                        R"("quote":{"text":"=1+2 a"},"match_start":5,"match_length":1})"));
}

// One object a match row, in the table's order: exact bytes, the brackets
// left out of the quote and told by match_start and match_length, base64
// where the bytes are not UTF-8; what the user typed is left out.
void ResultsExportTest::jsonLinesFile() {
    ResultsModel model;
    FillTable(model);
    // The block FillTable opened last is still open, so these matches join the 12-byte file. The
    // byte 93 cannot start a UTF-8 character, so the quote is written as base64 of 93 78 5C 01 7F,
    // without its brackets.
    AddShaped(model, 4, "\x93[x]\\\x01\x7F", engine::Encoding::Windows1252);
    // ED A0 80 would encode the surrogate D800, which UTF-8 forbids, so this quote goes out as
    // bytes although it is marked UTF-8.
    AddShaped(model, 5, "\xED\xA0\x80[x]");
    model.AddMatch(6, "");
    model.PublishRows();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.jsonl"));
    QCOMPARE(ExportJsonLines(model, path).outcome, ExportOutcome::Saved);
    // match_start and match_length count bytes, not characters: in 68 00 F1 00 the one-character
    // match starts at 2 and is 2 long. Position 90 gives bxb and not the text typed over it.
    QCOMPARE(ReadAll(path),
             QByteArray(
                 R"({"path":{"text":"/d/a,b.txt"},"position":5,"size":700,"encoding":"UTF-8",)"
                 R"("quote":{"text":"say \"hi\"x"},"match_start":8,"match_length":1})"
                 "\n"
                 R"({"path":{"text":"/d/a,b.txt"},"position":90,"size":700,"encoding":"UTF-8",)"
                 R"("quote":{"text":"bxb"},"match_start":1,"match_length":1})"
                 "\n"
                 R"({"path":{"bytes":"L2Qv8S50eHQ="},"position":3,"size":12,"encoding":"UTF-16LE",)"
                 R"("quote":{"bytes":"aADxAA=="},"match_start":2,"match_length":2})"
                 "\n"
                 R"({"path":{"bytes":"L2Qv8S50eHQ="},"position":4,"size":12,)"
                 R"("encoding":"Windows-1252","quote":{"bytes":"k3hcAX8="},"match_start":1,)"
                 R"("match_length":1})"
                 "\n"
                 R"({"path":{"bytes":"L2Qv8S50eHQ="},"position":5,"size":12,"encoding":"UTF-8",)"
                 R"("quote":{"bytes":"7aCAeA=="},"match_start":3,"match_length":1})"
                 "\n"
                 R"({"path":{"bytes":"L2Qv8S50eHQ="},"position":6,"size":12,"encoding":"UTF-8",)"
                 R"("quote":{"text":""},"match_start":0,"match_length":0})"
                 "\n"));
}

// Names that the CSV can only show alike stay apart, and a name with a line
// break stays on its line.
void ResultsExportTest::jsonLinesKeepsNamesApart() {
    ResultsModel model;
    // The first two names differ in one byte that is not UTF-8, so as text both would read the
    // same. A hex escape runs on over hex digits; the n after \xff and \xfe ends it.
    const QByteArray names[] = {"/d/bad\xffname.txt", "/d/bad\xfename.txt", "/d/nl\nname.txt",
                                "/d/tab\t\"q\".txt"};
    for (const QByteArray& name : names) {
        model.OpenFileBlock(name, 1);
        model.AddMatch(1, "[x]");
    }
    model.PublishRows();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.jsonl"));
    QCOMPARE(ExportJsonLines(model, path).outcome, ExportOutcome::Saved);
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    // Four lines that each end in LF split into five parts, the last one empty.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[4], QByteArray());
    const QByteArray paths[] = {R"({"bytes":"L2QvYmFk/25hbWUudHh0"})",
                                R"({"bytes":"L2QvYmFk/m5hbWUudHh0"})",
                                R"({"text":"/d/nl\nname.txt"})", R"({"text":"/d/tab\t\"q\".txt"})"};
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(lines[i].startsWith("{\"path\":" + paths[i] + ","), lines[i].constData());
    }
}

void ResultsExportTest::fileErrorReasons_data() {
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("reason");
#if !defined(_WIN32)
    // The texts are asked of the system and not written out, since it decides their wording and
    // FileErrorReason has just the text to go by.
    QTest::newRow("disk full") << qt_error_string(ENOSPC) << "no queda espacio en el dispositivo";
    QTest::newRow("quota") << qt_error_string(EDQUOT) << "se ha superado la cuota de disco";
    QTest::newRow("permission") << qt_error_string(EACCES) << "permiso denegado";
    QTest::newRow("read-only") << qt_error_string(EROFS)
                               << "el sistema de archivos es de solo lectura";
    QTest::newRow("input/output") << qt_error_string(EIO) << "error de entrada/salida";
#endif
    // A text that is not recognized passes through unchanged, so its cause still reaches the user.
    QTest::newRow("anything else") << "Some other trouble"
                                   << "Some other trouble";
}

void ResultsExportTest::fileErrorReasons() {
    QFETCH(QString, errorText);
    QFETCH(QString, reason);
    QCOMPARE(FileErrorReason(errorText), reason);
}
