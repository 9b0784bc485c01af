// The kinds of pattern through the real window: the menu's three exclusive
// kinds and what bytes disable, the text box's hint, invalid patterns that
// start no search, regular expressions and byte sequences in the results,
// and a runaway expression that is stopped, or ends saying what it skipped.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "WindowTestSupport.h"
#include "ui/filesel/FileListBox.h"
#include "ui/results/ResultsModel.h"

class PatternKindTests : public QObject {
    Q_OBJECT

  private slots:
    void kindsAreExclusiveAndBytesDisableTextOptions();
    void hintNamesTheKind();
    void invalidPatternStartsNoSearch_data();
    void invalidPatternStartsNoSearch();
    void regularExpressionsAndWholeWordsReachTheSearch();
    void byteSequenceQuotesShowTheirBytesInHex();
    void runawayExpressionEndsSayingWhereTextWasSkipped();
    void longMatchesEndSayingWhereTheyWereCut();
    void stopEndsARunawayExpression();
};

void PatternKindTests::kindsAreExclusiveAndBytesDisableTextOptions() {
    WindowFixture f;
    TForm1& w = *f.form;
    QAction* textOptions[] = {w.Ignoramaysculas1, w.Palabrascompletas1, w.Todaslascodificaciones1};
    w.Palabrascompletas1->setChecked(true);

    w.Bytesenhexadecimal1->trigger();
    QVERIFY(!w.Textoliteral1->isChecked());
    QVERIFY(!w.Expresinregular1->isChecked());
    for (QAction* option : textOptions) {
        QVERIFY2(!option->isEnabled(), qPrintable(option->objectName()));
    }
    QVERIFY(w.Incluyesubcarpetas1->isEnabled());
    // Whole words, still ticked, do not reach a search of bytes.
    QCOMPARE(w.SearchOptions().kind, engine::PatternKind::Bytes);
    QVERIFY(!w.SearchOptions().wholeWords);

    // A search leaves them disabled, and the kinds enabled again.
    f.ShowDirectory();
    w.Edit1->setText("41");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    for (QAction* option : textOptions) {
        QVERIFY(!option->isEnabled());
    }
    QVERIFY(w.Expresinregular1->isEnabled());

    w.Expresinregular1->trigger();
    QVERIFY(!w.Bytesenhexadecimal1->isChecked());
    for (QAction* option : textOptions) {
        QVERIFY(option->isEnabled());
    }
    QVERIFY(w.Palabrascompletas1->isChecked());
    QCOMPARE(w.SearchOptions().kind, engine::PatternKind::Regex);
    QVERIFY(w.SearchOptions().wholeWords);
}

void PatternKindTests::hintNamesTheKind() {
    WindowFixture f;
    TForm1& w = *f.form;
    const std::pair<QAction*, QString> kinds[] = {
        {w.Expresinregular1,
         "Establece el texto a buscar: expresión regular\n"
         "Ejemplos: colou?r · \\d{4}-\\d{2}-\\d{2} · ^Error:.*$"},
        {w.Bytesenhexadecimal1,
         "Establece el texto a buscar: bytes en hexadecimal, ?? es cualquier "
         "byte\nEjemplos: 50 4B 03 04 · 89504E47 · FF D8 ?? E0"},
        {w.Textoliteral1,
         "Establece el texto a buscar: texto literal\n"
         "Ejemplos: hola · año 2024 · C:\\Windows"},
    };
    for (const auto& [kind, hint] : kinds) {
        kind->trigger();
        QCOMPARE(w.Edit1->toolTip(), hint);
    }
}

void PatternKindTests::invalidPatternStartsNoSearch_data() {
    QTest::addColumn<bool>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::newRow("expression")
        << false << "(hit"
        << "Expresión regular no válida: al final, falta el ')' que cierra un grupo";
    QTest::newRow("bytes") << true << "68 6"
                           << "Bytes no válidos: en la posición 4, número impar de dígitos";
}

void PatternKindTests::invalidPatternStartsNoSearch() {
    QFETCH(bool, bytes);
    QFETCH(QString, text);
    QFETCH(QString, status);
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "hit");
    f.ShowDirectory();
    f.TypeSearchText("hit");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(w.StatusText(), QString("Archivos encontrados: 1"));
    const qint64 rows = w.Results()->GridRowCount();

    (bytes ? w.Bytesenhexadecimal1 : w.Expresinregular1)->trigger();
    w.Edit1->setText(text);
    w.CheckBox1->setChecked(false);
    for (QPushButton* button : {w.Button1, w.Button2}) {
        w.FileListBox1->SelectName("a.txt");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(w.StatusText(), status);
        // Without "Limpia": nothing cleared, nothing added, still idle.
        QCOMPARE(w.Results()->GridRowCount(), rows);
        QCOMPARE(f.Cell(0, 1), QString::fromUtf8(f.Write("a.txt", "hit")));
        QCOMPARE(w.FilesFound(), 1);
        QVERIFY(w.Edit1->isEnabled() && w.Button1->isEnabled() && !w.Button3->isEnabled());
    }
    // With "Limpia", the earlier rows go with the refused text.
    w.CheckBox1->setChecked(true);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(w.StatusText(), status);
    QVERIFY(w.Results()->GridRowCount() < rows);
    QCOMPARE(w.FilesFound(), 0);
}

void PatternKindTests::regularExpressionsAndWholeWordsReachTheSearch() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "año 2024-01-31, añoso 1999-12-01");
    f.ShowDirectory();
    w.Expresinregular1->trigger();
    w.Edit1->setText("\\d{4}-\\d\\d-\\d\\d");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(f.Cell(1, 1), QString("6"));
    QCOMPARE(f.Cell(2, 1), QString("año [2024-01-31], añoso 1"));
    QCOMPARE(f.Cell(1, 2), QString("25"));

    // Whole words: "año" but not "añoso", in regular expressions and in text.
    w.Palabrascompletas1->trigger();
    for (QAction* kind : {w.Expresinregular1, w.Textoliteral1}) {
        kind->trigger();
        w.Edit1->setText("año");
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(f.Cell(1, 1), QString("1"));
        QCOMPARE(w.Results()->MatchRowCount(), 1);
    }
}

void PatternKindTests::byteSequenceQuotesShowTheirBytesInHex() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.zip", QByteArray("xxxxxxxxxxxxPK\x03\x04yy", 18));
    f.ShowDirectory();
    w.Bytesenhexadecimal1->trigger();
    w.Edit1->setText("50 4b ?? 04");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(f.Cell(1, 1), QString("13"));
    const QString tip = w.Results()->CellToolTip(2, 1);
    QVERIFY2(tip.endsWith("\nBytes: 50 4B 03 04"), qPrintable(tip));

    // Text matches have no such line.
    w.Textoliteral1->trigger();
    w.Edit1->setText("PK");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(!w.Results()->CellToolTip(2, 1).contains("Bytes:"));
}

void PatternKindTests::runawayExpressionEndsSayingWhereTextWasSkipped() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "aab");
    const QByteArray runaway = f.Write("b.txt", QByteArray(3000, 'a') + "\nzz aab\n");
    f.Write("c.txt", QByteArray(3000, 'a') + "\n");
    f.ShowDirectory();
    w.Expresinregular1->trigger();
    w.Edit1->setText("(a+)+b");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(w.StatusText(),
             "Archivos encontrados: 2  No se pudo revisar todo el texto (primer "
             "archivo: " +
                 QString::fromUtf8(runaway) + ")");
    QCOMPARE(w.Results()->MatchRowCount(), 2);
}

// A match that runs on past 64 KiB is cut there, and the status line says
// where first; a file whose matches are all short is not named.
void PatternKindTests::longMatchesEndSayingWhereTheyWereCut() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "<aaa>");
    const QByteArray cut = f.Write("b.txt", "<" + QByteArray(100000, 'a') + ">");
    f.ShowDirectory();
    w.Expresinregular1->trigger();
    w.Edit1->setText("<a+");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(w.StatusText(),
             "Archivos encontrados: 2  Coincidencias cortadas a 64 KiB (primer "
             "archivo: " +
                 QString::fromUtf8(cut) + ")");
    QCOMPARE(w.Results()->MatchRowCount(), 2);
    QVERIFY(w.UnreadPlaces().empty());
}

// "Detiene" ends a search whose expression explodes at every position of a
// long line: the match after the line is never reached.
void PatternKindTests::stopEndsARunawayExpression() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", QByteArray(400000, 'a') + "\nzz aab\n");
    f.ShowDirectory();
    w.Expresinregular1->trigger();
    w.Edit1->setText("(a+)+b");
    // "Detiene" once the search says it is in the file, where the expression
    // explodes; the timer fires while the search dispatches events.
    QTimer stopInTheFile;
    QObject::connect(&stopInTheFile, &QTimer::timeout, w.Button3, [&] {
        if (w.StatusText().startsWith("Revisando: ")) {
            stopInTheFile.stop();
            w.Button3->click();
        }
    });
    stopInTheFile.start(0);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(!stopInTheFile.isActive());
    QCOMPARE(w.Results()->MatchRowCount(), 0);
    QVERIFY(w.Button1->isEnabled());
}

QTEST_MAIN(PatternKindTests)
#include "PatternKindTests.moc"
