// The window searching inside archives and documents, through its real
// widgets: "Busca dentro de documentos y comprimidos" on (as at start) and
// off, a PDF written by Qt itself, and a place left unread with its reason.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "WindowTestSupport.h"
#include "tests/inside/ArchiveBuilder.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/ResultsActions.h"
#include "ui/preview/InsideCopier.h"
#include "ui/preview/InsideCopies.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/results/ResultsGrid.h"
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

// Shows the window with "Vista previa" ticked, as a user looks at rows.
void ShowPreview(const WindowFixture& f) {
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    f.form->Vistaprevia1->trigger();
}

}  // namespace

class InsideWindowTests final : public QObject {
    Q_OBJECT
  private slots:
    void optionChoosesMembersOrBytes();
    void masksChooseArchivesAndTheirMembers_data();
    void masksChooseArchivesAndTheirMembers();
    void pdfTextIsSearchedWithItsPages();
    void placesInsideAreListedWithTheirReasons();
    void previewAndOpenReachTheMemberAndTheText();
    void copiesAreMadeOffTheWindowsThread();
    void aNewerCopyStopsTheOlderOne();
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

// The mask takes files, archives among them; an archive it took by its own
// name has all its members searched (but those the exclusions name), one it
// did not take is not opened.
void InsideWindowTests::masksChooseArchivesAndTheirMembers_data() {
    QTest::addColumn<QString>("masks");
    QTest::addColumn<QStringList>("found");  // Ruta, past the folder
    const QString a = "a.zip" + kSeparator;
    const QStringList wholeZip{a + "LEEME", a + "c/d.txt",
                               a + "dentro.tar.gz" + kSeparator + "w.log", a + "y.dat"};
    QTest::newRow("*.zip") << "*.zip" << wholeZip;
    QTest::newRow("*.txt") << "*.txt" << QStringList{"notas.txt"};
    QTest::newRow("*.*") << "*.*" << wholeZip + QStringList{"notas.txt"};
    QTest::newRow("*.txt;*.zip") << "*.txt;*.zip" << wholeZip + QStringList{"notas.txt"};
}

void InsideWindowTests::masksChooseArchivesAndTheirMembers() {
    QFETCH(QString, masks);
    QFETCH(QStringList, found);
    WindowFixture f;
    const std::string nested = BuildArchive(Layout::TarGzip, {{"w.log", "aguja"}});
    f.Write("a.zip", Bytes(BuildArchive(Layout::ZipDeflated, {{"c/d.txt", "aguja"},
                                                              {"y.dat", "aguja"},
                                                              {"LEEME", "aguja"},
                                                              {"build/q.txt", "aguja"},
                                                              {"dentro.tar.gz", nested}})));
    f.Write("notas.txt", "aguja");
    f.ShowDirectory();
    QLineEdit* field = f.form->FilterComboBox1->lineEdit();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, masks);
    QTest::keyClick(field, Qt::Key_Return);
    f.form->AskExclusions = [](const QString&) { return std::optional<QString>("build"); };
    f.form->Excluye1->trigger();
    f.form->Incluyesubcarpetas1->setChecked(true);
    f.TypeSearchText("aguja");
    f.form->Button1->click();
    QStringList rows;
    for (qint64 row = 1; row < f.form->Results()->GridRowCount(); ++row) {
        if (const QString path = f.Cell(0, row); !path.isEmpty()) {
            rows << QDir(f.dir.path()).relativeFilePath(path);
        }
    }
    rows.sort();
    QCOMPARE(rows, found);
}

namespace {

// A PDF of two pages, "Primera hoja" then "Hola aguja", as Qt writes one.
void WritePdf(const QString& path) {
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    painter.drawText(QPointF(200, 400), QStringLiteral("Primera hoja"));
    writer.newPage();
    painter.drawText(QPointF(200, 400), QStringLiteral("Hola aguja"));
}

}  // namespace

void InsideWindowTests::pdfTextIsSearchedWithItsPages() {
    WindowFixture f;
    WritePdf(f.dir.filePath("libro.pdf"));
    Search(f, "aguja");
    QCOMPARE(f.form->Results()->MatchRowCount(), 1);
    QCOMPARE(f.Cell(0, 1), QFile::decodeName(f.dir.filePath("libro.pdf").toUtf8()));
    QVERIFY2(f.Cell(2, 1).contains("[aguja]"), qPrintable(f.Cell(2, 1)));
    const QString tip = f.form->Results()->CellToolTip(2, 1);
    QVERIFY2(tip.contains("Posición en el texto del documento"), qPrintable(tip));
    QVERIFY2(tip.contains("Lugar: página 2"), qPrintable(tip));
    // The text's offsets: "Primera hoja", a form feed, then page 2's text.
    QVERIFY(f.Cell(1, 1).toLongLong() > 13);

    // Inside an archive, the same text under the member's name, and the
    // preview shows it.
    QFile pdf(f.dir.filePath("libro.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const std::string bytes = pdf.readAll().toStdString();
    pdf.close();
    QVERIFY(pdf.remove());
    f.Write("libros.zip", Bytes(BuildArchive(Layout::ZipDeflated, {{"2024/libro.pdf", bytes}})));
    Search(f, "aguja");
    QCOMPARE(f.form->Results()->MatchRowCount(), 1);
    QCOMPARE(f.Cell(0, 1), QFile::decodeName(f.dir.filePath("libros.zip").toUtf8()) + kSeparator +
                               "2024/libro.pdf");
    QVERIFY(f.form->Results()->CellToolTip(2, 1).contains("Lugar: página 2"));
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    f.form->Vistaprevia1->trigger();
    ResultsGrid& grid = *f.form->StringGrid1;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect({2, 1}).center());
    QTRY_VERIFY2(f.form->PreviewPanel1->Content().text.contains("Hola aguja"),
                 qPrintable(f.form->PreviewPanel1->Content().text));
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

void InsideWindowTests::previewAndOpenReachTheMemberAndTheText() {
    WindowFixture f;
    f.Write("a.zip",
            Bytes(BuildArchive(Layout::ZipDeflated, {{"c/d.txt", "uno\ndos una aguja\ntres"}})));
    const std::string word =
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body><w:p><w:r><w:t>Querida aguja</w:t></w:r></w:p></w:body></w:document>";
    const QByteArray docx =
        f.Write("b.docx", Bytes(BuildArchive(Layout::ZipDeflated, {{"word/document.xml", word}})));
    Search(f, "aguja");
    QCOMPARE(f.form->Results()->MatchRowCount(), 2);
    ShowPreview(f);
    QVERIFY(!QTest::currentTestFailed());

    // The preview shows the member's lines, and the document's text.
    ResultsGrid& grid = *f.form->StringGrid1;
    const PreviewPanel& panel = *f.form->PreviewPanel1;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect({2, 1}).center());
    QTRY_VERIFY2(panel.Content().text.contains("dos una aguja"), qPrintable(panel.Content().text));
    QVERIFY(!panel.Content().highlights.isEmpty());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect({2, 3}).center());
    QTRY_VERIFY2(panel.Content().text.contains("Querida aguja"), qPrintable(panel.Content().text));

    // "Abre": the member from a read-only copy of its own name; the document
    // as itself. "Abre la carpeta" shows the archive.
    QByteArrayList opened;
    f.form->OpenWithAssociatedProgram = [&](const QByteArray& path, std::function<void()>) {
        opened << path;
    };
    QByteArrayList shown;
    f.form->Actions()->ShowInFileManager = [&](const QByteArray& file, std::function<void()>) {
        shown << file;
    };
    f.form->Actions()->OpenRowFile(1);
    f.form->Actions()->OpenRowFile(3);
    f.form->Actions()->ShowRowFolder(1);
    QCOMPARE(opened.size(), 2);
    QVERIFY2(opened[0].endsWith("/d.txt"), opened[0]);
    QVERIFY(!opened[0].startsWith(QFile::encodeName(f.dir.path())));
    QFile copy(QFile::decodeName(opened[0]));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("uno\ndos una aguja\ntres"));
    QCOMPARE(copy.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteOther), 0);
    QCOMPARE(opened[1], docx);
    QCOMPARE(shown, QByteArrayList{QFile::encodeName(f.dir.filePath("a.zip"))});
}

namespace {

// Holds each copy on its worker thread until the test lets it go, and says
// which copies have begun. A copy let go, or held past the deadline, goes on.
// Outlives every copier that may call it.
class CopyGate {
  public:
    CopyGate() {
        InsideCopies::Program().BeforeCopy = [this](const QList<QByteArray>& member) {
            Pass(member.last());
        };
    }
    ~CopyGate() { InsideCopies::Program().BeforeCopy = nullptr; }
    CopyGate(const CopyGate&) = delete;
    CopyGate& operator=(const CopyGate&) = delete;

    void Pass(const QByteArray& member) {
        std::unique_lock lock(mutex_);
        started_ << member;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(30),
                          [&] { return all_ || released_.contains(member); });
    }
    bool Started(const QByteArray& member) const {
        const std::lock_guard lock(mutex_);
        return started_.contains(member);
    }
    void Release(const QByteArray& member) {
        const std::lock_guard lock(mutex_);
        released_ << member;
        changed_.notify_all();
    }
    void ReleaseAll() {
        const std::lock_guard lock(mutex_);
        all_ = true;
        changed_.notify_all();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QByteArrayList started_;
    QByteArrayList released_;
    bool all_ = false;
};

}  // namespace

// A member's copy for the preview and for "Abre" is made on a worker thread:
// while it is held there, the window says it is preparing the text and
// answers clicks, and a newer row's copy replaces the older one.
void InsideWindowTests::copiesAreMadeOffTheWindowsThread() {
    // Declared first: the hook goes once the window, and the copies it
    // waits for, are gone.
    CopyGate gate;
    WindowFixture f;
    const auto release = qScopeGuard([&gate] { gate.ReleaseAll(); });
    f.Write("a.zip", Bytes(BuildArchive(Layout::ZipDeflated, {{"uno.txt", "uno aguja"},
                                                              {"dos.txt", "dos aguja"},
                                                              {"tres.txt", "tres aguja"}})));
    Search(f, "aguja");
    QCOMPARE(f.form->Results()->MatchRowCount(), 3);
    ShowPreview(f);
    QVERIFY(!QTest::currentTestFailed());
    ResultsGrid& grid = *f.form->StringGrid1;
    const PreviewPanel& panel = *f.form->PreviewPanel1;

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect({2, 1}).center());
    QTRY_VERIFY(gate.Started("uno.txt"));
    QCOMPARE(panel.HeaderText(), QStringLiteral("Preparando el texto..."));
    // The window answers the next click while the first copy is held.
    // (Each member's rows follow a row of their own.)
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect({2, 3}).center());
    QCOMPARE(grid.CurrentCell().row, 3);
    QTRY_VERIFY(gate.Started("dos.txt"));
    gate.Release("dos.txt");
    QTRY_VERIFY2(panel.Content().text.contains("dos aguja"), qPrintable(panel.Content().text));
    gate.Release("uno.txt");

    // "Abre": the copy first, then the opener.
    QByteArrayList opened;
    f.form->OpenWithAssociatedProgram = [&](const QByteArray& path, std::function<void()>) {
        opened << path;
    };
    f.form->Actions()->OpenRowFile(5);
    QTRY_VERIFY(gate.Started("tres.txt"));
    QVERIFY(opened.isEmpty());
    QVERIFY2(f.form->StatusText().startsWith("Preparando"), qPrintable(f.form->StatusText()));
    gate.Release("tres.txt");
    QTRY_COMPARE(opened.size(), 1);
    QVERIFY2(opened[0].endsWith("/tres.txt"), opened[0]);
    QVERIFY2(!panel.Content().text.contains("uno aguja"), qPrintable(panel.Content().text));
}

// The older request stops, copies nothing, and its answer never comes, even
// where it would arrive after the newer one's.
void InsideWindowTests::aNewerCopyStopsTheOlderOne() {
    CopyGate gate;
    QTemporaryDir dir;
    const QString zip = dir.filePath("b.zip");
    QFile file(zip);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Bytes(BuildArchive(Layout::ZipDeflated, {{"x.txt", "x"}, {"y.txt", "y"}})));
    file.close();
    const QByteArray path = QFile::encodeName(zip);

    InsideCopier copier;
    const auto release = qScopeGuard([&gate] { gate.ReleaseAll(); });
    QSignalSpy made(&copier, &InsideCopier::Made);
    copier.Request(path, {"x.txt"}, false);
    QTRY_VERIFY(gate.Started("x.txt"));
    const quint64 newer = copier.Request(path, {"y.txt"}, false);
    QTRY_VERIFY(gate.Started("y.txt"));
    gate.Release("y.txt");
    QTRY_COMPARE(made.size(), 1);
    gate.Release("x.txt");
    copier.WaitForWorkers();
    QCoreApplication::processEvents();  // an answer the older one queued
    QCOMPARE(made.size(), 1);
    QCOMPARE(made[0][0].toULongLong(), newer);
    QVERIFY(made[0][1].toByteArray().endsWith("/y.txt"));
    QVERIFY(InsideCopies::Program().MadeCopyOf(path, {"x.txt"}, false).isEmpty());
    QVERIFY(!copier.Busy());
}

QTEST_MAIN(InsideWindowTests)
#include "InsideWindowTests.moc"
