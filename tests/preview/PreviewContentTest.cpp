// What the preview shows for a match: the lines around it in its encoding, a dump of the
// bytes around it when they are binary, and what it says of a file that changed.

#include <QFile>
#include <QStringEncoder>
#include <QtTest>

#include "tests/preview/PreviewFiles.h"
#include "ui/preview/PreviewContent.h"

using preview::BuildPreview;
using preview::PreviewContent;
using preview::PreviewRequest;

// Lets the encoding travel through the test tables, whose values are held as QVariant.
Q_DECLARE_METATYPE(engine::Encoding)

namespace {

QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding);
    // No byte-order mark is added; a test that wants one puts U+FEFF in its text.
    return encoder(text);
}

// The request for the first place `match` is found in the file's bytes.
PreviewRequest RequestFor(const QByteArray& path, const QByteArray& bytes, const QByteArray& match,
                          engine::Encoding encoding = engine::Encoding::Utf8) {
    const qsizetype at = bytes.indexOf(match);
    if (at < 0) {
        // QVERIFY returns without a value, so it cannot be used in a function that returns a
        // request. A wrong table row stops the run here.
        qFatal("the match is not in the file");
    }
    // Positions in a request count from 1, so a match at offset 0 is sent as 1. The empty stamp
    // means that nothing was recorded by the search; tests of changed files fill it in.
    return {path, at + 1, match.size(), encoding, {}, match};
}

QStringList Highlighted(const PreviewContent& content) {
    QStringList pieces;
    for (const preview::TextRange& range : content.highlights) {
        // Ranges are positions in the text shown, in UTF-16 units, not offsets in the file.
        // Cutting them out of the text shows whether they still fit after decoding, dropped
        // carriage returns and ellipses.
        pieces.append(content.text.mid(range.start, range.length));
    }
    return pieces;
}

// Takes the stamp that stands for what the search saw, so it must be called before the test alters
// the file.
engine::FileStamp StampOf(const QByteArray& path) {
    engine::ScanHandle file;
    file.Open(path.toStdString());
    return engine::StampOf(file);
}

void SetModified(const QByteArray& path, const QDateTime& time) {
    QFile file(QFile::decodeName(path));
    // ReadWrite keeps the contents, where WriteOnly alone would empty the file. Setting the time
    // needs the file open.
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(time, QFileDevice::FileModificationTime)) {
        qFatal("cannot set a file's time");
    }
}

}  // namespace

class PreviewContentTest final : public QObject {
    Q_OBJECT
  private slots:
    void TextShowsTheLinesAroundTheMatch_data();
    void TextShowsTheLinesAroundTheMatch();
    void BinaryShowsADumpOfTheBytesAround();
    void NulsTellBinaryOnlyInTheLinesShown_data();
    void NulsTellBinaryOnlyInTheLinesShown();
    void ChangedFileShowsWhatIsThereNow();
    void MissingFileSaysSo();

  private:
    // Shared by all the slots, which keep apart by file name; the table-driven ones write the same
    // name again for each row.
    PreviewFiles files_;
};

void PreviewContentTest::TextShowsTheLinesAroundTheMatch_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("match");
    QTest::addColumn<engine::Encoding>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("highlighted");
    // The match's line within the text shown, counted from 0, while lineNumber and column count
    // from 1 in the file.
    QTest::addColumn<int>("matchLine");
    QTest::addColumn<qint64>("lineNumber");  // 0: left for the locator
    QTest::addColumn<qint64>("column");

    const auto utf8 = engine::Encoding::Utf8;
    const QByteArray twenty = NumberedLines(20);
    QTest::newRow("four lines each side") << twenty << QByteArray("line 10") << utf8
                                          << "line 6\nline 7\nline 8\nline 9\nline 10\nline 11\n"
                                             "line 12\nline 13\nline 14"
                                          << "line 10" << 4 << 10ll << 1ll;
    QTest::newRow("near the start")
        << twenty << QByteArray("e 2\n") << utf8 << "line 1\nline 2\nline 3\nline 4\nline 5\nline 6"
        << "e 2\n"
        << 1 << 2ll << 4ll;
    QTest::newRow("last line without a break")
        << QByteArray("a\nb\nfin") << QByteArray("fin") << utf8 << "a\nb\nfin"
        << "fin" << 2 << 3ll << 1ll;
    // The break that ends the file opens no further line, so the text has no empty line at its
    // end.
    QTest::newRow("an empty last line is not shown")
        << QByteArray("a\nhola\n") << QByteArray("ol") << utf8 << "a\nhola"
        << "ol" << 1 << 2ll << 2ll;
    // The highlight must be placed in the text without its carriage returns: using file offsets
    // unchanged would move it one character to the right here.
    QTest::newRow("carriage returns left out")
        << QByteArray("uno\r\ndos tres\r\ncuatro\r\n") << QByteArray("tres") << utf8
        << "uno\ndos tres\ncuatro"
        << "tres" << 1 << 2ll << 5ll;
    // Line and column are those of the match's first byte, and a single range covers the break
    // within it.
    QTest::newRow("match across lines")
        << QByteArray("uno\ndos\ntres") << QByteArray("dos\ntr") << utf8 << "uno\ndos\ntres"
        << "dos\ntr" << 1 << 2ll << 1ll;
    // The tab and the control character each count as one column, which puts the match at 7. The
    // literal is split because the c would otherwise be read as part of the hex escape.
    QTest::newRow("tabs stay, controls show") << QByteArray(
                                                     "a\tb\x01"
                                                     "c hola\n")
                                              << QByteArray("hola") << utf8 << "a\tb\u2401c hola"
                                              << "hola" << 0 << 1ll << 7ll;
    // A stray byte affects only itself, and the á before it is still read as UTF-8. Columns count
    // characters: the match is at 9, although its first byte is the tenth of the line.
    QTest::newRow("stray byte as Windows-1252")
        << QByteArray("\xc3\xa1rbol \xff hola") << QByteArray("hola") << utf8
        << QStringLiteral("árbol ÿ hola") << "hola" << 0 << 1ll << 9ll;
    // The emoji takes four bytes in the file and two units in the text, but one column; the space
    // is the second and the match the third.
    QTest::newRow("characters beyond the BMP count once")
        << QByteArray("\xf0\x9f\x98\x80 hola") << QByteArray("hola") << utf8
        << QStringLiteral("😀 hola") << "hola" << 0 << 1ll << 3ll;
    QTest::newRow("Windows-1252") << QByteArray("x\na\xf1o \x80 hola") << QByteArray("hola")
                                  << engine::Encoding::Windows1252
                                  << QStringLiteral("x\naño € hola") << "hola" << 1 << 2ll << 7ll;
    // The request's position is 4, after the three bytes of the mark, yet the column is 1 and the
    // mark is not in the text.
    QTest::newRow("UTF-8 mark is no column")
        << QByteArray("\xef\xbb\xbfhola") << QByteArray("hola") << utf8 << "hola"
        << "hola" << 0 << 1ll << 1ll;

    const QString utf16Text = QStringLiteral("\uFEFFuno\r\ndós hola\n😀 fin");
    // Each tuple names one encoding twice: for Qt, which writes the file, and for the request,
    // which reads it.
    for (const auto& [name, converter, encoding] :
         {std::tuple{"UTF-16LE", QStringConverter::Utf16LE, engine::Encoding::Utf16LE},
          std::tuple{"UTF-16BE", QStringConverter::Utf16BE, engine::Encoding::Utf16BE}}) {
        QTest::newRow(name) << Utf16(utf16Text, converter)
                            << Utf16(QStringLiteral("hola"), converter) << encoding
                            << QStringLiteral("uno\ndós hola\n😀 fin") << "hola" << 1 << 2ll << 5ll;
        // The mark takes a whole unit before the u, so counting it would give column 3 and not 2.
        QTest::newRow(QByteArray(name) + " on the first line, after the mark")
            << Utf16(utf16Text, converter) << Utf16(QStringLiteral("no"), converter) << encoding
            << QStringLiteral("uno\ndós hola\n😀 fin") << "no" << 0 << 1ll << 2ll;
    }

    // A line longer than the reach shows cut, and its column waits for the locator.
    const QByteArray before(3 * preview::ContextReach, 'x');
    const QByteArray after(3 * preview::ContextReach, 'y');
    // The line's start lies beyond the reach, so neither its number nor its column can be told
    // from the bytes read, and both stay 0. An ellipsis marks each cut.
    QTest::newRow("long line cut on both sides")
        << before + "hola" + after << QByteArray("hola") << utf8
        << QString(u'\u2026') + QString(preview::ContextReach, u'x') + "hola" +
               QString(preview::ContextReach, u'y') + QString(u'\u2026')
        << "hola" << 0 << 0ll << 0ll;
    // Only 100 bytes come before the match, so the line's start is in reach and the column is
    // known: 100 + 1. The ellipsis appears just at the end that was cut.
    QTest::newRow("long line cut after")
        << QByteArray(100, 'x') + "hola" + after << QByteArray("hola") << utf8
        << QString(100, u'x') + "hola" + QString(preview::ContextReach, u'y') + QString(u'\u2026')
        << "hola" << 0 << 1ll << 101ll;
}

void PreviewContentTest::TextShowsTheLinesAroundTheMatch() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, match);
    QFETCH(engine::Encoding, encoding);
    QFETCH(QString, text);
    QFETCH(QString, highlighted);
    QFETCH(int, matchLine);
    QFETCH(qint64, lineNumber);
    QFETCH(qint64, column);
    const QByteArray path = files_.Write(QStringLiteral("text"), bytes);
    const PreviewContent content = BuildPreview(RequestFor(path, bytes, match, encoding));
    QCOMPARE(content.kind, PreviewContent::Kind::Text);
    QCOMPARE(content.text, text);
    // Comparing the whole list also makes sure that there is one highlight and no more.
    QCOMPARE(Highlighted(content), QStringList{highlighted});
    QCOMPARE(content.matchLine, matchLine);
    QCOMPARE(content.lineNumber, lineNumber);
    QCOMPARE(content.column, column);
    // These requests carry no stamp, so the preview has nothing to call changed and gives no
    // notice.
    QVERIFY(!content.changed);
    QVERIFY(content.notice.isEmpty());
}

void PreviewContentTest::BinaryShowsADumpOfTheBytesAround() {
    QByteArray bytes(200, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        // Each byte holds its own offset, so the dump's hex column shows which bytes were read.
        bytes[i] = char(i);
    }
    // Both replacements keep the length, so the offsets of the other bytes stay equal to their
    // values.
    bytes.replace(98, 4, "hola");   // a row holds bytes 96 to 111
    bytes.replace(142, 4, "HOLA");  // across the rows of 128 and 144
    const QByteArray path = files_.Write(QStringLiteral("binary"), bytes);

    const PreviewContent content = BuildPreview(RequestFor(path, bytes, "hola"));
    QCOMPARE(content.kind, PreviewContent::Kind::Binary);
    const QStringList rows = content.text.split(u'\n');
    // Four rows before the match's, four after, offsets 1-based as the table's.
    QCOMPARE(rows.size(), 9);
    // The match's row starts at offset 96, and four rows of 16 before it is 32, shown as 33.
    QCOMPARE(
        rows.first(),
        QStringLiteral(" 33  20 21 22 23 24 25 26 27  28 29 2a 2b 2c 2d 2e 2f   !\"#$%&'()*+,-./"));
    QCOMPARE(
        rows[4],
        QStringLiteral(" 97  60 61 68 6f 6c 61 66 67  68 69 6a 6b 6c 6d 6e 6f  `aholafghijklmno"));
    // Four rows after 96 is offset 160, shown as 161.
    QCOMPARE(rows.last().left(5), QStringLiteral("161  "));
    // A match is highlighted twice in its row: as hex and as characters.
    QCOMPARE(Highlighted(content), (QStringList{"68 6f 6c 61", "hola"}));

    const PreviewContent across = BuildPreview(RequestFor(path, bytes, "HOLA"));
    // The match takes bytes 142 to 145, two in each row. It is split where the row ends, and each
    // part has its hex and its characters, in row order.
    QCOMPARE(Highlighted(across), (QStringList{"48 4f", "HO", "4c 41", "LA"}));

    // The last rows of a file: a short row, no rows past the end.
    const PreviewContent end = BuildPreview({path, 199, 2, engine::Encoding::Utf8, {}, {}});
    // Position 199 with length 2 means offsets 198 and 199, the last two of the file. Their row
    // starts at 192 and has just 8 bytes, but the hex part is padded so that the characters stay
    // aligned.
    QCOMPARE(end.text.split(u'\n').last(),
             QStringLiteral("193  c0 c1 c2 c3 c4 c5 c6 c7                           ........"));
    QCOMPARE(Highlighted(end), (QStringList{"c6 c7", ".."}));
}

void PreviewContentTest::NulsTellBinaryOnlyInTheLinesShown_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("match");
    QTest::addColumn<engine::Encoding>("encoding");
    QTest::addColumn<bool>("binary");
    // The length is given because a literal with a NUL would otherwise be cut there.
    const QByteArray nulLine("a\0b\n", 4);
    QTest::newRow("NUL in the match's line")
        << QByteArray("x\0 hola\n", 8) << QByteArray("hola") << engine::Encoding::Utf8 << true;
    QTest::newRow("NUL in a context line") << nulLine + "hola\n"
                                           << QByteArray("hola") << engine::Encoding::Utf8 << true;
    // Six lines stand between the NUL and the match, and only four are shown before it, so the NUL
    // is out of view and the file reads as text.
    QTest::newRow("NUL beyond the lines shown")
        << nulLine + NumberedLines(6) + "hola\n"
        << QByteArray("hola") << engine::Encoding::Utf8 << false;
    // Half the bytes of such letters are zero, so looking for NUL bytes would call all UTF-16 text
    // binary.
    QTest::newRow("UTF-16 text has NUL bytes")
        << Utf16(QStringLiteral("uno\nhola"), QStringConverter::Utf16LE)
        << Utf16(QStringLiteral("hola"), QStringConverter::Utf16LE) << engine::Encoding::Utf16LE
        << false;
    // A whole zero unit is a NUL character, and that does make it binary.
    QTest::newRow("UTF-16 with a NUL unit")
        << Utf16(QStringLiteral("uno\nh") + QChar(u'\0') + QStringLiteral("hola"),
                 QStringConverter::Utf16LE)
        << Utf16(QStringLiteral("hola"), QStringConverter::Utf16LE) << engine::Encoding::Utf16LE
        << true;
}

void PreviewContentTest::NulsTellBinaryOnlyInTheLinesShown() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, match);
    QFETCH(engine::Encoding, encoding);
    QFETCH(bool, binary);
    const QByteArray path = files_.Write(QStringLiteral("mixed"), bytes);
    const PreviewContent content = BuildPreview(RequestFor(path, bytes, match, encoding));
    QCOMPARE(content.kind, binary ? PreviewContent::Kind::Binary : PreviewContent::Kind::Text);
}

void PreviewContentTest::ChangedFileShowsWhatIsThereNow() {
    const QByteArray bytes = NumberedLines(10);
    const QByteArray path = files_.Write(QStringLiteral("changing"), bytes);
    PreviewRequest request = RequestFor(path, bytes, "line 5");
    // Recorded while the file is still as written; every later step is compared with this stamp.
    request.recorded = StampOf(path);
    const QDateTime searched = QFileInfo(QFile::decodeName(path)).lastModified();

    PreviewContent content = BuildPreview(request);
    QVERIFY(!content.changed);
    QCOMPARE(Highlighted(content), QStringList{"line 5"});

    // Touched: the same bytes at the match, still highlighted.
    SetModified(path, searched.addSecs(60));
    // Size and bytes are the same, so the modified time alone makes it changed. The bytes at the
    // match still equal those of the request, which keeps the highlight.
    content = BuildPreview(request);
    QVERIFY(content.changed);
    QCOMPARE(content.notice, QStringLiteral("El archivo cambió desde la búsqueda"));
    QCOMPARE(Highlighted(content), QStringList{"line 5"});

    // Rewritten at the same size: other bytes stand there now, and are not highlighted.
    QByteArray rewritten = bytes;
    // The new text has the same length, so the match's place exists but holds other bytes.
    rewritten.replace("line 5", "LINE 5");
    files_.Write(QStringLiteral("changing"), rewritten);
    // The time is set by hand because two writes close together could get the same time and hide
    // the change.
    SetModified(path, searched.addSecs(120));
    content = BuildPreview(request);
    QVERIFY(content.changed);
    QVERIFY(content.text.contains(QStringLiteral("LINE 5")));
    QCOMPARE(content.highlights, QList<preview::TextRange>{});

    // Shrunk below the match: the file's end shows.
    files_.Write(QStringLiteral("changing"), "line 1\nline 2\n");
    // The match was at offset 28, and the file now has 14 bytes, so the preview falls back to the
    // last lines there are.
    content = BuildPreview(request);
    QVERIFY(content.changed);
    QCOMPARE(content.text, QStringLiteral("line 1\nline 2"));
    QCOMPARE(content.highlights, QList<preview::TextRange>{});

    // Without a stamp from the search, nothing counts as changed.
    request.recorded = {};
    // The file is still shorter than the match's position, yet without a stamp even that does not
    // count as a change.
    QVERIFY(!BuildPreview(request).changed);
}

void PreviewContentTest::MissingFileSaysSo() {
    const PreviewContent content =
        BuildPreview({"/no/such/dir/a\xf1o.txt", 1, 1, engine::Encoding::Utf8, {}, {}});
    QCOMPARE(content.kind, PreviewContent::Kind::Unreadable);
    QCOMPARE(content.notice, QStringLiteral("No se pudo abrir /no/such/dir/a\uFFFDo.txt"));
    // The reason goes in the notice alone, and the text stays empty, so it cannot be taken for the
    // file's contents.
    QVERIFY(content.text.isEmpty());
}

int RunPreviewContentTests(int argc, char** argv) {
    PreviewContentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PreviewContentTest.moc"
