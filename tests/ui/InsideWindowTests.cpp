// The window searching inside archives and documents, through its real
// widgets: "Busca dentro de documentos y comprimidos" on (as at start) and
// off, a PDF written by Qt itself, and a place left unread with its reason.
#include <QAction>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>

#include "WindowTestSupport.h"
#include "tests/inside/ArchiveBuilder.h"
#include "ui/results/ResultsModel.h"

namespace {

using inside::testing::BuildArchive;
using inside::testing::Layout;

const QString kSeparator = QStringLiteral(" \u203A ");

QByteArray Bytes(const std::string& bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

void Search(const WindowFixture& f, const QString& text) {
    f.ShowDirectory();
    f.TypeSearchText(text);
    f.form->Button1->click();  // the search runs in here
}

}  // namespace

class InsideWindowTests final : public QObject {
    Q_OBJECT
  private slots:
    void optionChoosesMembersOrBytes();
    void pdfTextIsSearchedWithItsPages();
    void placesInsideAreListedWithTheirReasons();
};

void InsideWindowTests::optionChoosesMembersOrBytes() {
    WindowFixture f;
    f.Write("a.zip", Bytes(BuildArchive(Layout::ZipDeflated, {{"c/d.txt", "una aguja"}})));
    QVERIFY(f.form->Buscadentro1->isChecked());
    Search(f, "aguja");
    QCOMPARE(f.Cell(0, 1),
             QFile::decodeName(f.dir.filePath("a.zip").toUtf8()) + kSeparator + "c/d.txt");
    QCOMPARE(f.Cell(1, 1), QStringLiteral("5"));
    QCOMPARE(f.Cell(2, 1), QStringLiteral("una [aguja]"));
    QCOMPARE(f.Cell(3, 1), QStringLiteral("9"));  // the member's size
    QCOMPARE(f.form->FilesFound(), 1);

    // Off: the zip's deflated bytes hold no "aguja".
    f.form->Buscadentro1->trigger();
    QVERIFY(!f.form->Buscadentro1->isChecked());
    Search(f, "aguja");
    QCOMPARE(f.form->Results()->MatchRowCount(), 0);
}

void InsideWindowTests::pdfTextIsSearchedWithItsPages() {
    WindowFixture f;
    {
        QPdfWriter writer(f.dir.filePath("libro.pdf"));
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        painter.drawText(QPointF(200, 400), QStringLiteral("Primera hoja"));
        writer.newPage();
        painter.drawText(QPointF(200, 400), QStringLiteral("Hola aguja"));
    }
    Search(f, "aguja");
    QCOMPARE(f.form->Results()->MatchRowCount(), 1);
    QCOMPARE(f.Cell(0, 1), QFile::decodeName(f.dir.filePath("libro.pdf").toUtf8()));
    QVERIFY2(f.Cell(2, 1).contains("[aguja]"), qPrintable(f.Cell(2, 1)));
    const QString tip = f.form->Results()->CellToolTip(2, 1);
    QVERIFY2(tip.contains("Posición en el texto del documento"), qPrintable(tip));
    QVERIFY2(tip.contains("Lugar: página 2"), qPrintable(tip));
    // The text's offsets: "Primera hoja", a form feed, then page 2's text.
    QVERIFY(f.Cell(1, 1).toLongLong() > 13);
}

void InsideWindowTests::placesInsideAreListedWithTheirReasons() {
    WindowFixture f;
    f.Write("a.zip", Bytes(BuildArchive(Layout::ZipDeflated, {{"secreto.txt", "aguja"}},
                                        "zip:encryption=zipcrypt")));
    f.Write("b.txt", "aguja");
    Search(f, "aguja");
    QCOMPARE(f.form->Results()->MatchRowCount(), 1);
    const std::vector<SkippedPlace>& unread = f.form->UnreadPlaces();
    QCOMPARE(unread.size(), std::size_t(1));
    QCOMPARE(QString::fromUtf8(unread[0].path),
             QFile::decodeName(f.dir.filePath("a.zip").toUtf8()) + kSeparator + "secreto.txt");
    QCOMPARE(unread[0].detail, QStringLiteral("cifrado"));
    QVERIFY2(f.form->SummaryText().endsWith("1 sin leer"), qPrintable(f.form->SummaryText()));
}

QTEST_MAIN(InsideWindowTests)
#include "InsideWindowTests.moc"
