#include <QtTest>

#include "tests/filesel/TestSuites.h"
#include "ui/filesel/FileMask.h"

class FileMaskTest final : public QObject {
    Q_OBJECT
  private slots:
    void Matches_data();
    void Matches();
};

void FileMaskTest::Matches_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("masks");
    QTest::addColumn<bool>("expected");

    const auto row = [](const char* tag, const QByteArray& name, const QString& masks,
                        bool expected) { QTest::newRow(tag) << name << masks << expected; };
    row("all: plain", "a.txt", "*.*", true);
    row("all: no dot", "Makefile", "*.*", true);
    row("all: hidden", ".hidden", "*.*", true);
    row("all: not UTF-8", "a\xf1o", "*.*", true);
    row("all: a lone star", "Makefile", "*", true);
    row("dot star is not every name", "a.txt", ".*", false);
    row("case ignored", "README.TXT", "*.txt", true);
    row("case ignored in mask", "notes.doc", "*.DOC", true);
    row("case ignored beyond ASCII", "\xc3\x81RBOL.TXT", "\xc3\xa1rbol.*", true);
    row("extension must end the name", "a.txt.bak", "*.txt", false);
    row("one of several", "page.htm", "*.txt;*.doc;*.html;*.htm", true);
    row("none of several", "page.xml", "*.txt;*.doc;*.html;*.htm", false);
    row("blanks around a mask", "a.doc", "*.txt; *.doc", true);
    row("short extension is not a prefix", "main.cpp", "*.c", false);
    row("question mark is one character", "abc", "a?c", true);
    row("question mark is not zero characters", "ac", "a?c", false);
    row("bad byte is one character", "a\xf1o.txt", "a?o.txt", true);
    row("bad byte matches a star", "a\xf1o.txt", "*.txt", true);
    row("star backtracks", "abcabd", "*abd", true);
    row("stars in the middle", "aXbXc", "a*b*c", true);
    row("any extension, none present", "read", "read.*", true);
    row("any extension, present", "read.me", "read.*", true);
    row("any extension, other stem", "ready", "read.*", false);
    row("empty mask list", "a.txt", "", false);
    row("only separators", "a.txt", ";;", false);
}

void FileMaskTest::Matches() {
    QFETCH(QByteArray, name);
    QFETCH(QString, masks);
    QFETCH(bool, expected);
    QCOMPARE(MatchesMask(name, masks), expected);
    QCOMPARE(MaskFilter(masks)(name.toStdString()), expected);  // as a walk asks
}

int RunFileMaskTests(int argc, char** argv) {
    FileMaskTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FileMaskTest.moc"
