// Searching from the window: the buttons, the rows they write, the status
// line, stopping, and the window's small commands, through the real widgets.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

#include "WindowTestSupport.h"
#include "engine/Engine.h"
#include "engine/FileStamp.h"
#include "search/SearchFile.h"
#include "tests/support/Mouse.h"
#include "tests/support/StuckReads.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/forms/SearchSummary.h"
#include "ui/forms/TApplication.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

namespace {

// The window with a search that fails once, right after its first file's row
// and first match are written.
class FailingSearchWindow final : public TForm1 {
  public:
    bool closeWhileSearching = false;  // "Cierra" is chosen before the search fails

    // The base class counts and writes first, so the file's row is in the table when the exception
    // leaves this method. failed_ is set before the menu action and the throw, so the window fails
    // once in its life and a second search on it runs through.
    void CountFileFound() override {
        TForm1::CountFileFound();
        if (failed_) {
            return;
        }
        failed_ = true;
        if (closeWhileSearching) {
            Cierra1->trigger();
        }
        throw std::runtime_error("size query failed");
    }

  private:
    bool failed_ = false;
};

// Reads the four columns of one grid row as shown. Row 0 holds the column titles, so the first
// match is at row 1.
QStringList Row(const WindowFixture& f, qint64 row) {
    QStringList cells;
    for (int col = 0; col < 4; ++col) {
        cells << f.Cell(col, row);
    }
    return cells;
}

// Runs an action at every dispatch of window events while it lives. A posted
// call runs once in each dispatch, so it posts itself again for the next one.
class EveryDispatch {
  public:
    // The first call is posted here and runs at the next dispatch, not inside the constructor. An
    // action that captures by reference needs its variables to outlive this object, which is why
    // the tests give the watch an inner block.
    EveryDispatch(QObject* context, std::function<void()> action)
        : context_(context), action_(std::move(action)) {
        Post();
    }
    // One call is still queued at this point. Clearing the flag first makes that call do nothing
    // and not post itself again, and the dispatch that follows takes it out of the queue.
    ~EveryDispatch() {
        *alive_ = false;
        QCoreApplication::processEvents();
    }
    // A copy would share alive_ with its source, so destroying either one would silence both, and
    // the queued call would still point at the source alone.
    EveryDispatch(const EveryDispatch&) = delete;
    EveryDispatch& operator=(const EveryDispatch&) = delete;

  private:
    void Post() {
        QMetaObject::invokeMethod(
            context_,
            [this, alive = alive_] {
                // The queued call holds its own reference to the flag, so it can test it even when
                // this object is gone. The action and Post() use this object and must stay behind
                // the test.
                if (*alive) {
                    action_();
                    // Posting only after the action has returned leaves no call queued while it
                    // runs, so an action that dispatches events itself, such as one showing a
                    // dialog, is not entered a second time.
                    Post();
                }
            },
            Qt::QueuedConnection);
    }
    QObject* context_;
    std::function<void()> action_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

QString P(const QByteArray& path) {
    return QString::fromUtf8(path);
}

// The search runs inside this click, dispatching events as it goes, and has ended when the call
// returns. The tests rely on that when they read the table and the status line straight
// afterwards, and when they put an EveryDispatch around the call to act in mid-search.
void ClickSearchAll(const WindowFixture& f) {
    QTest::mouseClick(f.form->Button1, Qt::LeftButton);
}

// Opens of files through the engine's file layer on the window's thread.
std::atomic<std::thread::id> WindowThread{};
// Atomic, like the thread id, because the hook runs on whichever thread opens a file, and that
// includes the search's workers.
std::atomic<int> OpensOnWindowThread{0};

void CountOpenOnWindowThread() {
    if (std::this_thread::get_id() == WindowThread.load()) {
        ++OpensOnWindowThread;
    }
}

// Reads the stamp afresh from the disk for comparison with the one a match row kept. A file that
// does not open gives a default stamp, so the caller checks first that the row's stamp is known.
engine::FileStamp StampOf(const QByteArray& path) {
    engine::ScanHandle file;
    return file.Open(path.toStdString()) ? engine::StampOf(file) : engine::FileStamp{};
}

}  // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// the table of rows for the test of the same name, which then runs once for each row.
class SearchCommandTests : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this after every test function and data row, failed ones included, so a test
    // may set the interval to zero without slowing or speeding the ones after it.
    void cleanup() { search::DispatchInterval = std::chrono::milliseconds(15); }
    void searchOfTwoFilesFillsTheTableBlockByBlock();
    void searchOpensNoFileOnTheWindowsThread();
    void emptyCellsCannotBecomeCurrent();
    void limpiaDecidesWhetherSearchesAccumulate();
    void searchFindingNothingLeavesEmptyStatus();
    void stopDuringTheThirdOfFiveFiles_data();
    void stopDuringTheThirdOfFiveFiles();
    void closingDuringASearchStopsIt_data();
    void closingDuringASearchStopsIt();
    void summaryTellsHowTheSearchEnded();
    void unreadPlacesAreCountedAndListed();
    void stopEndsASearchWhoseReadNeverReturns();
    void optionsAreLockedDuringASearch();
    void revisaEsteSearchesTheSelectedFileOnly();
    void counterAndRadiusLabelsFollowTheUser();
    void doubleClickOpensTheFileWithItsProgram_data();
    void doubleClickOpensTheFileWithItsProgram();
    void f5RereadsTheListsKeepingTheSelectedFile();
    void longSearchTextReachesTheSearchWhole();
    void failingSearchReturnsTheWindowToIdle();
    void failingSearchSettlesACloseAskedMeanwhile_data();
    void failingSearchSettlesACloseAskedMeanwhile();
};

void SearchCommandTests::searchOfTwoFilesFillsTheTableBlockByBlock() {
    WindowFixture f;
    const QByteArray a = f.Write("a.txt", "hola y hola");
    const QByteArray b = f.Write("b.txt", "adios hola");
    f.Write("c.txt", "nada");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    ClickSearchAll(f);

    // Each match has a row, a file's path and size stand on its first row only, and an empty row
    // closes each file's block. In "hola y hola" the matches start at 1 and 8, counted from one,
    // and the file has 11 bytes. In "adios hola" the match starts at 7 of 10 bytes. c.txt has no
    // match and so no block, which gives 1 + 2 + 1 + 1 + 1 = 6 rows.
    const QStringList expected[] = {
        {"Ruta", "Posiciones", "Citas", "Tamaño"},
        {P(a), "1", "[hola] y hola", "11"},
        {"", "8", "hola y [hola]", ""},
        {"", "", "", ""},
        {P(b), "7", "adios [hola]", "10"},
        {"", "", "", ""},
    };
    QCOMPARE(f.form->Results()->GridRowCount(), qint64(std::size(expected)));
    for (qint64 row = 0; row < qint64(std::size(expected)); ++row) {
        QCOMPARE(Row(f, row), expected[row]);
    }
    QCOMPARE(f.form->StatusText(), QString("Archivos encontrados: 2"));
    // The idle state: searching is possible again and there is nothing to stop.
    QVERIFY(f.form->Button1->isEnabled());
    QVERIFY(!f.form->Button3->isEnabled());
}

// The size and time each file's rows keep, which tell the preview whether the
// file changed since, come from the worker that scanned it: the window's
// thread opens no file during a search.
void SearchCommandTests::searchOpensNoFileOnTheWindowsThread() {
    WindowFixture f;
    const QByteArray a = f.Write("a.txt", "hola");
    f.Write("b.txt", "nada");
    const QByteArray c = f.Write("c.txt", QByteArray(1 << 20, '.') + "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    WindowThread = std::this_thread::get_id();
    OpensOnWindowThread = 0;
    // The thread id and the zeroed count are in place before the hook goes in, so no open is
    // judged against old values. The hook is global and comes out right after the search, before
    // StampOf below opens the same files on this thread.
    engine::OpenGateForTests = &CountOpenOnWindowThread;
    ClickSearchAll(f);
    engine::OpenGateForTests = nullptr;

    QCOMPARE(f.form->StatusText(), QString("Archivos encontrados: 2"));
    QCOMPARE(OpensOnWindowThread.load(), 0);
    ResultsModel::Match match;
    // Row 0 is the titles, row 1 is a.txt's match, row 2 the empty row after it, and row 3 is
    // c.txt's match, since b.txt has none.
    for (const auto& [row, path] : {std::pair{qint64(1), a}, std::pair{qint64(3), c}}) {
        QVERIFY(f.form->Results()->ReadMatch(row, match));
        QCOMPARE(match.path, path);
        QVERIFY(match.stamp.Known());
        QVERIFY(match.stamp == StampOf(path));
    }
}

void SearchCommandTests::emptyCellsCannotBecomeCurrent() {
    WindowFixture f;
    f.Write("a.txt", "hola y hola");
    f.Write("b.txt", "adios hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    ClickSearchAll(f);
    ResultsGrid& grid = *f.form->StringGrid1;
    // Takes rows without the title row, so row 0 here is grid row 1. The lambda after it takes the
    // same 1 away again. In these numbers a.txt's matches are rows 0 and 1, the separator is row 2
    // and b.txt's match is row 3.
    const auto click = [&](int modelRow, int col) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.CellRect({col, modelRow + 1}).center());
    };
    const auto current = [&] {
        return std::pair(int(grid.CurrentCell().row) - 1, grid.CurrentCell().col);
    };

    click(0, 1);  // the first position
    QCOMPARE(current(), std::pair(0, 1));
    // The separator has no text in any column, so the click leaves the current cell where it was.
    click(2, 1);  // the separator row
    QCOMPARE(current(), std::pair(0, 1));
    QTest::keyClick(&grid, Qt::Key_Down);  // the second position
    QCOMPARE(current(), std::pair(1, 1));
    QTest::keyClick(&grid, Qt::Key_Left);  // no path on a file's later rows
    QCOMPARE(current(), std::pair(1, 1));
    QTest::keyClick(&grid, Qt::Key_Right);
    QCOMPARE(current(), std::pair(1, 2));
    // Row 2 is passed over because its cell is empty, so one key press goes from row 1 to row 3 in
    // the same column.
    QTest::keyClick(&grid, Qt::Key_Down);  // over the separator onto the next file's quote
    QCOMPARE(current(), std::pair(3, 2));
}

void SearchCommandTests::limpiaDecidesWhetherSearchesAccumulate() {
    WindowFixture f;
    const QByteArray a = f.Write("a.txt", "xx hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    ClickSearchAll(f);
    // The titles, one match and its closing empty row.
    QCOMPARE(f.form->Results()->GridRowCount(), 3);

    // The box starts out checked, which means each search clears the table. This click turns that
    // off, and the next search adds its block below the old one: 3 rows + 2 = 5.
    QTest::mouseClick(f.form->CheckBox1, Qt::LeftButton);
    QVERIFY(!f.form->CheckBox1->isChecked());
    ClickSearchAll(f);
    QCOMPARE(f.form->Results()->GridRowCount(), 5);
    QCOMPARE(Row(f, 2), QStringList({"", "", "", ""}));
    QCOMPARE(Row(f, 3), QStringList({P(a), "4", "xx [hola]", "7"}));
    // The count goes with the table: one file from each of the two searches, even though both are
    // a.txt.
    QCOMPARE(f.form->StatusText(), QString("Archivos encontrados: 2"));

    // Nothing found now, yet the running count since the last reset stays.
    f.TypeSearchText("zzz");
    ClickSearchAll(f);
    QCOMPARE(f.form->Results()->GridRowCount(), 5);
    QCOMPARE(f.form->StatusText(), QString("Archivos encontrados: 2"));

    // With the box checked again, the search for "zzz" clears both table and count. An empty table
    // still has 2 rows, the titles and one empty row, and a count of zero shows as an empty
    // status.
    QTest::mouseClick(f.form->CheckBox1, Qt::LeftButton);
    ClickSearchAll(f);
    QCOMPARE(f.form->Results()->GridRowCount(), 2);
    QCOMPARE(f.form->StatusText(), QString());
}

void SearchCommandTests::searchFindingNothingLeavesEmptyStatus() {
    WindowFixture f;
    f.Write("a.txt", "hola");
    // Shows the folder once for both cases below; they differ in the text alone.
    f.ShowDirectory();
    // An empty text does not search: it asks for one.
    for (const auto& [text, status] :
         {std::pair{QString("adios"), QString()},
          std::pair{QString(), QString("Escriba el texto que busca")}}) {
        f.TypeSearchText(text);
        ClickSearchAll(f);
        QCOMPARE(f.form->Results()->GridRowCount(), 2);
        QCOMPARE(f.form->StatusText(), status);
        QCOMPARE(f.form->FilesFound(), 0);
    }
}

void SearchCommandTests::stopDuringTheThirdOfFiveFiles_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Detiene") << false;
    QTest::newRow("Escape") << true;
}

void SearchCommandTests::stopDuringTheThirdOfFiveFiles() {
    QFETCH(bool, byEscape);
    WindowFixture f;
    // A gap of a whole block between the matches puts each "hola" of the third file in a different
    // block, so there are points between them where the search can notice the stop.
    const QByteArray gap(engine::BlockSize, '.');
    f.Write("1.txt", "hola");
    f.Write("2.txt", "hola");
    f.Write("3.txt", "hola" + gap + "hola" + gap + "hola" + gap + "hola");
    f.Write("4.txt", "hola");
    f.Write("5.txt", "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    // With no minimum time between dispatches, the watch gets its turn even while files of four
    // bytes go by. At the usual interval the status it waits for could pass unseen.
    search::DispatchInterval = std::chrono::steady_clock::duration::zero();

    // Presses "Detiene" once the third file has shown its first match.
    QStringList seen;
    {
        const EveryDispatch watch(f.form.get(), [&] {
            const QString status = f.form->StatusText();
            // Only changes are kept, so the list holds the sequence of texts shown. It is used
            // below to prove that the fourth and fifth files were never announced.
            if (seen.isEmpty() || seen.back() != status) {
                seen << status;
            }
            // "Detiene" is disabled while the window is idle, so testing it keeps the press within
            // a running search.
            if (status.contains("3.txt  Apariciones: 1") && f.form->Button3->isEnabled()) {
                if (byEscape) {
                    // The key goes to the widget that has the focus, as it would from the
                    // keyboard, so this row also covers the way from there to the stop.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                } else {
                    QTest::mouseClick(f.form->Button3, Qt::LeftButton);
                }
            }
        });
        ClickSearchAll(f);
    }

    const ResultsModel& model = *f.form->Results();
    // Files 1 and 2 take two rows each, a match and an empty row, which puts the third file's
    // first match at row 5. Its four matches would fill rows 5 to 8 and its empty row would be 9,
    // making 10 rows in all. Fewer than 10 therefore means it was cut short.
    QVERIFY(model.CellText(0, 1).endsWith("1.txt"));
    QVERIFY(model.CellText(0, 3).endsWith("2.txt"));
    QVERIFY(model.CellText(0, 5).endsWith("3.txt"));
    QCOMPARE(model.CellText(1, 5), QString("1"));
    QVERIFY(model.GridRowCount() < 10);  // the third file's later matches were not reached
    for (const QString& status : seen) {
        QVERIFY2(!status.contains("4.txt") && !status.contains("5.txt"), qPrintable(status));
    }
    // A stopped search still counts the file it was in, because that file already had a match in
    // the table.
    QCOMPARE(f.form->StatusText(), QString("Archivos encontrados: 3"));
    QCOMPARE(f.form->SummaryText(), QString("Detenida: 3 coincidencias en 3 archivos"));
    QVERIFY(f.form->Button1->isEnabled());
}

// Closing, by the close box or "Cierra", stops the search; the window goes as
// soon as the search has returned.
void SearchCommandTests::closingDuringASearchStopsIt_data() {
    QTest::addColumn<bool>("byCierra");
    QTest::newRow("Cierra") << true;
    QTest::newRow("close box") << false;
}

void SearchCommandTests::closingDuringASearchStopsIt() {
    QFETCH(bool, byCierra);
    WindowFixture f;
    const QByteArray gap(engine::BlockSize, '.');
    f.Write("1.txt", "hola" + gap + "hola" + gap + "hola");
    f.Write("2.txt", "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    search::DispatchInterval = std::chrono::steady_clock::duration::zero();

    bool closeChosen = false;
    bool visibleAfterClose = false;
    {
        const EveryDispatch watch(f.form.get(), [&] {
            // Waits for the first match so that the close arrives in mid-file, with two more
            // matches and another file to go. closeChosen keeps later dispatches from asking
            // again.
            if (!closeChosen && f.form->Searching() && f.form->Results()->MatchRowCount() > 0) {
                closeChosen = true;
                if (byCierra) {
                    f.form->Cierra1->trigger();
                } else {
                    f.form->close();
                }
                // Read at once after the request, while the search is still on the stack below
                // this call. A window that closed directly would already be hidden here.
                visibleAfterClose = f.form->isVisible();
            }
        });
        ClickSearchAll(f);
    }
    QVERIFY(closeChosen);
    QVERIFY(visibleAfterClose);                       // the search returned first...
    QCOMPARE(f.form->Results()->MatchRowCount(), 1);  // ...at once, at its next test...
    // With one match from 1.txt, row 3 is where 2.txt would begin: titles, match, empty row, next
    // file.
    QVERIFY(!f.form->Results()->CellText(0, 3).endsWith("2.txt"));
    QVERIFY(!f.form->isVisible());  // and then the window closed
    QCOMPARE(f.form->SummaryText(), QString("Detenida: 1 coincidencia en 1 archivo"));
}

// The summary panel tells how the last search ended; the first panel keeps
// its own texts.
// A listed file that vanished before the search and one on a virtual file
// system are counted in the summary and listed, in the files' order, with
// their reasons, from the menu or a click on the summary. Windows has no
// /proc: there the vanished file alone is unread.
void SearchCommandTests::unreadPlacesAreCountedAndListed() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "hola");
    const QByteArray gone = f.Write("b.txt", "hola");
    QStringList expected{P(gone) + " | no se pudo abrir: ya no existe"};
#ifndef _WIN32
    const QByteArray proc = QFile::encodeName(f.dir.filePath("v"));
    // Makes a link named "v" in the test's folder that leads to /proc/version. The reason is
    // expected under the link's own path, not under the one it leads to.
    QVERIFY(QFile::link("/proc/version", f.dir.filePath("v")));
    expected << P(proc) + " | sistema de archivos virtual: no se lee";
#endif
    f.ShowDirectory();
    QVERIFY(!w.Lugaresnoledos1->isEnabled());
    // The file goes after the folder was shown, so the list still names it and the search tries to
    // open it. Removed any earlier, it would not be listed and nothing would be unread.
    QVERIFY(QFile::remove(QFile::decodeName(gone)));
    f.TypeSearchText("hola");
    ClickSearchAll(f);
    QVERIFY2(w.SummaryText().startsWith("1 coincidencia en 1 archivo · ") &&
                 w.SummaryText().endsWith(" · " + QString::number(expected.size()) + " sin leer"),
             qPrintable(w.SummaryText()));
    QVERIFY(w.Lugaresnoledos1->isEnabled());

    QStringList listed;
    // Collects each row as "path | reason" and then closes the box. The box is modal, so the
    // action that opened it returns only after that, and the lists can be compared on the next
    // line.
    const auto readList = [&](QWidget* box) {
        auto* table = box->findChild<QTableView*>("LugaresTabla");
        QVERIFY(table != nullptr);
        const QAbstractItemModel& model = *table->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            listed << model.index(row, 0).data().toString() + " | " +
                          model.index(row, 1).data().toString();
        }
        box->close();
    };
    // Set up before the action is triggered, since the trigger does not return until someone has
    // answered the box.
    AnswerNextModal(readList);
    w.Lugaresnoledos1->trigger();
    QCOMPARE(listed, expected);

    // readList appends, so the rows from the menu have to go before the click on the summary adds
    // the same ones.
    listed.clear();
    AnswerNextModal(readList);
    QTest::mouseClick(w.findChild<QWidget*>("SummaryPanel"), Qt::LeftButton);
    QCOMPARE(listed, expected);

    // The next search starts the count again.
    f.TypeSearchText("nada");
#ifndef _WIN32
    QVERIFY(QFile::remove(f.dir.filePath("v")));
#endif
    // Reads the folder again so that neither the vanished file nor the link is in the list for the
    // next search.
    f.ShowDirectory();
    ClickSearchAll(f);
    QVERIFY2(!w.SummaryText().contains("sin leer"), qPrintable(w.SummaryText()));
    QVERIFY(!w.Lugaresnoledos1->isEnabled());
}

void SearchCommandTests::summaryTellsHowTheSearchEnded() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "hola y hola");
    f.Write("b.txt", "adios hola");
    f.ShowDirectory();
    // Accepts one or two decimals after a comma, as in "0,01 s" and "10,0 s", and only at the end
    // of the text. The real time varies, so its form alone is tested here and the exact figures in
    // the table below.
    const QRegularExpression time(" · \\d+,\\d\\d? s$");
    QCOMPARE(w.SummaryText(), QString());

    f.TypeSearchText("hola");
    ClickSearchAll(f);
    QCOMPARE(w.StatusText(), QString("Archivos encontrados: 2"));
    QVERIFY2(w.SummaryText().startsWith("3 coincidencias en 2 archivos · "),
             qPrintable(w.SummaryText()));
    QVERIFY2(time.match(w.SummaryText()).hasMatch(), qPrintable(w.SummaryText()));

    f.TypeSearchText("adios");
    ClickSearchAll(f);
    QVERIFY2(w.SummaryText().startsWith("1 coincidencia en 1 archivo · "),
             qPrintable(w.SummaryText()));

    f.TypeSearchText("nada");
    ClickSearchAll(f);
    QCOMPARE(w.StatusText(), QString());
    QVERIFY2(w.SummaryText().startsWith("Sin coincidencias · "), qPrintable(w.SummaryText()));
    QVERIFY2(time.match(w.SummaryText()).hasMatch(), qPrintable(w.SummaryText()));

    // The fields are matches, files, milliseconds and whether the search was stopped. Under ten
    // seconds there are two decimals: 8 ms gives 0,01 and 9994 ms gives 9,99. 9996 ms would round
    // to 10,00, so it already takes the one-decimal form, 10,0. Matches and files each choose
    // singular or plural on their own, large numbers have no grouping, and a stopped search shows
    // no time and says 0 instead of "Sin coincidencias".
    const std::pair<SearchOutcome, QString> texts[] = {
        {{1234567, 1002, 8, false}, "1234567 coincidencias en 1002 archivos · 0,01 s"},
        {{1, 1, 9994, false}, "1 coincidencia en 1 archivo · 9,99 s"},
        {{2, 1, 9996, false}, "2 coincidencias en 1 archivo · 10,0 s"},
        {{0, 0, 125049, false}, "Sin coincidencias · 125,0 s"},
        {{0, 0, 70, true}, "Detenida: 0 coincidencias en 0 archivos"},
        {{1, 1, 70, true}, "Detenida: 1 coincidencia en 1 archivo"},
    };
    for (const auto& [outcome, text] : texts) {
        QCOMPARE(SearchSummaryText(outcome), text);
    }
}

// A file whose read never returns, as on a network or FUSE file system that
// stopped answering: "Detiene" makes the window idle at once, with the rows
// found before it, and another search runs while that read still waits.
void SearchCommandTests::stopEndsASearchWhoseReadNeverReturns() {
    WindowFixture f;
    const QByteArray one = f.Write("1.txt", "hola");
    // Marked before the search starts, so the first read of 2.txt already hangs.
    QVERIFY(stuckreads::MakeStuck(f.Write("2.txt", "hola").toStdString()));
    const QByteArray three = f.Write("3.txt", "hola hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    search::DispatchInterval = std::chrono::steady_clock::duration::zero();

    bool stopped = false;
    {
        const EveryDispatch watch(f.form.get(), [&] {
            // Both conditions are needed because the stuck read and the first file's row may come
            // in either order. Three rows are the titles, 1.txt's match and its empty row;
            // stopping before they show would make the row checks below depend on timing.
            if (!stopped && stuckreads::Waiting == 1 && f.form->Results()->GridRowCount() == 3 &&
                f.form->Button3->isEnabled()) {
                stopped = true;
                QTest::mouseClick(f.form->Button3, Qt::LeftButton);
            }
        });
        ClickSearchAll(f);
    }
    QVERIFY(stopped);
    QVERIFY(f.form->Button1->isEnabled());
    QCOMPARE(stuckreads::Waiting.load(), 1);  // idle, and the read still waits
    QCOMPARE(f.form->Results()->GridRowCount(), 3);
    QCOMPARE(Row(f, 1), QStringList({P(one), "1", "[hola]", "4"}));
    QCOMPARE(f.form->StatusText(), QString("Archivos encontrados: 1"));

    // Index 2 is 3.txt. The table was cleared for this search, so its match stands at row 1, and
    // the read of 2.txt is still waiting when the search has ended.
    f.form->FileListBox1->SelectItem(2);
    QTest::mouseClick(f.form->Button2, Qt::LeftButton);
    QCOMPARE(Row(f, 1), QStringList({P(three), "1", "[hola] hola", "9"}));
    QCOMPARE(stuckreads::Waiting.load(), 1);
    // Lets the waiting read go, last of all, since the checks above need it to be stuck.
    stuckreads::Release();
}

void SearchCommandTests::optionsAreLockedDuringASearch() {
    WindowFixture f;
    const QByteArray gap(engine::BlockSize, '.');
    f.Write("1.txt", "hola" + gap + "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    search::DispatchInterval = std::chrono::steady_clock::duration::zero();
    TForm1& w = *f.form;
    const QList<QAction*> options{w.Incluyesubcarpetas1, w.Ignoramaysculas1,
                                  w.Todaslascodificaciones1};
    // Switches one option on before the search. The loop at the end can then tell that every
    // option came back with its own state, not merely enabled.
    w.Ignoramaysculas1->trigger();

    int dispatches = 0;
    {
        const EveryDispatch watch(&w, [&] {
            // The watch also runs at dispatches outside the search, when the options are rightly
            // enabled, so those are left out.
            if (w.Searching()) {
                ++dispatches;
                for (const QAction* option : options) {
                    QVERIFY(!option->isEnabled());
                }
            }
        });
        ClickSearchAll(f);
    }
    // Without this the test would pass even if the watch had never run during the search.
    QVERIFY(dispatches > 0);
    for (const QAction* option : options) {
        QVERIFY(option->isEnabled());
        QCOMPARE(option->isChecked(), option == w.Ignoramaysculas1);
    }
}

void SearchCommandTests::revisaEsteSearchesTheSelectedFileOnly() {
    WindowFixture f;
    f.Write("a.txt", "hola");
    const QByteArray b = f.Write("b.txt", "hola hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");

    QTest::mouseClick(f.form->Button2, Qt::LeftButton);  // nothing selected
    QCOMPARE(f.form->Results()->GridRowCount(), 2);
    QCOMPARE(f.form->StatusText(), QString("Elija un archivo de la lista"));

    // Index 1 is b.txt. a.txt holds the text too, so 4 rows, the titles, two matches and an empty
    // row, prove that only the selected file was searched.
    f.form->FileListBox1->SelectItem(1);
    QCOMPARE(f.form->FileListBox1->FileName(), b);
    QTest::mouseClick(f.form->Button2, Qt::LeftButton);
    QCOMPARE(f.form->Results()->GridRowCount(), 4);
    QCOMPARE(Row(f, 1), QStringList({P(b), "1", "[hola] hola", "9"}));
    QCOMPARE(Row(f, 2), QStringList({"", "6", "hola [hola]", ""}));
    QCOMPARE(f.form->StatusText(), QString("Archivos encontrados: 1"));
}

void SearchCommandTests::counterAndRadiusLabelsFollowTheUser() {
    WindowFixture f;
    TForm1& w = *f.form;
    QTest::keyClicks(w.Edit1, "abc");
    QCOMPARE(w.Label2->text(), QString("Caracteres: 3"));
    // Sent as a key event with its own text. "abcñ" is five bytes in UTF-8 but four characters,
    // which tells the two ways of counting apart.
    QTest::sendKeyEvent(QTest::Click, w.Edit1, Qt::Key_Ntilde, QString("ñ"), Qt::NoModifier);
    QCOMPARE(w.Edit1->text(), QString("abcñ"));  // characters, not the bytes of UTF-8
    QCOMPARE(w.Label2->text(), QString("Caracteres: 4"));
    // A letter and its combining accent, an emoji of two code units: one each.
    w.Edit1->setText(QString::fromUtf8("ae\xcc\x81\xf0\x9f\x98\x80"));
    // The text is five UTF-16 units, a, e, the accent and two for the emoji, yet the user sees
    // three characters.
    QCOMPARE(w.Label2->text(), QString("Caracteres: 3"));
    w.Edit1->selectAll();
    QTest::keyClick(w.Edit1, Qt::Key_Delete);
    // An empty box shows no count at all, not a zero.
    QCOMPARE(w.Label2->text(), QString());

    w.TrackBar1->setValue(30);  // set by the program: the label keeps its text
    QCOMPARE(w.Label3->text(), QString("Radio de &citas: 10"));
    // Keys move the slider as a user does, so the label follows: End goes to the maximum of 50,
    // Left takes one away, and PageUp from 49 stops at 50 instead of going past it.
    QTest::keyClick(w.TrackBar1, Qt::Key_End);
    QCOMPARE(w.Label3->text(), QString("Radio de &citas: 50"));
    QTest::keyClick(w.TrackBar1, Qt::Key_Left);
    QCOMPARE(w.Label3->text(), QString("Radio de &citas: 49"));
    QTest::keyClick(w.TrackBar1, Qt::Key_PageUp);
    QCOMPARE(w.Label3->text(), QString("Radio de &citas: 50"));

    f.Write("q.txt", QByteArray(60, 'x') + "hola" + QByteArray(60, 'y'));
    f.ShowDirectory();
    f.TypeSearchText("hola");
    ClickSearchAll(f);
    // The 60 letters on each side are more than the radius, so the quote shows exactly the 50
    // nearest the match and proves that the search uses the slider's value.
    QCOMPARE(f.Cell(2, 1), QString(50, 'x') + "[hola]" + QString(50, 'y'));
}

void SearchCommandTests::doubleClickOpensTheFileWithItsProgram_data() {
    QTest::addColumn<QString>("outcome");
    QTest::newRow("opened") << "opened";
    QTest::newRow("failed at once") << "failed at once";
    QTest::newRow("failed later") << "failed later";
}

void SearchCommandTests::doubleClickOpensTheFileWithItsProgram() {
    QFETCH(QString, outcome);
    WindowFixture f;
    TForm1& w = *f.form;
    const QByteArray path = f.Write(NameWithEnye, "x");
    f.ShowDirectory();
    w.SetStatus("Archivos encontrados: 1");
    QByteArrayList opened;
    QString statusWhileOpening;
    // Stands in for the desktop. It records the path and the status at the moment of the call,
    // then reports failure inside the call, after it, or not at all, according to the data row.
    w.OpenWithAssociatedProgram = [&](const QByteArray& file, std::function<void()> failed) {
        opened << file;
        statusWhileOpening = w.StatusText();
        if (outcome == "failed at once") {
            failed();
        } else if (outcome == "failed later") {
            // A zero timer fires at a later turn of the event loop, when the double click has
            // already been handled. The window is its context, so the call is dropped if the
            // window goes first.
            QTimer::singleShot(0, &w, failed);
        }
    };

    // The old status set above is cleared even though there is nothing to open.
    w.FileListBox1DblClick();  // no selection: the desktop is not asked
    QVERIFY(opened.isEmpty());
    QCOMPARE(w.StatusText(), QString());

    DoubleClick(w.FileListBox1->viewport(), w.FileListBox1->ItemRect(0).center());
    // Exactly one call, with the name's bytes unchanged. The shown text could not prove that,
    // since bytes that are not UTF-8 all become the same replacement character.
    QCOMPARE(opened, QByteArrayList{path});
    const QString shownPath = QString::fromUtf8(path);  // on POSIX the byte 0xF1 shows as U+FFFD
    QCOMPARE(statusWhileOpening, "Abriendo el archivo " + shownPath + "...");
    if (outcome == "opened") {
        QCOMPARE(w.StatusText(), QString());
    } else {
        // Waits, because in the "failed later" row the message comes only when the timer has
        // fired.
        QTRY_COMPARE(w.StatusText(), "No se pudo abrir " + shownPath);
    }

    // A search reaches the same file by its exact bytes too.
    f.TypeSearchText("x");
    ClickSearchAll(f);
    QCOMPARE(w.Results()->CellBytes(0, 1), path);
}

void SearchCommandTests::f5RereadsTheListsKeepingTheSelectedFile() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "");
    f.Write("b.txt", "");
    f.Write("c.txt", "");
    f.ShowDirectory();
    // Selected by name. The files then change on the disk while the window still shows the old
    // list, until F5.
    w.FileListBox1->SelectName("c.txt");
    QVERIFY(QFile::remove(f.dir.filePath("a.txt")));
    f.Write("0.txt", "");
    QVERIFY(QDir(f.dir.path()).mkdir("nueva"));

    // focusWidget() is null while no window of the program is active, and the key press below
    // needs a widget to go to.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    const QByteArrayList files{"0.txt", "b.txt", "c.txt"};
    for (int i = 0; i < w.FileListBox1->ItemCount(); ++i) {
        // value() gives an empty name past the end, so a list with too many items fails the
        // comparison instead of reading out of range.
        QCOMPARE(w.FileListBox1->ItemName(i), files.value(i));
    }
    QCOMPARE(w.FileListBox1->ItemCount(), files.size());
    QCOMPARE(w.FileListBox1->SelectedName(), QByteArray("c.txt"));
    const QByteArray directory = f.Path();
    QCOMPARE(w.DirectoryListBox1->Directory(), directory);
    // The new folder is the last item of the directory list, which shows that F5 reads both lists
    // again.
    QCOMPARE(w.DirectoryListBox1->ItemPath(w.DirectoryListBox1->ItemCount() - 1), f.Path("nueva"));

    // The selected file gone, nothing is selected.
    QVERIFY(QFile::remove(f.dir.filePath("c.txt")));
    // 0.txt and b.txt are left. The selection must not pass to a neighbour that took the old one's
    // place.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QCOMPARE(w.FileListBox1->ItemCount(), 2);
    QCOMPARE(w.FileListBox1->SelectedName(), QByteArray());
}

// Longer than the 32,767 characters a line edit takes by default: the search
// must find only the file holding the whole text, not one holding its start.
void SearchCommandTests::longSearchTextReachesTheSearchWhole() {
    WindowFixture f;
    TForm1& w = *f.form;
    const QByteArray text = QByteArray(39999, 'a') + 'b';
    // Differs from the searched text in its last character alone, so a text cut anywhere would
    // find this file too and the count of files would be 2.
    f.Write("start.txt", QByteArray(39999, 'a') + 'c');
    const QByteArray whole = f.Write("whole.txt", "x" + text);
    f.ShowDirectory();
    QApplication::clipboard()->setText(QString::fromLatin1(text));
    w.Edit1->setFocus();
    // Pasted, not set by the program, so the text goes through the same length limit as a user's.
    QTest::keyClick(w.Edit1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.Edit1->text().size(), 40000);
    QCOMPARE(w.Label2->text(), QString("Caracteres: 40000"));

    ClickSearchAll(f);
    QCOMPARE(w.Session().SearchText().size(), std::size_t(40000));
    QCOMPARE(w.StatusText(), QString("Archivos encontrados: 1"));
    QCOMPARE(w.Results()->CellBytes(0, 1), whole);
    // The "x" in front of the text in whole.txt moves the match to position 2.
    QCOMPARE(f.Cell(1, 1), QString("2"));
}

void SearchCommandTests::failingSearchReturnsTheWindowToIdle() {
    WindowFixture f;  // owns the About box and the temporary directory
    f.form->hide();
    FailingSearchWindow window;
    // Form1 is a global pointer to the window in use. It is set to the test's window here and back
    // to the fixture's at the end, because the test's window is destroyed on return.
    Form1 = &window;
    window.show();
    const QByteArray a = f.Write("a.txt", "hola");
    f.Write("b.txt", "hola");
    window.DirectoryListBox1->SetDirectory(f.Path());
    QTest::keyClicks(window.Edit1, "hola");

    bool asked = false;
    // Set up before the click, since the box blocks until it is answered.
    AnswerNextModal([&](QWidget* box) {
        asked = true;
        // By the time the question shows, the window is idle again.
        QVERIFY(window.Button1->isEnabled());
        QVERIFY(!window.Button3->isEnabled());
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(window.Button1, Qt::LeftButton);
    QTRY_VERIFY(asked);
    QVERIFY(window.isVisible());
    QVERIFY(window.Edit1->isEnabled());
    QVERIFY(!window.Searching());
    // The titles, a.txt's match and its empty row. b.txt also holds the text but was not reached.
    QCOMPARE(window.Results()->GridRowCount(), 3);  // the first file's row stays
    QCOMPARE(window.Results()->CellText(0, 1), QString::fromUtf8(a));
    Form1 = f.form.get();
}

void SearchCommandTests::failingSearchSettlesACloseAskedMeanwhile_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("keepsRunning");
    QTest::newRow("OK keeps the window and forgets the close") << QMessageBox::Ok << true;
    QTest::newRow("Cancel closes the window") << QMessageBox::Cancel << false;
}

// "Cierra" chosen during a search that then fails: the answer to the error decides, and
// the next search runs to its end without closing the window.
void SearchCommandTests::failingSearchSettlesACloseAskedMeanwhile() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, keepsRunning);
    WindowFixture f;
    f.form->hide();
    FailingSearchWindow window;
    window.closeWhileSearching = true;
    Form1 = &window;
    window.show();
    f.Write("a.txt", "hola");
    window.DirectoryListBox1->SetDirectory(f.Path());
    QTest::keyClicks(window.Edit1, "hola");

    AnswerNextModal(
        [answer](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(answer)->click(); });
    QTest::mouseClick(window.Button1, Qt::LeftButton);
    // OK keeps the window open, Cancel lets it close.
    QCOMPARE(window.isVisible(), keepsRunning);
    if (keepsRunning) {
        // The window has already failed once, so this search ends normally. Had the earlier
        // "Cierra" been remembered, the window would close at this point.
        QTest::mouseClick(window.Button1, Qt::LeftButton);  // this search does not fail
        QVERIFY(window.isVisible());
        // One file, not two: the count from the failed search was reset along with the table.
        QCOMPARE(window.StatusText(), QString("Archivos encontrados: 1"));
        QCOMPARE(window.Results()->GridRowCount(), 3);
    }
    Form1 = f.form.get();
}

// Written out instead of using QTEST_MAIN, which would create a plain QApplication where these
// windows get a TApplication. The application object has to exist before any widget does. The
// value returned is zero when every test passed.
int main(int argc, char** argv) {
    TApplication application(argc, argv);
    SearchCommandTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "SearchCommandTests.moc"
