#include "DisplayTextTest.h"

#include <QTest>

#include "ui/common/DisplayText.h"
#include "ui/common/LongText.h"

Q_DECLARE_METATYPE(engine::Encoding)

namespace {

using engine::Encoding;

// A row must stay one line and show every byte as something visible.
void VerifyOneVisibleLine(const QString& text) {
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
    QTest::addColumn<QString>("shown");
    const auto row = [](const char* name, const QByteArray& bytes, Encoding encoding,
                        const QString& shown) {
        QTest::newRow(name) << bytes << encoding << shown;
    };
    const Encoding utf8 = Encoding::Utf8;
    row("ascii", "ab [hola] cd", utf8, QStringLiteral("ab [hola] cd"));
    row("valid utf-8", "a\xc3\xb1o \xe2\x82\xac \xf0\x9f\x98\x80", utf8, QStringLiteral("año € 😀"));
    row("lone 0xF1 is Windows-1252", "a\xf1o", utf8, QStringLiteral("año"));
    row("0x80 is the euro sign", "\x80", utf8, QStringLiteral("€"));
    row("cut multibyte at the end", "x\xe2\x82", utf8, QStringLiteral("xâ\u201a"));
    row("overlong slash", "\xc0\xaf", utf8, QStringLiteral("À¯"));
    row("encoded surrogate", "\xed\xa0\x80", utf8, QStringLiteral("í\u00a0\u20ac"));
    row("unassigned Windows-1252 byte", "\x81", utf8, QStringLiteral("\ufffd"));
    row("line breaks and tab", "a\r\nb\tc", utf8, QStringLiteral("a\u240d\u240ab\u2409c"));
    row("zero byte and DEL", QByteArray("a\0b\x7f", 4), utf8, QStringLiteral("a\u2400b\u2421"));
    row("other C0", "\x1b\x0c", utf8, QStringLiteral("\u241b\u240c"));
    row("unicode line separators",
        "a\xe2\x80\xa8"
        "b\xe2\x80\xa9"
        "c\xc2\x85",
        utf8, QStringLiteral("a\u2424b\u2424c\u2424"));
    row("empty", QByteArray(), utf8, QString());

    const Encoding cp1252 = Encoding::Windows1252;
    row("1252: every byte one character", "a\xf1o [\xe9] \x80\xc3\xb1", cp1252,
        QStringLiteral("año [é] €Ã±"));
    row("1252: controls", "\t\x81\x7f", cp1252, QStringLiteral("\u2409\ufffd\u2421"));

    // Quotes as the engine builds them from UTF-16 files: raw context, one
    // "[" byte, the file's matched bytes, one "]" byte, raw context.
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
    row("le", le(u"año ") + "[" + le(u"Ñu") + "]" + le(u" x"), utf16le,
        QStringLiteral("año [Ñu] x"));
    row("be", be(u"año ") + "[" + be(u"Ñu") + "]" + be(u" x"), Encoding::Utf16BE,
        QStringLiteral("año [Ñu] x"));
    row("odd bytes at the outer ends show as nothing",
        "Z" + le(u"ab") + "[" + le(u"c") + "]" + le(u"d") + "Z", utf16le, QStringLiteral("ab[c]d"));
    row("brackets in the context", le(u"[a") + "[" + le(u"x") + "]" + le(u"]b"), utf16le,
        QStringLiteral("[a[x]]b"));
    row("brackets in the match", le(u"a") + "[" + le(u"[x]") + "]" + le(u"b"), utf16le,
        QStringLiteral("a[[x]]b"));
    row("bracket bytes inside CJK context", le(u"学") + "[" + le(u"中") + "]" + le(u"工"), utf16le,
        QStringLiteral("学[中]工"));
    row("file start: short before, stray byte after", "[" + le(u"中") + "]" + le(u"工a"), utf16le,
        QStringLiteral("[中]工a"));
    row("surrogates", le(u"\U0001F600") + "[" + le(u"\xD83D") + "]" + le(u"\xDE00"), utf16le,
        QStringLiteral("😀[\ufffd]\ufffd"));
    row("controls", le(u"\n") + "[" + le(u"\t") + "]" + le(u"\x7f"), utf16le,
        QStringLiteral("\u240a[\u2409]\u2421"));
    row("no closing bracket", le(u"a") + "[" + le(u"b") + "c", utf16le, QStringLiteral("a[b"));
    row("no bracket", le(u"ab"), utf16le, QStringLiteral("ab"));
}

void DisplayTextTest::quoteText() {
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QFETCH(QString, shown);
    const QString text = QuoteDisplayText(bytes, encoding);
    QCOMPARE(text, shown);
    VerifyOneVisibleLine(text);
    std::string utf8;
    AppendQuoteDisplayUtf8(utf8, std::string_view(bytes.constData(), bytes.size()), encoding);
    QCOMPARE(QByteArray::fromStdString(utf8), shown.toUtf8());
}

void DisplayTextTest::pathText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("utf-8") << QByteArray("/home/ana/a\xc3\xb1o.txt")
                           << QStringLiteral("/home/ana/año.txt");
    QTest::newRow("invalid byte") << QByteArray("/tmp/a\xf1o.txt")
                                  << QStringLiteral("/tmp/a\ufffdo.txt");
    QTest::newRow("markup stays text")
        << QByteArray("/tmp/<b>x</b>.txt") << QStringLiteral("/tmp/<b>x</b>.txt");
    QTest::newRow("newline in a name")
        << QByteArray("/tmp/a\nb") << QStringLiteral("/tmp/a\u240ab");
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
    QTest::newRow("plain") << "abcdefgh" << 5 << "abcde" << QString::fromUtf8("ab\u2026gh");
    const QString pairs = "ab" + clef + "cd" + clef + "e";
    QTest::newRow("pair after the leading cut")
        << pairs << 3 << "ab" + clef << QString::fromUtf8("a\u2026e");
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
