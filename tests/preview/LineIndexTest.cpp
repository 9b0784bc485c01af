// Counting lines: the kinds of line break, the sparse index against a plain count from the
// start, characters across reads, and the locator's quick and worker answers.

#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QtTest>

#include "tests/preview/PreviewFiles.h"
#include "ui/preview/LineIndex.h"
#include "ui/preview/LineLocator.h"

using preview::IndexStep;
using preview::LineColumn;
using preview::LinePlace;
using preview::NewlineKind;

// QFETCH and addColumn carry these types in a QVariant, which needs them declared as metatypes.
Q_DECLARE_METATYPE(preview::NewlineKind)
Q_DECLARE_METATYPE(engine::Encoding)

namespace {

QByteArray Encoded(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding);
    // The encoder writes no byte-order mark by default, so offset 0 is the first character of the
    // text.
    return encoder(text);
}

// The line of each offset, counted plainly from the start.
LinePlace PlainPlace(const QByteArray& bytes, qint64 offset, int step) {
    LinePlace place{1, 0};
    for (qint64 i = 0; i + step <= offset; i += step) {
        // With a step of 2 this knows UTF-16LE only, where the low byte comes first. Stepping by
        // whole units keeps a 0x0A in the high half from passing as a break.
        const bool lineBreak =
            step == 1 ? bytes[i] == '\n' : (bytes[i] == '\n' && bytes[i + 1] == '\0');
        if (lineBreak) {
            ++place.line;
            place.lineStart = i + step;
        }
    }
    return place;
}

// Lines of many lengths, and one line longer than a step of the index, over 3.5 steps.
QByteArray VariedLines() {
    QByteArray text;
    // Lengths run from 0 to 96 before the break, so this part ends at most 96 bytes past the first
    // step. Its letters are lowercase, which leaves 'L' to mark the long line alone.
    for (int i = 0; text.size() < IndexStep; ++i) {
        text += QByteArray(i % 97, 'a' + char(i % 26)) + '\n';
    }
    // One and a half steps without a break: the line starts just after the first step and ends
    // past two and a half, so the checkpoint at 2 * IndexStep falls inside it and must remember a
    // line start far behind.
    text += QByteArray(IndexStep + IndexStep / 2, 'L') + '\n';
    // The last part ends its lines with CRLF and holds the checkpoint at 3 * IndexStep.
    for (int i = 0; text.size() < 3 * IndexStep + IndexStep / 2; ++i) {
        text += QByteArray(i % 41, 'z') + "\r\n";
    }
    return text;
}

// An open handle on a file the test wrote.
class Opened : public engine::ScanHandle {
  public:
    explicit Opened(const QByteArray& path) {
        // A QVERIFY here would only leave the constructor, and the test would go on with a handle
        // that is not open. qFatal ends the run instead.
        if (!Open(path.toStdString())) {
            qFatal("cannot open a preview test file");
        }
    }
};

}  // namespace

// Qt Test calls each slot once, or once for each row when a slot of the same name ending in _data
// supplies rows. The slots share no members: each one writes its own files and makes its own index
// or locator, so no count is carried from one to the next.
class LineIndexTest final : public QObject {
    Q_OBJECT
  private slots:
    void CountsTheBreaksOfEachKind_data();
    void CountsTheBreaksOfEachKind();
    void LocatesAsAPlainCountFromTheStart();
    void LaterQuestionsReuseTheCount();
    void StopsOrFailsWithoutAnAnswer();
    void CountsCharactersAcrossReads_data();
    void CountsCharactersAcrossReads();
    void LocatorAnswersAtOnceOrFromAWorker();
    void LocatorForgetsAChangedFile();
    void CancelledCountNeverAnswers();
    void PrefetchReadiesQuickBesideACount();
};

void LineIndexTest::CountsTheBreaksOfEachKind_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<NewlineKind>("kind");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("lastEnd");
    // lastEnd is the offset just past the last break, not the break's own: the breaks at 1, 4 and
    // 5 give 6.
    QTest::newRow("bytes") << QByteArray("a\nbb\n\nc") << NewlineKind::Byte << 3ll << 6ll;
    // Without any break lastEnd is -1, since 0 could be taken for an offset.
    QTest::newRow("none") << QByteArray("abc") << NewlineKind::Byte << 0ll << -1ll;
    QTest::newRow("only breaks") << QByteArray(5000, '\n') << NewlineKind::Byte << 5000ll << 5000ll;
    // The length of the replacement is given because it holds a NUL. 5000 units make 10000 bytes,
    // so lastEnd doubles while the count stays.
    QTest::newRow("only unit breaks") << QByteArray(5000, '\n').replace("\n", QByteArray("\n\0", 2))
                                      << NewlineKind::Utf16LE << 5000ll << 10000ll;
    QTest::newRow("CR alone is no break") << QByteArray("a\rb") << NewlineKind::Byte << 0ll << -1ll;
    // U+010A and U+0A05 hold the byte 0x0A in either half; only U+000A breaks a line.
    const QString utf16 = QStringLiteral("\u010A\u0A05\n\u010A\u0A05\nx");
    // The two breaks are the third and the sixth unit, so the last one takes bytes 10 and 11 and
    // ends at 12 in either byte order.
    QTest::newRow("UTF-16LE") << Encoded(utf16, QStringConverter::Utf16LE) << NewlineKind::Utf16LE
                              << 2ll << 12ll;
    QTest::newRow("UTF-16BE") << Encoded(utf16, QStringConverter::Utf16BE) << NewlineKind::Utf16BE
                              << 2ll << 12ll;
    // The same bytes counted singly hold 0x0A at 0, 3, 4, 6, 9 and 10, which gives 6 breaks and an
    // end of 11. This shows how wrong a count with the wrong kind would be.
    QTest::newRow("UTF-16LE read as bytes")
        << Encoded(utf16, QStringConverter::Utf16LE) << NewlineKind::Byte << 6ll << 11ll;
    // The third byte is half a unit and is not counted, although it is 0x0A; the one whole unit
    // ends at 2.
    QTest::newRow("odd last byte") << QByteArray("\n\0\n", 3) << NewlineKind::Utf16LE << 1ll << 2ll;
}

void LineIndexTest::CountsTheBreaksOfEachKind() {
    QFETCH(QByteArray, bytes);
    QFETCH(NewlineKind, kind);
    QFETCH(qint64, count);
    QFETCH(qint64, lastEnd);
    const preview::NewlineCount counted = preview::CountNewlines(
        reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), kind);
    QCOMPARE(counted.count, count);
    QCOMPARE(counted.lastEnd, lastEnd);
}

void LineIndexTest::LocatesAsAPlainCountFromTheStart() {
    const PreviewFiles files;
    const QByteArray bytes = VariedLines();
    const Opened file(files.Write(QStringLiteral("lines.txt"), bytes));
    const QString utf16Text = QString::fromLatin1(bytes.left(IndexStep + 5000));
    // Each character of this ASCII text becomes two bytes, so the file is longer than two steps of
    // the index.
    const QByteArray utf16 = Encoded(utf16Text, QStringConverter::Utf16LE);
    const Opened utf16File(files.Write(QStringLiteral("utf16.txt"), utf16));

    // Offsets at, beside and between the checkpoints, inside the long line and after it,
    // asked out of order so that counts start from checkpoints kept by earlier ones.
    const qint64 longLine = bytes.indexOf('L');
    const QList<qint64> offsets{0,
                                1,
                                3 * IndexStep + 17,
                                IndexStep - 1,
                                IndexStep,
                                IndexStep + 1,
                                longLine,
                                longLine + IndexStep / 3,
                                2 * IndexStep,
                                bytes.indexOf('z'),
                                2 * IndexStep + 12345,
                                bytes.size() - 1,
                                bytes.size()};
    preview::FileLineIndex index(NewlineKind::Byte);
    for (qint64 offset : offsets) {
        QCOMPARE(index.Locate(file, offset), PlainPlace(bytes, offset, 1));
    }
    preview::FileLineIndex utf16Index(NewlineKind::Utf16LE);
    // Offsets are in bytes here too. The last one lies before others already asked, so the index
    // must also answer from behind the point it has reached.
    for (qint64 offset : QList<qint64>{0, IndexStep + 6, utf16.size() - 2, IndexStep}) {
        QCOMPARE(utf16Index.Locate(utf16File, offset), PlainPlace(utf16, offset, 2));
    }
}

void LineIndexTest::LaterQuestionsReuseTheCount() {
    const PreviewFiles files;
    const QByteArray bytes = VariedLines();
    const Opened file(files.Write(QStringLiteral("lines.txt"), bytes));
    preview::FileLineIndex index(NewlineKind::Byte);
    const qint64 deep = 3 * IndexStep + 100;
    // With nothing counted yet, the cost is the whole way from the start of the file.
    QCOMPARE(index.CostOf(deep), deep);
    QVERIFY(index.Locate(file, deep));
    // Only whole steps are kept: the count went 100 bytes past the third checkpoint, but Indexed
    // stays at that checkpoint.
    QCOMPARE(index.Indexed(), 3 * IndexStep);
    // What remains is the distance from the nearest checkpoint before the offset, so these 100
    // bytes are read again.
    QCOMPARE(index.CostOf(deep), 100);
    // Earlier checkpoints are kept as well as the last: this offset is 7 bytes past the first one.
    QCOMPARE(index.CostOf(IndexStep + 7), 7);
}

void LineIndexTest::StopsOrFailsWithoutAnAnswer() {
    const PreviewFiles files;
    const QByteArray bytes = NumberedLines(1000);
    const Opened file(files.Write(QStringLiteral("lines.txt"), bytes));
    preview::FileLineIndex index(NewlineKind::Byte);
    const std::atomic<bool> stop{true};
    // The flag is set before the call, so the count must give up without offering a partial line.
    QCOMPARE(index.Locate(file, 500, &stop), std::nullopt);
    // The file's size is the last valid offset; one more is past the end.
    QCOMPARE(index.Locate(file, bytes.size() + 1), std::nullopt);
    QCOMPARE(index.Locate(file, -1), std::nullopt);
    // The same index still answers correctly after a stopped count and two refused offsets, so
    // none of them left false checkpoints behind.
    QCOMPARE(index.Locate(file, 500), PlainPlace(bytes, 500, 1));
}

void LineIndexTest::CountsCharactersAcrossReads_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<engine::Encoding>("encoding");
    QTest::addColumn<qint64>("characters");
    // Characters of two and more bytes straddle the reads' boundaries.
    const qint64 read = preview::CountReadSize;
    const QString wide = QStringLiteral("ñ€😀");
    const QByteArray ascii(read - 1, 'a');
    // The first run of letters is one byte short of a read, so the two bytes of ñ fall on either
    // side of the boundary. Each group adds 3 characters, however many bytes they take: twice read
    // - 1, plus 6.
    QTest::newRow("UTF-8") << ascii + wide.toUtf8() + ascii + wide.toUtf8()
                           << engine::Encoding::Utf8 << 2 * (read - 1) + 6;
    // Each byte that forms no whole character counts as one, even the two that begin a character
    // cut off by the end of the file: 2 + 2 gives the 4.
    QTest::newRow("UTF-8 stray bytes")
        << ascii + "\xff\xc3" + ascii + "\xe2\x82" << engine::Encoding::Utf8 << 2 * (read - 1) + 4;
    // One byte is one character, so read - 1 letters and two more give read + 1.
    QTest::newRow("Windows-1252") << ascii + "\xf1\x80" << engine::Encoding::Windows1252
                                  << read + 1;
    // The pair's first unit ends the first read.
    const QByteArray units = Encoded(QString(read / 2 - 3, u'a') + wide, QStringConverter::Utf16LE);
    // Each half holds read / 2 - 3 letters and three wide characters, so read / 2 characters, and
    // both together give read. The surrogate pair counts once, though its halves come in different
    // reads.
    QTest::newRow("UTF-16LE pair across reads")
        << units + units << engine::Encoding::Utf16LE << read;
    // The letters fill exactly one read, and a surrogate with no partner follows. It must still be
    // counted when the file ends: read / 2 + 1.
    QTest::newRow("UTF-16BE lone surrogate")
        << Encoded(QString(read / 2, u'a'), QStringConverter::Utf16BE) + QByteArray("\xd8\x3d", 2)
        << engine::Encoding::Utf16BE << read / 2 + 1;
}

void LineIndexTest::CountsCharactersAcrossReads() {
    QFETCH(QByteArray, bytes);
    QFETCH(engine::Encoding, encoding);
    QFETCH(qint64, characters);
    const PreviewFiles files;
    const Opened file(files.Write(QStringLiteral("text"), bytes));
    QCOMPARE(preview::CountCharacters(file, encoding, 0, bytes.size()), characters);
}

void LineIndexTest::LocatorAnswersAtOnceOrFromAWorker() {
    const PreviewFiles files;
    const QByteArray bytes = VariedLines();
    const QByteArray path = files.Write(QStringLiteral("lines.txt"), bytes);
    preview::LineLocator locator;
    QSignalSpy located(&locator, &preview::LineLocator::Located);

    const qint64 near = 1000;
    const LinePlace plainNear = PlainPlace(bytes, near, 1);
    // Quick answers in the same call for an offset this near the start. Columns count from 1,
    // hence the + 1.
    QCOMPARE(locator.Quick(path, near, engine::Encoding::Utf8),
             (LineColumn{plainNear.line, near - plainNear.lineStart + 1}));

    const qint64 deep = bytes.lastIndexOf("zzz");
    const LinePlace plainDeep = PlainPlace(bytes, deep, 1);
    const LineColumn expected{plainDeep.line, deep - plainDeep.lineStart + 1};
    // A deep offset is too far to count on the spot, so Quick gives no answer and the question
    // goes to a worker.
    QCOMPARE(locator.Quick(path, deep, engine::Encoding::Utf8), std::nullopt);
    // The ticket comes back as the first argument of Located, which lets the caller match an
    // answer to its question.
    const quint64 ticket = locator.Locate(path, deep, engine::Encoding::Utf8);
    QVERIFY(locator.Busy());
    // The wait runs the event loop, through which the worker's answer arrives. 10000 ms is a
    // limit, not a delay.
    QVERIFY(located.wait(10000));
    QCOMPARE(located.first().at(0).toULongLong(), ticket);
    QCOMPARE(located.first().at(1).value<LineColumn>(), expected);
    QVERIFY(!locator.Busy());
    // Counted once, kept: the same file answers at once from then on.
    QCOMPARE(locator.Quick(path, deep, engine::Encoding::Utf8), expected);
    QCOMPARE(preview::LineColumnText(expected),
             QStringLiteral("Línea %1, columna %2").arg(expected.line).arg(expected.column));
    QCOMPARE(locator.Quick("/no/such/file", 0, engine::Encoding::Utf8), std::nullopt);
}

void LineIndexTest::LocatorForgetsAChangedFile() {
    const PreviewFiles files;
    QByteArray bytes = VariedLines();
    const QByteArray path = files.Write(QStringLiteral("lines.txt"), bytes);
    preview::LineLocator locator;
    QSignalSpy located(&locator, &preview::LineLocator::Located);
    const qint64 deep = bytes.size() - 10;
    locator.Locate(path, deep, engine::Encoding::Utf8);
    QVERIFY(located.wait(10000));
    // Makes sure that a count is kept before the file changes; otherwise the missing answer below
    // would prove nothing.
    QVERIFY(locator.Quick(path, deep, engine::Encoding::Utf8));

    // Lines added at the start move every line down: the old count would lie.
    bytes.prepend("new\n");
    files.Write(QStringLiteral("lines.txt"), bytes);
    // The added text is 4 bytes long, so deep + 4 is the same byte as before, now one line lower.
    // Quick must drop the kept count and not answer from it.
    QCOMPARE(locator.Quick(path, deep + 4, engine::Encoding::Utf8), std::nullopt);
    locator.Locate(path, deep + 4, engine::Encoding::Utf8);
    QVERIFY(located.wait(10000));
    // The spy still holds the answer for the old file, so the last one is read.
    QCOMPARE(located.last().at(1).value<LineColumn>().line, PlainPlace(bytes, deep + 4, 1).line);
}

void LineIndexTest::CancelledCountNeverAnswers() {
    const PreviewFiles files;
    const QByteArray bytes = VariedLines();
    const QByteArray path = files.Write(QStringLiteral("lines.txt"), bytes);
    preview::LineLocator locator;
    QSignalSpy located(&locator, &preview::LineLocator::Located);
    QSignalSpy failed(&locator, &preview::LineLocator::Failed);
    locator.Locate(path, bytes.size() - 1, engine::Encoding::Utf8);
    locator.Cancel();
    // Cancel takes effect at once for the caller, whether or not the worker has ended.
    QVERIFY(!locator.Busy());
    // A newer question drops the older one's answer too.
    locator.Locate(path, bytes.size() - 2, engine::Encoding::Utf8);
    const quint64 newest = locator.Locate(path, bytes.size() - 3, engine::Encoding::Utf8);
    QVERIFY(located.wait(10000));
    // Every count has ended and what it answered is delivered.
    locator.WaitForWorkers();
    // An answer from a dropped count could still be waiting in the queue. Delivering it now makes
    // the size check below mean that none will come later.
    QCoreApplication::sendPostedEvents(&locator);
    QCOMPARE(located.size(), 1);
    QCOMPARE(located.first().at(0).toULongLong(), newest);
    // A cancelled or replaced question is silent: it does not report failure either.
    QCOMPARE(failed.size(), 0);

    locator.Locate(path, bytes.size() + 10, engine::Encoding::Utf8);  // past the end
    // An offset that the file does not reach is answered by Failed, so a caller waiting for
    // Located is not left hanging.
    QVERIFY(failed.wait(10000));
}

void LineIndexTest::PrefetchReadiesQuickBesideACount() {
    const PreviewFiles files;
    const QByteArray bytes = VariedLines();
    const QByteArray shown = files.Write(QStringLiteral("shown.txt"), bytes);
    const QByteArray hovered = files.Write(QStringLiteral("hovered.txt"), bytes);
    preview::LineLocator locator;
    QSignalSpy located(&locator, &preview::LineLocator::Located);
    QSignalSpy prefetched(&locator, &preview::LineLocator::Prefetched);
    const qint64 deep = bytes.size() - 5;
    // Shows that Quick knows nothing of this file yet, so the answer at the end must come from the
    // prefetch.
    QCOMPARE(locator.Quick(hovered, deep, engine::Encoding::Utf8), std::nullopt);

    locator.Locate(shown, deep, engine::Encoding::Utf8);
    // Asked while the other count may still be running: the prefetch must not replace it as a
    // second Locate would.
    locator.Prefetch(hovered, deep, engine::Encoding::Utf8);
    QVERIFY(prefetched.wait(10000));
    // Located may already have come during the wait for the prefetch. Waiting for another one
    // would then run out of time, so the size is looked at first.
    QVERIFY(located.size() == 1 || located.wait(10000));
    const LinePlace plain = PlainPlace(bytes, deep, 1);
    QCOMPARE(locator.Quick(hovered, deep, engine::Encoding::Utf8),
             (LineColumn{plain.line, deep - plain.lineStart + 1}));
}

int RunLineIndexTests(int argc, char** argv) {
    LineIndexTest test;
    // Returns the number of failed tests, or another non-zero value on error, which main adds to
    // its total.
    return QTest::qExec(&test, argc, argv);
}

#include "LineIndexTest.moc"
