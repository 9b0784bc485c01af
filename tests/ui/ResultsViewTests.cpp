// Sorting and filtering the results through the window: the header's clicks
// and arrow, the filter box and its keys, the count of rows shown, and copy
// and export taking the rows as they show.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "WindowTestSupport.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/ResultsViewControls.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/ResultsOrder.h"

class ResultsViewTests final : public QObject {
    Q_OBJECT
  private slots:
    void headerClicksSortAndShowTheArrow();
    void filterBoxKeepsRowsAndCountsThem();
    void copyAndExportTakeTheRowsShown();
    void pathsSortAsTheFileListDoes();
};

namespace {

// a.txt holds "hola" at 1 and 8, b.txt at 7.
struct Searched : WindowFixture {
    QByteArray a;
    QByteArray b;

    Searched() {
        a = Write("a.txt", "hola y hola");
        b = Write("b.txt", "adios hola");
        ShowDirectory();
        TypeSearchText("hola");
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) {
            qFatal("the main window did not become active");
        }
    }

    QHeaderView& Header() const { return *form->StringGrid1->Header(); }
    ResultsOrder& Order() const { return *form->ResultsView()->Order(); }
    QLineEdit& FilterBox() const { return *form->ResultsView()->FilterBox(); }

    void ClickHeader(int col) const {
        const QPoint centre(Header().sectionViewportPosition(col) + Header().sectionSize(col) / 2,
                            Header().height() / 2);
        QTest::mouseClick(Header().viewport(), Qt::LeftButton, {}, centre);
    }
    bool Settled() const {
        return QTest::qWaitFor([&] { return !Order().IsBusy(); }, 5000);
    }
    // File name and position of each match row shown.
    QStringList Rows() const {
        QStringList rows;
        ResultsModel::Match match;
        for (qint64 row = 1; row < form->Results()->GridRowCount(); ++row) {
            if (form->Results()->ReadMatch(row, match)) {
                rows << QFileInfo(QString::fromUtf8(match.path)).fileName() + u':' +
                            QString::number(match.position);
            }
        }
        return rows;
    }
};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

void ResultsViewTests::headerClicksSortAndShowTheArrow() {
    Searched f;
    // Every row names its file once rows of different files may meet.
    f.ClickHeader(1);
    QVERIFY(f.Settled());
    QCOMPARE(f.Header().sortIndicatorSection(), 1);
    QCOMPARE(f.Header().sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(f.Rows(), (QStringList{"a.txt:1", "b.txt:7", "a.txt:8"}));
    QCOMPARE(f.Cell(3, 3), QStringLiteral("11"));

    f.ClickHeader(1);
    QVERIFY(f.Settled());
    QCOMPARE(f.Header().sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(f.Rows(), (QStringList{"a.txt:8", "b.txt:7", "a.txt:1"}));

    f.ClickHeader(1);
    QVERIFY(f.Settled());
    QCOMPARE(f.Header().sortIndicatorSection(), -1);
    QVERIFY(f.form->Results()->ShowsAllRows());
    QCOMPARE(f.Cell(0, 2), QString());  // the search's own layout again

    // A new search keeps the order asked for.
    f.ClickHeader(3);
    QVERIFY(f.Settled());
    QTest::mouseClick(f.form->Button1, Qt::LeftButton);
    QVERIFY(f.Settled());
    QCOMPARE(f.Header().sortIndicatorSection(), 3);
    // Rows found after the sort began join it a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(f.Rows(), (QStringList{"b.txt:7", "a.txt:1", "a.txt:8"}), 5000);
}

void ResultsViewTests::filterBoxKeepsRowsAndCountsThem() {
    Searched f;
    const QString summary = f.form->SummaryText();
    QTest::keyClick(f.form.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), &f.FilterBox());
    QTest::keyClicks(&f.FilterBox(), "ADIOS");
    QVERIFY(f.Settled());
    QCOMPARE(f.Rows(), (QStringList{"b.txt:7"}));
    QCOMPARE(f.form->SummaryText(), summary + QStringLiteral(" · 1 de 3 filas"));
    // A path keeps all its rows.
    f.FilterBox().setText(QStringLiteral("A.TXT"));
    QVERIFY(f.Settled());
    QCOMPARE(f.Rows(), (QStringList{"a.txt:1", "a.txt:8"}));
    QCOMPARE(f.form->SummaryText(), summary + QStringLiteral(" · 2 de 3 filas"));
    f.FilterBox().clear();
    QVERIFY(f.Settled());
    QCOMPARE(f.form->SummaryText(), summary);
    QCOMPARE(f.Rows(), (QStringList{"a.txt:1", "a.txt:8", "b.txt:7"}));

    // The label's key reaches the box too.
    f.form->Edit1->setFocus();
    QTest::keyClick(f.form.get(), Qt::Key_F, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), &f.FilterBox());
}

void ResultsViewTests::copyAndExportTakeTheRowsShown() {
    Searched f;
    f.ClickHeader(1);
    f.FilterBox().setText(QStringLiteral(" y "));  // a.txt's two quotes
    QVERIFY(f.Settled());
    f.ClickHeader(1);  // descending
    QVERIFY(f.Settled());
    QGuiApplication::clipboard()->clear();
    f.form->Actions()->Copiatodo1->trigger();
    const QString a = QString::fromUtf8(f.a);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             a + "\t8\thola y [hola]\t11\n" + a + "\t1\t[hola] y hola\t11\n");
    QCOMPARE(f.form->StatusText(),
             QStringLiteral("Copia de las filas mostradas, en el orden mostrado"));

    const QString path = f.dir.filePath("filas.csv");
    f.form->Actions()->ChooseExportFile = [&] { return path; };
    f.form->Exportaresultados1->trigger();
    QCOMPARE(ReadAll(path), "\xEF\xBB\xBFRuta,Posición,Línea,Columna,Cita,Tamaño\r\n" + f.a +
                                ",8,1,8,hola y [hola],11\r\n" + f.a +
                                ",1,1,1,[hola] y hola,11\r\n");
    QVERIFY(f.form->StatusText().endsWith(
        QStringLiteral(": las 2 filas mostradas, en el orden mostrado")));
}

// Names with numbers sort as numbers and case aside, folder by folder, as in
// the file list.
void ResultsViewTests::pathsSortAsTheFileListDoes() {
    QCOMPARE(PathLessByNames("/d/a2.txt", "/d/a10.txt"), true);
    QCOMPARE(PathLessByNames("/d/a10.txt", "/d/a2.txt"), false);
    QCOMPARE(PathLessByNames("/d/B.txt", "/d/c.txt"), true);
    QCOMPARE(PathLessByNames("/d/b/z.txt", "/d/c.txt"), true);
    QCOMPARE(PathLessByNames("/d/a.txt", "/d/a.txt"), false);
}

QTEST_MAIN(ResultsViewTests)
#include "ResultsViewTests.moc"
