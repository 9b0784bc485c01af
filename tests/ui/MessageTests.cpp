// What the window says when a command cannot go on or while it runs: the
// status line and the summary panel, read back from the real window.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "WindowTestSupport.h"
#include "tests/support/StuckReads.h"
#include "ui/common/DisplayText.h"
#include "ui/filesel/FileListBox.h"
#include "ui/forms/DesktopOpener.h"
#include "ui/forms/SearchOptionsMenu.h"
#include "ui/forms/TApplication.h"
#include "ui/results/ResultsModel.h"

// Drives the real window through its buttons and menu actions, then reads back the status line,
// the summary panel and the number of result rows. Each test builds its own WindowFixture, so no
// results or settings pass from one to the next. A click on a search button returns only when the
// search is over, so results are checked right after it; what shows during a search has to be
// sampled by a timer. A failed open is reported later, so that test polls for its message.
class MessageTests : public QObject {
    Q_OBJECT

  private slots:
    void commandsThatCannotRunSayWhatIsMissing();
    void refusedPatternForgetsTheLastTotals_data();
    void refusedPatternForgetsTheLastTotals();
    void summaryShowsProgressWhileSearching();
    void statusKeepsItsWholeTextInItsTooltip();
    void failedOpenSaysWhy();
};

void MessageTests::commandsThatCannotRunSayWhatIsMissing() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "hola");
    f.ShowDirectory();
    // The row count of a table without results is measured here rather than assumed to be zero.
    const qint64 emptyTable = w.Results()->GridRowCount();

    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(w.StatusText(), QString("Escriba el texto que busca"));
    QCOMPARE(w.SummaryText(), QString());
    QCOMPARE(w.Results()->GridRowCount(), emptyTable);

    // With a text typed, Button2 gets past the missing-text check and stops at the next one: no
    // file of the list has been selected.
    f.TypeSearchText("hola");
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QCOMPARE(w.StatusText(), QString("Elija un archivo de la lista"));
    QCOMPARE(w.SummaryText(), QString());
    QCOMPARE(w.Results()->GridRowCount(), emptyTable);
}

void MessageTests::refusedPatternForgetsTheLastTotals_data() {
    QTest::addColumn<bool>("clears");
    QTest::newRow("Limpia checked") << true;
    QTest::newRow("Limpia not checked") << false;
}

void MessageTests::refusedPatternForgetsTheLastTotals() {
    QFETCH(bool, clears);
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "hola");
    f.ShowDirectory();
    const qint64 emptyTable = w.Results()->GridRowCount();
    f.TypeSearchText("hola");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    const qint64 found = w.Results()->GridRowCount();
    QVERIFY(found > emptyTable);
    QVERIFY(w.SummaryText().startsWith("1 coincidencia en 1 archivo"));

    // Set only after the first search, so both data rows start from the same results. "(hola" is
    // refused for its unclosed group only as a regular expression, hence the kind is switched
    // before the click.
    w.CheckBox1->setChecked(clears);
    w.Expresinregular1->trigger();
    f.TypeSearchText("(hola");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(!w.StatusText().isEmpty());
    // When cleared, the table is back at its empty count and the panel is blank. Otherwise the old
    // rows stay, and the panel must say that they belong to the earlier search.
    QCOMPARE(w.Results()->GridRowCount(), clears ? emptyTable : found);
    QCOMPARE(w.SummaryText(), clears ? QString() : QString("Resultados de la búsqueda anterior"));
}

// The second search's read of its last file waits until the panel has been
// seen during the search; the previous search's totals are never shown then.
void MessageTests::summaryShowsProgressWhileSearching() {
    WindowFixture f;
    TForm1& w = *f.form;
    // With a single thread, a.txt can be counted while the read of b.txt is held back, which gives
    // the intermediate total checked below.
    w.SearchThreads = 1;
    f.Write("a.txt", "hola");
    const QByteArray stuck = f.Write("b.txt", "hola hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    const QString lastTotals = w.SummaryText();
    QVERIFY(lastTotals.startsWith("3 coincidencias en 2 archivos"));

    // Done after the first search, which has to read b.txt freely to reach its totals: one match
    // in a.txt plus two in b.txt.
    QVERIFY(stuckreads::MakeStuck(stuck.toStdString()));
    QStringList seen;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, [&] {
        // Both searches end with the same totals, so a sample taken while idle would look like
        // stale text and fail the checks below.
        if (!w.Searching()) {
            return;
        }
        if (seen.isEmpty() || seen.back() != w.SummaryText()) {
            seen << w.SummaryText();
        }
        // The read is let go only once it is really waiting and the panel has counted a.txt;
        // releasing earlier could let the search end before that text was seen.
        if (stuckreads::Waiting > 0 && w.SummaryText().contains("1 archivo")) {
            stuckreads::Release();
        }
    });
    // A zero interval fires whenever events are dispatched, which the search does inside the click
    // below.
    sampler.start(0);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    sampler.stop();
    stuckreads::Release();
    QVERIFY(!seen.isEmpty());
    QVERIFY2(!seen.contains(lastTotals), qPrintable(seen.join(" | ")));
    QVERIFY2(seen.contains("Buscando: 1 coincidencia en 1 archivo"), qPrintable(seen.join(" | ")));
    for (const QString& text : seen) {
        QVERIFY2(text.startsWith("Buscando: "), qPrintable(text));
    }
    QVERIFY(w.SummaryText().startsWith("3 coincidencias en 2 archivos"));
}

void MessageTests::statusKeepsItsWholeTextInItsTooltip() {
    WindowFixture f;
    const QString message = "No se pudo abrir /" + QString(3000, 'a') + ": no existe";
    f.form->SetStatus(message);
    const auto* panel = f.form->statusBar()->findChild<QLabel*>("StatusPanel");
    QVERIFY(panel != nullptr);
    QCOMPARE(panel->toolTip(), message);
}

// On POSIX the desktop's opener is run with a launcher that, as xdg-open
// does, ends with status 3 when nothing can open the file; on Windows the
// shell itself is asked, and no program opens a ".xyz" file.
void MessageTests::failedOpenSaysWhy() {
    WindowFixture f;
    TForm1& w = *f.form;
#ifdef _WIN32
    const QString launcher;
#else
    const QString launcher = QFile::decodeName(f.Write("launcher", "#!/bin/sh\nexit 3\n"));
    // The script must be executable to be launched, and readable for the shell that interprets it.
    QFile::setPermissions(launcher, QFile::ReadOwner | QFile::ExeOwner);
#endif
    auto* opener = new DesktopOpener(launcher, &w, QString());
    // Both hooks share one opener, so the reason read after a failure is that of this same
    // attempt. They must be in place before OpenFile is called.
    w.OpenWithAssociatedProgram = [opener](const QByteArray& path, std::function<void()> failed) {
        opener->Open(path, std::move(failed));
    };
    w.WhyOpenFailed = [opener] { return opener->LastFailure(); };
    const QByteArray file = f.Write("a.xyz", "hola");
    w.OpenFile(file);
    QTRY_COMPARE(w.StatusText(), "No se pudo abrir " + PathDisplayText(file) +
                                     ": no hay ningún programa para este tipo de archivo");
}

// The application object comes before the tests because widgets need one, and being declared first
// it is destroyed last.
int main(int argc, char** argv) {
    TApplication application(argc, argv);
    MessageTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "MessageTests.moc"
