// The "Opciones" menu through the real window: letter case and encodings
// reach the search, the subfolder walk follows the lists, and a search whose
// results fill the memory budget stops with what it found.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "WindowTestSupport.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/ResultsActions.h"
#include "ui/results/ResultsModel.h"

namespace {

QByteArray Utf16(const QString& text, bool bigEndian) {
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
    }
    return bytes;
}

// The same words in four encodings, one file each.
void WriteEncodings(const WindowFixture& f) {
    f.Write("1-utf8.txt", "el año");
    f.Write("2-cp1252.txt", "el a\xF1o");
    f.Write("3-utf16le.txt", "\xFF\xFE" + Utf16("el año", false));
    f.Write("4-utf16be.txt", Utf16("el año", true));
}

// QTest types ASCII keys only: other text arrives as a paste would.
void EnterText(const WindowFixture& f, const QString& text) {
    f.form->Edit1->setText(text);
}

// The rows' files, in table order.
QStringList FilesFound(const WindowFixture& f) {
    QStringList names;
    for (qint64 row = 1; row < f.form->Results()->GridRowCount(); ++row) {
        const QString path = f.Cell(0, row);
        if (!path.isEmpty()) {
            names << path.section(QDir::separator(), -1);
        }
    }
    return names;
}

}  // namespace

class SearchOptionsTests : public QObject {
    Q_OBJECT

  private slots:
    void caseAndEncodingOptionsReachTheSearch_data();
    void caseAndEncodingOptionsReachTheSearch();
    void encodedRowsShowTheirTextAndName();
    void utf16QuotesShowAndExportTheirOwnCharacters();
    void quoteEdgesShowNoHalfCharacters();
    void subfoldersFollowTheListsOrderAndMask_data();
    void subfoldersFollowTheListsOrderAndMask();
    void fullResultsStopTheSearchKeepingItsRows();
};

void SearchOptionsTests::caseAndEncodingOptionsReachTheSearch_data() {
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("allEncodings");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("options off, as typed") << false << false << "año" << QStringList{"1-utf8.txt"};
    QTest::newRow("options off, other case") << false << false << "AÑO" << QStringList{};
    QTest::newRow("ignore case") << true << false << "AÑO" << QStringList{"1-utf8.txt"};
    QTest::newRow("every encoding")
        << false << true << "año"
        << QStringList{"1-utf8.txt", "2-cp1252.txt", "3-utf16le.txt", "4-utf16be.txt"};
    QTest::newRow("both") << true << true << "AÑO"
                          << QStringList{"1-utf8.txt", "2-cp1252.txt", "3-utf16le.txt",
                                         "4-utf16be.txt"};
}

void SearchOptionsTests::caseAndEncodingOptionsReachTheSearch() {
    QFETCH(bool, ignoreCase);
    QFETCH(bool, allEncodings);
    QFETCH(QString, text);
    QFETCH(QStringList, files);
    WindowFixture f;
    TForm1& w = *f.form;
    WriteEncodings(f);
    f.ShowDirectory();
    w.Ignoramaysculas1->setChecked(ignoreCase);
    w.Todaslascodificaciones1->setChecked(allEncodings);
    EnterText(f, text);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(FilesFound(f), files);

    // "Revisa este" takes the options too.
    w.FileListBox1->SelectName("4-utf16be.txt");
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QCOMPARE(FilesFound(f),
             files.contains("4-utf16be.txt") ? QStringList{"4-utf16be.txt"} : QStringList{});
}

void SearchOptionsTests::encodedRowsShowTheirTextAndName() {
    WindowFixture f;
    TForm1& w = *f.form;
    WriteEncodings(f);
    f.ShowDirectory();
    w.Ignoramaysculas1->trigger();
    w.Todaslascodificaciones1->trigger();
    EnterText(f, "AÑO");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(w.StatusText(), QString("Archivos encontrados: 4"));

    // Positions count bytes; each quote reads in its own encoding, the match
    // in brackets as the file spells it.
    const struct {
        qint64 row;
        const char* position;
        const char* encoding;
    } rows[] = {
        {1, "4", "UTF-8"}, {3, "4", "Windows-1252"}, {5, "9", "UTF-16LE"}, {7, "7", "UTF-16BE"}};
    for (const auto& row : rows) {
        QCOMPARE(f.Cell(1, row.row), QString(row.position));
        QVERIFY2(f.Cell(2, row.row).endsWith("el [año]"), qPrintable(f.Cell(2, row.row)));
        QVERIFY(w.Results()->CellToolTip(2, row.row).contains(row.encoding));
    }
}

// 工 is U+5DE5: in UTF-16LE its bytes are E5 5D, and 0x5D is "]". The quote
// keeps its match where the search found it, on screen, in copies and in the
// export.
void SearchOptionsTests::utf16QuotesShowAndExportTheirOwnCharacters() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("chino.txt", Utf16(QString::fromUtf8("中文件系统工具"), false));
    f.ShowDirectory();
    w.Todaslascodificaciones1->trigger();
    EnterText(f, QString::fromUtf8("中"));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    const QString quote = QString::fromUtf8("[中]文件系统工");
    QCOMPARE(f.Cell(2, 1), quote);
    QVERIFY(w.Results()->CellToolTip(2, 1).startsWith(quote + "\n"));

    w.Actions()->CopyAllMatches();
    QCOMPARE(QGuiApplication::clipboard()->text().section('\t', 2, 2), quote);
    const QString csv = QDir(f.dir.path()).filePath("../resultados-chino.csv");
    w.Actions()->ChooseExportFile = [&] { return csv; };
    w.Exportaresultados1->trigger();
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.remove();
    QCOMPARE(lines.value(1).split(',').value(4), quote.toUtf8());
}

// The radius counts bytes: here it cuts an "ñ" at each end of the quote. The
// halves show as nothing, and the stored bytes stay exact.
void SearchOptionsTests::quoteEdgesShowNoHalfCharacters() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt",
            "a\xc3\xb1"
            "123456789hola987654321\xc3\xb1o");
    f.ShowDirectory();
    EnterText(f, "hola");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(f.Cell(2, 1), QString("123456789[hola]987654321"));
    QCOMPARE(w.Results()->CellBytes(2, 1), QByteArray("\xb1"
                                                      "123456789[hola]987654321\xc3"));
}

void SearchOptionsTests::subfoldersFollowTheListsOrderAndMask_data() {
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<int>("filter");  // 0 "Todos", 1 "Textos"
    QTest::addColumn<QStringList>("files");
    QTest::newRow("off") << false << 0 << QStringList{"top.txt"};
    QTest::newRow("on") << true << 0
                        << QStringList{"top.txt", "Árbol/b.txt", "Árbol/c.bin", "Árbol/hoja/d.txt",
                                       "zeta/e.txt"};
    QTest::newRow("on, Textos") << true << 1
                                << QStringList{"top.txt", "Árbol/b.txt", "Árbol/hoja/d.txt",
                                               "zeta/e.txt"};
}

// Depth first, each directory's files before its subdirectories, both in the
// lists' Spanish order; the filter applies below too; a link to a directory
// (here one that would loop) is not followed.
void SearchOptionsTests::subfoldersFollowTheListsOrderAndMask() {
    QFETCH(bool, subfolders);
    QFETCH(int, filter);
    QFETCH(QStringList, files);
    WindowFixture f;
    TForm1& w = *f.form;
    const QDir root(f.dir.path());
    for (const char* sub : {"Árbol/hoja", "zeta"}) {
        QVERIFY(root.mkpath(QString::fromUtf8(sub)));
    }
    f.Write("top.txt", "x hit");
    f.Write("zeta/e.txt", "hit");
    f.Write("Árbol/c.bin", "hit");
    f.Write("Árbol/b.txt", "hit");
    f.Write("Árbol/hoja/d.txt", "hit");
#ifndef _WIN32
    // Windows has junctions instead, which Wine cannot make; the walk's own
    // tests show that it does not follow them.
    QVERIFY(QFile::link(f.dir.path(), f.dir.filePath("Árbol/vuelta")));
#endif
    f.ShowDirectory();
    w.FilterComboBox1->setCurrentIndex(filter);
    w.Incluyesubcarpetas1->setChecked(subfolders);
    f.TypeSearchText("hit");
    QTest::mouseClick(w.Button1, Qt::LeftButton);

    QStringList found;
    for (qint64 row = 1; row < w.Results()->GridRowCount(); ++row) {
        const QString path = f.Cell(0, row);
        if (!path.isEmpty()) {
            found << QDir::fromNativeSeparators(path.mid(f.dir.path().size() + 1));
        }
    }
    QCOMPARE(found, files);
    QCOMPARE(w.StatusText(), "Archivos encontrados: " + QString::number(files.size()));
}

void SearchOptionsTests::fullResultsStopTheSearchKeepingItsRows() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", QByteArray(400000, 'a'));
    f.Write("b.txt", "a");
    f.ShowDirectory();
    // Room for the first chunk of each kind of storage, not for all the rows.
    w.Results()->SetMemoryBudget(w.Results()->StorageBytes() + 3 * (qint64(2) << 20) + 4096);
    f.TypeSearchText("a");
    QTest::mouseClick(w.Button1, Qt::LeftButton);

    QCOMPARE(w.StatusText(),
             QString("Búsqueda detenida: memoria insuficiente para más resultados"));
    QVERIFY(w.Button1->isEnabled());
    const ResultsModel& model = *w.Results();
    const qint64 last = model.GridRowCount() - 1;
    QVERIFY2(model.MatchRowCount() > 10000, qPrintable(QString::number(model.MatchRowCount())));
    QVERIFY(model.MatchRowCount() < 400000);
    // Every row kept is whole, and the search went no further than a.txt.
    QCOMPARE(f.Cell(1, last - 1), QString::number(model.MatchRowCount()));
    QVERIFY(f.Cell(2, last - 1).contains("[a]"));
    QCOMPARE(FilesFound(f), QStringList{"a.txt"});
    QCOMPARE(w.FilesFound(), 1);

    // The next search starts afresh and ends as usual.
    f.TypeSearchText("zz");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(w.StatusText(), QString());
}

QTEST_MAIN(SearchOptionsTests)
#include "SearchOptionsTests.moc"
