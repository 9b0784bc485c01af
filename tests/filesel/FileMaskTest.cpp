/*
 * Checks the rules for file masks and excluded names as plain functions on strings, with no files
 * or widgets involved. Each _data slot fills a table of cases and its partner puts every row
 * through the functions. Where a rule can be asked in several ways, such as a direct call and the
 * predicate handed to a directory walk, the same row goes through each, so the answers cannot
 * drift apart.
 */
#include <QtTest>

#include "tests/filesel/TestSuites.h"
#include "ui/common/DisplayText.h"
#include "ui/filesel/Exclusions.h"
#include "ui/filesel/FileMask.h"

class FileMaskTest final : public QObject {
    Q_OBJECT
  private slots:
    void Matches_data();
    void Matches();
    void NormalizedMasks_data();
    void NormalizedMasks();
    void Exclusions_data();
    void Exclusions();
    void MasksAndExclusionsTogether_data();
    void MasksAndExclusionsTogether();
};

void FileMaskTest::Matches_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("masks");
    QTest::addColumn<bool>("expected");

    // The parameter types turn the literals into the types of the columns, and the mask literals
    // are read as UTF-8, which the accented row needs.
    const auto row = [](const char* tag, const QByteArray& name, const QString& masks,
                        bool expected) { QTest::newRow(tag) << name << masks << expected; };
    row("all: plain", "a.txt", "*.*", true);
    // As a mask, *.* stands for every name. Read literally it would ask for a dot, and Makefile
    // would be left out.
    row("all: no dot", "Makefile", "*.*", true);
    row("all: hidden", ".hidden", "*.*", true);
    row("all: not UTF-8", "a\xf1o", "*.*", true);
    row("all: a lone star", "Makefile", "*", true);
    row("dot star is not every name", "a.txt", ".*", false);
    row("case ignored", "README.TXT", "*.txt", true);
    row("case ignored in mask", "notes.doc", "*.DOC", true);
    // The bytes are Á in the name and á in the mask, so case must be folded on the decoded text
    // and not byte by byte.
    row("case ignored beyond ASCII", "\xc3\x81RBOL.TXT", "\xc3\xa1rbol.*", true);
    row("extension must end the name", "a.txt.bak", "*.txt", false);
    row("one of several", "page.htm", "*.txt;*.doc;*.html;*.htm", true);
    row("none of several", "page.xml", "*.txt;*.doc;*.html;*.htm", false);
    row("blanks around a mask", "a.doc", "*.txt; *.doc", true);
    row("short extension is not a prefix", "main.cpp", "*.c", false);
    row("question mark is one character", "abc", "a?c", true);
    row("question mark is not zero characters", "ac", "a?c", false);
    // The byte 0xF1 is not valid UTF-8 here but still counts as one character, which the question
    // mark takes.
    row("bad byte is one character", "a\xf1o.txt", "a?o.txt", true);
    row("bad byte matches a star", "a\xf1o.txt", "*.txt", true);
    // The star first tries to match nothing; ab fits, then c meets d. It has to give up that start
    // and take abc before abd fits.
    row("star backtracks", "abcabd", "*abd", true);
    row("stars in the middle", "aXbXc", "a*b*c", true);
    // A final .* also accepts a name without an extension, but the stem must be complete, so ready
    // is refused below.
    row("any extension, none present", "read", "read.*", true);
    row("any extension, present", "read.me", "read.*", true);
    row("any extension, other stem", "ready", "read.*", false);
    row("a control character is one character", "tab\tname.txt", "tab?name.*", true);
    row("a long name", QByteArray(300, 'A') + ".TXT", "*a.txt", true);
    // Each position in the long run of A is a possible start for the star's remainder, and none of
    // them leads to a match.
    row("a long name, no match", QByteArray(300, 'A') + ".TXT", "*b.txt", false);
    // No masks means no names, unlike *.*; the exclusions further down treat an empty list the
    // other way round.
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

void FileMaskTest::NormalizedMasks_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("one mask") << "*.c"
                              << "*.c";
    QTest::newRow("blanks trimmed") << "  *.c ;\t*.h "
                                    << "*.c;*.h";
    QTest::newRow("empty masks dropped") << ";*.c;;*.h;"
                                         << "*.c;*.h";
    // The comparison ignores case, so *.C repeats *.c, and the spelling that came first survives.
    QTest::newRow("repeats dropped, first kept") << "*.c;*.h;*.C"
                                                 << "*.c;*.h";
    QTest::newRow("order kept") << "*.h;*.c"
                                << "*.h;*.c";
    // Blanks are trimmed only at the ends of a mask, since a file name may contain them.
    QTest::newRow("blank inside a mask kept") << "my notes.*"
                                              << "my notes.*";
    QTest::newRow("nothing typed") << ""
                                   << "";
    QTest::newRow("only separators and blanks") << " ; ;"
                                                << "";
}

void FileMaskTest::NormalizedMasks() {
    QFETCH(QString, typed);
    QFETCH(QString, normalized);
    // The leading :: is needed because this slot has the same name as the function it tests and
    // would hide it.
    QCOMPARE(::NormalizedMasks(typed), normalized);
}

void FileMaskTest::Exclusions_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("exclusions");
    QTest::addColumn<bool>("excluded");

    const QString usual = QStringLiteral(".git;node_modules;build*");
    // Names are wrapped in QByteArray because a bare literal streamed into a row becomes a
    // QString, which does not fit the column.
    QTest::newRow("a folder named") << QByteArray(".git") << usual << true;
    QTest::newRow("another named") << QByteArray("node_modules") << usual << true;
    QTest::newRow("a star") << QByteArray("build-release") << usual << true;
    // A star may stand for nothing, so build* covers build itself as well as build-release.
    QTest::newRow("a star matching nothing") << QByteArray("build") << usual << true;
    QTest::newRow("case ignored") << QByteArray("Node_Modules") << usual << true;
    // An exclusion has to cover the whole name: .git leaves .github alone.
    QTest::newRow("whole name only") << QByteArray(".github") << usual << false;
    QTest::newRow("not a prefix") << QByteArray("my.git") << usual << false;
    QTest::newRow("star not at the start") << QByteArray("rebuild") << usual << false;
    QTest::newRow("question mark") << QByteArray("tmp1") << "tmp?" << true;
    QTest::newRow("question mark is one character") << QByteArray("tmp12") << "tmp?" << false;
    QTest::newRow("file names too") << QByteArray("core.dump") << "*.dump" << true;
    QTest::newRow("blanks around names") << QByteArray("dist") << " .git ; dist " << true;
    QTest::newRow("not UTF-8") << QByteArray("a\xf1o") << "a?o" << true;
    QTest::newRow("beyond ASCII, case ignored")
        << QByteArray("\xc3\x81rbol") << "\xc3\xa1rbol" << true;
    QTest::newRow("nothing excluded") << QByteArray(".git") << "" << false;
    QTest::newRow("only separators") << QByteArray(".git") << " ; " << false;
}

void FileMaskTest::Exclusions() {
    QFETCH(QByteArray, name);
    QFETCH(QString, exclusions);
    QFETCH(bool, excluded);
    const NameExclusions exclusion(exclusions);
    QCOMPARE(exclusion.Excludes(name), excluded);
    QCOMPARE(exclusion.Excludes(name.toStdString()), excluded);
    // This form gets the display text instead of the bytes. A bad byte shows as one replacement
    // character, so a?o must still exclude it.
    QCOMPARE(exclusion.ExcludesShown(PathDisplayText(name)), excluded);
    // This predicate says what to keep, hence the negation.
    QCOMPARE(KeptByExclusions(exclusions)(name.toStdString()), !excluded);  // as a walk asks
}

void FileMaskTest::MasksAndExclusionsTogether_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("masks");
    QTest::addColumn<QString>("exclusions");
    QTest::addColumn<bool>("visited");
    QTest::newRow("matched, not excluded") << QByteArray("a.c") << "*.c;*.h"
                                           << "*.o" << true;
    // An exclusion wins over a mask: gen.c fits *.c but is left out because of gen*.
    QTest::newRow("matched and excluded") << QByteArray("gen.c") << "*.c"
                                          << "gen*" << false;
    QTest::newRow("not matched") << QByteArray("a.o") << "*.c"
                                 << "gen*" << false;
    // Exclusions must be asked even when the masks let every name through.
    QTest::newRow("all files, one excluded") << QByteArray("core") << "*.*"
                                             << "core" << false;
    QTest::newRow("all files, none excluded") << QByteArray("core") << "*.*"
                                              << "" << true;
    QTest::newRow("no exclusions") << QByteArray("a.h") << "*.c;*.h"
                                   << "" << true;
}

void FileMaskTest::MasksAndExclusionsTogether() {
    QFETCH(QByteArray, name);
    QFETCH(QString, masks);
    QFETCH(QString, exclusions);
    QFETCH(bool, visited);
    // One predicate joins both rules: a name is visited when a mask matches it and no exclusion
    // does.
    QCOMPARE(MaskAndExclusionFilter(masks, exclusions)(name.toStdString()), visited);
}

int RunFileMaskTests(int argc, char** argv) {
    FileMaskTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FileMaskTest.moc"
