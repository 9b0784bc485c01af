/*
 * Checks the text shown for quotes, paths, shortened strings, byte matches and counts, mostly from
 * tables of input and expected result. Each function ending in _data fills a table, and Qt Test
 * runs the function of the same name once per row; that function fetches the columns by name, so
 * names and types must agree in both. Quotes pass through the QString and the UTF-8 converter
 * against one expected text, which keeps the two alike. The count test changes the default locale
 * of the whole process and puts it back at its end.
 */
#include "DisplayTextTest.h"

#include <QLocale>
#include <QTest>
#include <optional>

#include "ui/common/DisplayText.h"
#include "ui/common/LongText.h"

using Shape = std::optional<engine::QuoteShape>;
// Lets both types travel as table columns. The macro has to stay outside any namespace, and the
// alias gives it a plain name for the optional.
Q_DECLARE_METATYPE(engine::Encoding)
Q_DECLARE_METATYPE(Shape)

namespace {

using engine::Encoding;

// A row must stay one line and show every byte as something visible.
void VerifyOneVisibleLine(const QString& text) {
    // Rejects the control characters below 0x20, DEL, the range 0x80 to 0x9F and both Unicode
    // separators. A failure here leaves only this helper, not the test that called it.
    for (const QChar c : text) {
        QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7F, qPrintable(text));
        QVERIFY2(c.unicode() < 0x80 || c.unicode() >= 0xA0, qPrintable(text));
        QVERIFY2(c != QChar::LineSeparator && c != QChar::ParagraphSeparator, qPrintable(text));
    }
}

}  // namespace

void DisplayTextTest::quoteText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<QString>("shown");
    // A quote as the engine builds it: the context before, "[", the match,
    // "]", the context after, with the shape saying where the brackets are.
    const auto quote = [](const QByteArray& before, const QByteArray& match,
                          const QByteArray& after) { return before + "[" + match + "]" + after; };
    // Lengths are in bytes, not characters: "año " in UTF-16 counts 8.
    const auto shape = [](const QByteArray& before, const QByteArray& after, bool cut = false) {
        return Shape(engine::QuoteShape{
            .before = int(before.size()), .after = int(after.size()), .cut = cut});
    };
    const auto row = [](const char* name, const QByteArray& bytes, Encoding encoding, Shape where,
                        const QString& shown) {
        QTest::newRow(name) << bytes << encoding << where << shown;
    };
    const Encoding utf8 = Encoding::Utf8;
    const Shape whole;  // no shape: the quote as it is, nothing marked
    row("ascii", "ab [hola] cd", utf8, whole, QStringLiteral("ab [hola] cd"));
    row("ascii with its shape", quote("ab ", "hola", " cd"), utf8, shape("ab ", " cd"),
        QStringLiteral("ab [hola] cd"));
    row("valid utf-8", "a\xc3\xb1o \xe2\x82\xac \xf0\x9f\x98\x80", utf8, whole,
        QStringLiteral("año € 😀"));
    // 0xF1 would open a four-byte UTF-8 sequence, but "o" cannot continue it, so the quote is read
    // as Windows-1252, where 0xF1 is "ñ".
    row("lone 0xF1 is Windows-1252", "a\xf1o", utf8, whole, QStringLiteral("año"));
    row("0x80 is the euro sign", "a\x80z", utf8, whole, QStringLiteral("a€z"));
    // UTF-8 forbids this two-byte form of "/", so the bytes become two Windows-1252 characters and
    // never a slash.
    row("overlong slash", "\xc0\xaf", utf8, whole, QStringLiteral("À¯"));
    // These three bytes would spell U+D800, which UTF-8 does not allow, so each is read by itself.
    row("encoded surrogate", "\xed\xa0\x80", utf8, whole, QStringLiteral("í\u00a0\u20ac"));
    row("unassigned Windows-1252 byte", "a\x81z", utf8, whole, QStringLiteral("a\ufffdz"));
    // CR LF makes one symbol, not two; a lone LF or CR makes one each.
    row("line breaks and tab", "a\r\nb\nc\rd\te", utf8, whole,
        QStringLiteral("a\u21b5b\u21b5c\u21b5d\u2409e"));
    // The explicit length keeps the zero byte, where the array would otherwise end.
    row("zero byte and DEL", QByteArray("a\0b\x7f", 4), utf8, whole,
        QStringLiteral("a\u2400b\u2421"));
    row("other C0", "\x1b\x0c", utf8, whole, QStringLiteral("\u241b\u240c"));
    // The literals are split so that the letters "b" and "c" are not taken as more hex digits of
    // the escape before them.
    row("unicode line separators",
        "a\xe2\x80\xa8"
        "b\xe2\x80\xa9"
        "c\xc2\x85",
        utf8, whole, QStringLiteral("a\u21b5b\u21b5c\u21b5"));
    row("empty", QByteArray(), utf8, whole, QString());

    // The radius counts bytes: a character cut at an outer end shows as
    // nothing, unless the quote is not UTF-8 elsewhere.
    row("utf-8 cut at the end", quote("x ", "hola", " a\xc3"), utf8, shape("x ", " a\xc3"),
        QStringLiteral("x [hola] a"));
    // 0xB1 is the second half of an "ñ" whose first byte lies outside the quote. It is dropped and
    // does not turn the rest into Windows-1252.
    row("utf-8 cut at the start", quote("\xb1o ", "hola", " y"), utf8, shape("\xb1o ", " y"),
        QStringLiteral("o [hola] y"));
    // The start loses the last three bytes of a four-byte character and the end keeps only the
    // first two of another; the complete "ñ" and "€" beside them stay.
    row("utf-8 cut at both ends, four-byte character",
        quote("\x9f\x98\x80\xc3\xb1", "x", "\xe2\x82\xac\xf0\x9f"), utf8,
        shape("\x9f\x98\x80\xc3\xb1", "\xe2\x82\xac\xf0\x9f"), QStringLiteral("ñ[x]€"));
    row("utf-8 cut, no shape", "x\xe2\x82", utf8, whole, QStringLiteral("x"));
    // The first and last bytes alone could pass for cut UTF-8, but 0xED before a space and 0xE1
    // before "s" are invalid inside the quote. That makes all of it Windows-1252, and the edges
    // are real characters.
    row("windows-1252 text keeps its edge characters", quote("\xa1s\xed ", "hola", " m\xe1s \xe9"),
        utf8, shape("\xa1s\xed ", " m\xe1s \xe9"), QStringLiteral("¡sí [hola] más é"));
    // The ellipsis goes inside the brackets, because it is the match that was shortened.
    row("cut match", quote("ab", "xyz", "cd"), utf8, shape("ab", "cd", true),
        QStringLiteral("ab[xyz…]cd"));
    // A cut match may end inside a character too: the lone 0xC3 disappears and the ellipsis
    // follows "x".
    row("cut match inside a character", quote("ab", "x\xc3", "cd"), utf8, shape("ab", "cd", true),
        QStringLiteral("ab[x…]cd"));
    // The brackets are found by counting, not by searching. Of these 9 bytes, 3 come before, so
    // the opening one is at index 3; 1 comes after, so the closing one is at 9 - 1 - 1 = 7.
    row("bracket bytes outside the shape's places", quote("[a]", "[x]", "]"), utf8,
        shape("[a]", "]"), QStringLiteral("[a][[x]]]"));

    const Encoding cp1252 = Encoding::Windows1252;
    // The bytes C3 B1 would be "ñ" in UTF-8; with the encoding given as Windows-1252 they stay two
    // characters.
    row("1252: every byte one character", "a\xf1o [\xe9] \x80\xc3\xb1", cp1252, whole,
        QStringLiteral("año [é] €Ã±"));
    row("1252: edges stay", quote("\xb1", "\xe9", "\xc3"), cp1252, shape("\xb1", "\xc3"),
        QStringLiteral("±[é]Ã"));
    row("1252: controls", "\t\x81\x7f", cp1252, whole, QStringLiteral("\u2409\ufffd\u2421"));

    // Writes each UTF-16 unit low byte first, whatever the machine's own order. It stops at a zero
    // unit, so the text cannot contain one.
    const auto le = [](const char16_t* text) {
        QByteArray bytes;
        for (const char16_t* c = text; *c; ++c) {
            bytes.append(static_cast<char>(*c & 0xFF)).append(static_cast<char>(*c >> 8));
        }
        return bytes;
    };
    const auto be = [](const char16_t* text) {
        QByteArray bytes;
        for (const char16_t* c = text; *c; ++c) {
            bytes.append(static_cast<char>(*c >> 8)).append(static_cast<char>(*c & 0xFF));
        }
        return bytes;
    };
    const Encoding utf16le = Encoding::Utf16LE;
    // The brackets are single bytes between two-byte units. Here "[" is at byte 8, so the match
    // starts at the odd offset 9, and decoding the quote in one piece would misalign everything
    // after the bracket.
    row("le", quote(le(u"año "), le(u"Ñu"), le(u" x")), utf16le, shape(le(u"año "), le(u" x")),
        QStringLiteral("año [Ñu] x"));
    row("be", quote(be(u"año "), be(u"Ñu"), be(u" x")), Encoding::Utf16BE,
        shape(be(u"año "), be(u" x")), QStringLiteral("año [Ñu] x"));
    // Units are aligned from the bracket outwards: of the 5 bytes before it, the first is the
    // stray one, and of the 3 after, the last.
    row("odd bytes at the outer ends show as nothing",
        quote("Z" + le(u"ab"), le(u"c"), le(u"d") + "Z"), utf16le,
        shape("Z" + le(u"ab"), le(u"d") + "Z"), QStringLiteral("ab[c]d"));
    row("brackets in the context", quote(le(u"[a"), le(u"x"), le(u"]b")), utf16le,
        shape(le(u"[a"), le(u"]b")), QStringLiteral("[a[x]]b"));
    row("brackets in the match", quote(le(u"a"), le(u"[x]"), le(u"b")), utf16le,
        shape(le(u"a"), le(u"b")), QStringLiteral("a[[x]]b"));
    // 工 is U+5DE5 and 学 U+5B66: bytes 0x5D and 0x5B inside characters.
    row("bracket bytes inside characters", quote(le(u"学"), le(u"中"), le(u"文件系统工")), utf16le,
        shape(le(u"学"), le(u"文件系统工")), QStringLiteral("学[中]文件系统工"));
    // An empty context before puts the bracket at byte 0.
    row("file start: short before, stray byte after", quote("", le(u"中"), le(u"工") + "a"),
        utf16le, shape("", le(u"工") + "a"), QStringLiteral("[中]工"));
    // The match ends between the two halves of a pair. Next to a bracket nothing is missing from
    // the quote, so each half shows as a replacement character instead of vanishing.
    row("surrogates inside", quote(le(u"\U0001F600"), le(u"\xD83D"), le(u"\xDE00x")), utf16le,
        shape(le(u"\U0001F600"), le(u"\xDE00x")), QStringLiteral("😀[\ufffd]\ufffdx"));
    // At the outer ends the other half lies outside the quote, so a lone surrogate is dropped like
    // a cut UTF-8 character.
    row("surrogates cut at the outer ends", quote(le(u"\xDE00x"), le(u"y"), le(u"z\xD83D")),
        utf16le, shape(le(u"\xDE00x"), le(u"z\xD83D")), QStringLiteral("x[y]z"));
    row("controls", quote(le(u"\r\n"), le(u"\t"), le(u"\x7f")), utf16le,
        shape(le(u"\r\n"), le(u"\x7f")), QStringLiteral("\u21b5[\u2409]\u2421"));
    // Three of the four bytes of "bc" leave "b" and half a unit, which is dropped before the
    // ellipsis.
    row("cut match at an odd byte", quote(le(u"a"), le(u"bc").left(3), le(u"d")), utf16le,
        shape(le(u"a"), le(u"d"), true), QStringLiteral("a[b…]d"));
    // Here the brackets are ordinary two-byte characters of the text, so the alignment holds from
    // start to end.
    row("no shape: decoded whole", le(u"a[b]"), utf16le, whole, QStringLiteral("a[b]"));
}

void DisplayTextTest::quoteText() {
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QFETCH(Shape, shape);
    QFETCH(QString, shown);
    const QString text = QuoteDisplayText(bytes, encoding, shape);
    QCOMPARE(text, shown);
    VerifyOneVisibleLine(text);
    // The view is built with its length because some rows contain zero bytes.
    std::string utf8;
    AppendQuoteDisplayUtf8(utf8, std::string_view(bytes.constData(), bytes.size()), encoding,
                           shape);
    QCOMPARE(QByteArray::fromStdString(utf8), shown.toUtf8());
}

void DisplayTextTest::pathText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("utf-8") << QByteArray("/home/ana/a\xc3\xb1o.txt")
                           << QStringLiteral("/home/ana/año.txt");
    // A path has no Windows-1252 fallback, unlike a quote: the same 0xF1 becomes a replacement
    // character.
    QTest::newRow("invalid byte") << QByteArray("/tmp/a\xf1o.txt")
                                  << QStringLiteral("/tmp/a\ufffdo.txt");
    QTest::newRow("markup stays text")
        << QByteArray("/tmp/<b>x</b>.txt") << QStringLiteral("/tmp/<b>x</b>.txt");
    QTest::newRow("newline in a name")
        << QByteArray("/tmp/a\nb") << QStringLiteral("/tmp/a\u21b5b");
}

void DisplayTextTest::pathText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString text = PathDisplayText(bytes);
    QCOMPARE(text, shown);
    VerifyOneVisibleLine(text);
}

// "𝄞" is a surrogate pair: a cut goes before or after it, never through it.
void DisplayTextTest::longTextIsCutBetweenCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("leading");
    QTest::addColumn<QString>("elided");
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    QTest::newRow("short enough") << "abcdef" << 6 << "abcdef"
                                  << "abcdef";
    // The count includes the ellipsis: two characters, "…" and two more make 5.
    QTest::newRow("plain") << "abcdefgh" << 5 << "abcde" << QString::fromUtf8("ab\u2026gh");
    const QString pairs = "ab" + clef + "cd" + clef + "e";
    // Counts are UTF-16 units, so a clef takes two. Three units would end inside the first clef;
    // the leading text takes it whole and is 4 units long, while the elided text stays at 3.
    QTest::newRow("pair after the leading cut")
        << pairs << 3 << "ab" + clef << QString::fromUtf8("a\u2026e");
    // The elided result is 2 + 1 + 2 + 1 = 6 units, with the second clef whole.
    QTest::newRow("pairs at both elided cuts")
        << pairs << 6 << "ab" + clef + "cd" << QString::fromUtf8("ab\u2026") + clef + "e";
}

void DisplayTextTest::longTextIsCutBetweenCharacters() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, leading);
    QFETCH(QString, elided);
    QCOMPARE(LeadingText(text, count), leading);
    QCOMPARE(ElidedInMiddle(text, count), elided);
}

void DisplayTextTest::byteMatchText_data() {
    QTest::addColumn<QByteArray>("quote");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("shown");
    // The mark is valid UTF-8 but invisible, so its bytes are shown instead.
    QTest::newRow("a byte order mark")
        << QByteArray("[\xEF\xBB\xBF]abc") << 0 << 3 << false << QStringLiteral("[EF BB BF]abc");
    // Two control bytes put the whole match in hex, the printable "PK" included, while the context
    // stays text.
    QTest::newRow("a zip file's start")
        << QByteArray("x[PK\x03\x04]y") << 1 << 1 << false << QStringLiteral("x[50 4B 03 04]y");
    // The length of 4 is needed because the second byte is zero.
    QTest::newRow("cut") << QByteArray("[\x00\x01]", 4) << 0 << 0 << true
                         << QStringLiteral("[00 01…]");
    QTest::newRow("printable text as text")
        << QByteArray("a[Hola]b") << 1 << 1 << false << QStringLiteral("a[Hola]b");
    QTest::newRow("UTF-8 letters as text")
        << QByteArray("[\xC3\xB1]") << 0 << 0 << false << QStringLiteral("[ñ]");
    QTest::newRow("half a character in hex")
        << QByteArray("[\xC3]") << 0 << 0 << false << QStringLiteral("[C3]");
}

void DisplayTextTest::byteMatchText() {
    QFETCH(QByteArray, quote);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, cut);
    QFETCH(QString, shown);
    const engine::QuoteShape shape{.before = before, .after = after, .cut = cut};
    QCOMPARE(ByteMatchDisplayText(quote, engine::Encoding::Utf8, shape), shown);
}

void DisplayTextTest::countsGroupDigitsAsTheLocaleDoes() {
    // A default-constructed QLocale holds the current default, which is what the last line
    // restores.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QCOMPARE(CountText(24104521), QStringLiteral("24.104.521"));
    QCOMPARE(CountText(209715203), QStringLiteral("209.715.203"));
    QCOMPARE(CountText(1234567), QStringLiteral("1.234.567"));
    // Spanish groups digits only from five up, so four stay together.
    QCOMPARE(CountText(1234), QStringLiteral("1234"));
    QCOMPARE(CountText(7), QStringLiteral("7"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(CountText(24104521), QStringLiteral("24,104,521"));
    // The C locale groups nothing, so the digits come out plain.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(CountText(24104521), QStringLiteral("24104521"));
    QLocale::setDefault(saved);
}
