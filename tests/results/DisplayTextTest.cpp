#include "DisplayTextTest.h"

#include <QTest>

#include "ui/common/DisplayText.h"

namespace {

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
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("ab [hola] cd") << QStringLiteral("ab [hola] cd");
    QTest::newRow("valid utf-8") << QByteArray("a\xc3\xb1o \xe2\x82\xac \xf0\x9f\x98\x80")
                                 << QStringLiteral("año € 😀");
    QTest::newRow("lone 0xF1 is Windows-1252") << QByteArray("a\xf1o") << QStringLiteral("año");
    QTest::newRow("0x80 is the euro sign") << QByteArray("\x80") << QStringLiteral("€");
    QTest::newRow("cut multibyte at the end")
        << QByteArray("x\xe2\x82") << QStringLiteral("xâ\u201a");
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("À¯");
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xa0\x80") << QStringLiteral("í\u00a0\u20ac");
    QTest::newRow("unassigned Windows-1252 byte") << QByteArray("\x81") << QStringLiteral("\ufffd");
    QTest::newRow("line breaks and tab")
        << QByteArray("a\r\nb\tc") << QStringLiteral("a\u240d\u240ab\u2409c");
    QTest::newRow("zero byte and DEL")
        << QByteArray("a\0b\x7f", 4) << QStringLiteral("a\u2400b\u2421");
    QTest::newRow("other C0") << QByteArray("\x1b\x0c") << QStringLiteral("\u241b\u240c");
    QTest::newRow("unicode line separators") << QByteArray(
                                                    "a\xe2\x80\xa8"
                                                    "b\xe2\x80\xa9"
                                                    "c\xc2\x85")
                                             << QStringLiteral("a\u2424b\u2424c\u2424");
    QTest::newRow("empty") << QByteArray() << QString();
}

void DisplayTextTest::quoteText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString text = QuoteDisplayText(bytes);
    QCOMPARE(text, shown);
    VerifyOneVisibleLine(text);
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
