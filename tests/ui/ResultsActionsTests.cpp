// What the window does with its results: the grid's context menu, copy, Enter
// on a row, and the export to CSV, through the real widgets.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

#include "WindowTestSupport.h"
#include "search/SearchFile.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/QtSystemOnly.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/TApplication.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

namespace {

// Two files found: rows 1 and 2 hold a.txt's matches, row 3 separates, row 4
// holds b.txt's match, row 5 is the empty last row.
struct Searched : WindowFixture {
    // Paths of the two files as Write returned them, kept as bytes; the tests build the expected
    // clipboard text, CSV lines and opened paths from them.
    QByteArray a;
    QByteArray b;

    // With search false the text is typed but Button1 is not clicked, so the grid has no match
    // rows; the "an empty table" case needs that state.
    explicit Searched(bool search = true) {
        // The contents fix the numbers the tests expect: "hola y hola" is 11 bytes with matches at
        // positions 1 and 8, and "adios hola" is 10 bytes with one match at 7.
        a = Write("a.txt", "hola y hola");
        b = Write("b.txt", "adios hola");
        ShowDirectory();
        TypeSearchText("hola");
        if (search) {
            QTest::mouseClick(form->Button1, Qt::LeftButton);
        }
        // Key presses sent to the focused widget need an active window. A window that never
        // becomes active ends the whole run with qFatal, because each later failure would only be
        // a consequence of it.
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) {
            qFatal("the main window did not become active");
        }
    }

    ResultsGrid& Grid() const { return *form->StringGrid1; }
    ResultsActions& Actions() const { return *form->Actions(); }
    QMenu& Menu() const { return *Actions().PopupMenu1; }

    // The centre of a cell in the viewport's coordinates, which is what the click helpers below
    // pass on.
    QPoint Centre(int col, qint64 row) const { return Grid().CellRect({col, row}).center(); }

    void Click(int col, qint64 row, Qt::KeyboardModifiers keys = {}) const {
        // The click goes to the viewport and not to the grid itself, since a scroll area takes its
        // mouse events there. With Shift in keys it extends the selection from the cell clicked
        // before.
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, keys, Centre(col, row));
    }

    // A right click, then the menu it asks for, at a point of the cells' area.
    void OpenMenuAt(QPoint point) const {
        // QTest's right click sends a press and a release but no context menu event, so that event
        // is made by hand afterwards. The press has to come first, because it is what can change
        // or keep the selection the menu then works on.
        QTest::mouseClick(Grid().viewport(), Qt::RightButton, {}, point);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                Grid().viewport()->mapToGlobal(point));
        // sendEvent returns after the event is handled, so the menu can be checked at once without
        // waiting.
        QCoreApplication::sendEvent(Grid().viewport(), &event);
        QVERIFY(Menu().isVisible());
    }

    // Needs the menu already open, through OpenMenuAt. The item is clicked where the popup draws
    // it, so a disabled or misplaced item shows up here, unlike with a plain trigger().
    void ChooseFromMenu(QAction* item) const {
        QVERIFY(item->isEnabled());
        QTest::mouseClick(&Menu(), Qt::LeftButton, {}, Menu().actionGeometry(item).center());
        QVERIFY(!Menu().isVisible());
    }

    // "Programa", then "Exporta resultados...", clicked in the menu bar.
    void ClickExport() const {
        QMenuBar& bar = *form->MainMenu1;
        QTest::mouseClick(&bar, Qt::LeftButton, {},
                          bar.actionGeometry(form->Programa1->menuAction()).center());
        QMenu& programa = *form->Programa1;
        // The popup must be on screen before the next click, which takes its position from the
        // popup's own layout.
        QTRY_VERIFY(programa.isVisible());
        QTest::mouseClick(&programa, Qt::LeftButton, {},
                          programa.actionGeometry(form->Exportaresultados1).center());
    }

    // A snapshot of the four columns as text, one string a row with "|" between cells, from row 0
    // to the last. Two snapshots are equal when no row was added, removed or changed between them.
    QStringList TableRows() const {
        QStringList rows;
        for (qint64 row = 0; row < form->Results()->GridRowCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < 4; ++col) {
                cells << Cell(col, row);
            }
            rows << cells.join('|');
        }
        return rows;
    }
};

// Hidden files are listed too, so that a temporary file left behind by an export would be seen.
// Sorting by name lets the tests compare with a fixed list.
QStringList FilesIn(const WindowFixture& f) {
    return QDir(f.dir.path())
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString P(const QByteArray& path) {
    return QString::fromUtf8(path);
}

// A file that cannot be opened gives "(missing)", so a failed comparison tells an absent file from
// an empty one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The window with a record of whether "Exporta resultados..." was enabled
// as each file was found.
class RecordingWindow final : public TForm1 {
  public:
    // One entry for each call of CountFileFound, in the order the files were found.
    QList<bool> exportEnabled;

    void CountFileFound() override {
        // The state is noted before the base class does its own work, so it shows the item as the
        // search had left it up to then.
        exportEnabled << Exportaresultados1->isEnabled();
        TForm1::CountFileFound();
    }
};

// A search of "x" in one file of 150,000 x's: enough match rows for a long
// command to dispatch events before it ends.
struct ManyMatches : WindowFixture {
    // Also larger than the 100,000 rows after which the export test sees its first progress, so
    // 50,000 rows remain to be cut off.
    static constexpr int kMatches = 150000;

    explicit ManyMatches(const QByteArray& name = "x.txt") {
        Write(name, QByteArray(kMatches, 'x'));
        ShowDirectory();
        TypeSearchText("x");
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        // The Escape case sends its key to QApplication::focusWidget(), which is null while no
        // window of the program is active.
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) {
            qFatal("the main window did not become active");
        }
    }
};

// A home folder of its own, whose documents folder is "Documentos" (made or
// not), for the save dialog's suggestions; Restore() or the end puts the
// environment back.
class ScratchHome {
  public:
    // The old values are read in the initializer list, before the body overwrites the variables.
    // From here until Restore() the whole process sees the new home, so an object of this class
    // should live just around the dialog that needs it.
    explicit ScratchHome(bool documentsExist)
        : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", QFile::encodeName(home_.path()));
        // Qt looks for user-dirs.dirs in the configuration folder. Pointing that at the scratch
        // home too makes it read the file written below and not the one of the user running the
        // tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path()));
        QFile dirs(QDir(home_.path()).filePath("user-dirs.dirs"));
        if (!dirs.open(QIODevice::WriteOnly)) {
            qFatal("cannot write user-dirs.dirs");
        }
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
        dirs.close();
        // When the folder is not made, the configuration names a documents folder that does not
        // exist, which is the case where the dialog falls back to the home folder.
        if (documentsExist) {
            QDir(home_.path()).mkdir("Documentos");
        }
    }
    ~ScratchHome() { Restore(); }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    QString Path() const { return home_.path(); }
    QString Documents() const { return QDir(home_.path()).filePath("Documentos"); }
    // May be called early and runs again in the destructor; the second call writes the same
    // values. A test that returns early on a failed check still gets its environment back through
    // the destructor.
    void Restore() {
        qputenv("HOME", oldHome_);
        qputenv("XDG_CONFIG_HOME", oldConfig_);
    }

  private:
    // Declared first, so the temporary folder exists before the constructor's body uses its path,
    // and is removed after the destructor has restored the environment.
    QTemporaryDir home_;
    QByteArray oldHome_;
    QByteArray oldConfig_;
};

// The ways a long command can be ended early: its rows.
void AddEndingRows() {
    // Both the export test and the copy test take their rows from here, and EndLongCommand reads
    // the same words; a new way to end a command needs a row here and a branch there.
    QTest::addColumn<QString>("how");
    QTest::newRow("Detiene") << "Detiene";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Cierra") << "Cierra";
}

// Called from a timer while the command is still running, so it acts on the window the way a user
// would in the middle of it.
void EndLongCommand(TForm1& w, const QString& how) {
    if (how == "Detiene") {
        QTest::mouseClick(w.Button3, Qt::LeftButton);
    } else if (how == "Escape") {
        // The key goes to whichever widget holds the focus at that moment, not to a fixed one,
        // since the command disables inputs such as Edit1 while it runs.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        // Any word other than the two above ends up here, so a misspelt row would close the
        // window.
        w.Cierra1->trigger();
    }
}

}  // namespace

class ResultsActionsTests : public QObject {
    Q_OBJECT

  private slots:
    void copiesSelectedCellsAndEveryMatch();
    void menuItemsFollowTheRowAndTheTable_data();
    void menuItemsFollowTheRowAndTheTable();
    void exportIsEnabledWithMatchRowsWhileIdle();
    void enterAndTheMenuOpenTheRowsFile();
    void showsTheFolderOfTheRowsFile_data();
    void showsTheFolderOfTheRowsFile();
    void exportsEveryMatchRow();
    void defaultDialogSuggestsTheDocumentsFolder_data();
    void defaultDialogSuggestsTheDocumentsFolder();
    void dialogOffersJsonLines_data();
    void dialogOffersJsonLines();
    void failedExportSaysWhyAndLeavesNothing();
    void exportIsStoppedByStopOrClose_data();
    void exportIsStoppedByStopOrClose();
    void copyAllIsStoppedByStopOrClose_data();
    void copyAllIsStoppedByStopOrClose();
    void copyPastTheLimitOffersTheExport_data();
    void copyPastTheLimitOffersTheExport();
    void copyOutOfMemoryKeepsTheProgram();
};

void ResultsActionsTests::copiesSelectedCellsAndEveryMatch() {
    Searched f;
    // Position and quote from a.txt's second match down to b.txt's, across
    // the separator row, which adds no line.
    f.Click(1, 2);
    // Shift extends the selection from the cell clicked just before, giving columns 1 to 2 and
    // rows 2 to 4.
    f.Click(2, 4, Qt::ShiftModifier);
    QCOMPARE(f.Grid().SelectedRange(), (CellRange{1, 2, 2, 4}));
    // Emptied so that text left by an earlier copy cannot pass for the result of this one.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&f.Grid(), Qt::Key_C, Qt::ControlModifier);
    // Position 8 follows the seven bytes of "hola y ", and 7 follows the six of "adios ". Cells
    // are joined by tabs, each row ends in a newline, and the match stands in brackets.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("8\thola y [hola]\n"
                                                           "7\tadios [hola]\n"));

    // Every match row with its own file's path and size.
    f.OpenMenuAt(f.Centre(0, 1));
    f.ChooseFromMenu(f.Actions().Copiatodo1);
    // The grid shows a.txt's path on its first row only, but the copied text repeats path and size
    // on the second, so each line can be read by itself.
    QCOMPARE(QGuiApplication::clipboard()->text(), P(f.a) + "\t1\t[hola] y hola\t11\n" + P(f.a) +
                                                       "\t8\thola y [hola]\t11\n" + P(f.b) +
                                                       "\t7\tadios [hola]\t10\n");

    // "Copia" from the menu copies the selection the right press kept.
    f.Click(0, 1);
    f.Click(1, 2, Qt::ShiftModifier);
    // The right click lands on a cell inside the selection from (0, 1) to (1, 2), so the selection
    // must survive it.
    f.OpenMenuAt(f.Centre(1, 1));
    f.ChooseFromMenu(f.Actions().Copia1);
    // Both lines carry the path, although the path cell of row 2 is blank in the grid.
    QCOMPARE(QGuiApplication::clipboard()->text(), P(f.a) + "\t1\n" + P(f.a) + "\t8\n");
}

void ResultsActionsTests::menuItemsFollowTheRowAndTheTable_data() {
    QTest::addColumn<bool>("search");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");  // -1: below the last row
    QTest::addColumn<bool>("fileItems");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("copyAll");
    QTest::newRow("a match") << true << 2 << 1 << true << true << true;
    // An empty path cell cannot be chosen, so nothing is selected.
    QTest::newRow("a file's second match") << true << 0 << 2 << true << false << true;
    QTest::newRow("the separator") << true << 1 << 3 << false << false << true;
    QTest::newRow("the empty last row") << true << 1 << 5 << false << false << true;
    QTest::newRow("below the rows") << true << 1 << -1 << false << false << true;
    QTest::newRow("an empty table") << false << 1 << 1 << false << false << false;
}

void ResultsActionsTests::menuItemsFollowTheRowAndTheTable() {
    QFETCH(bool, search);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(bool, fileItems);
    QFETCH(bool, copy);
    QFETCH(bool, copyAll);
    Searched f(search);
    // For -1 the point starts at the centre of the last row and goes two row heights down, which
    // is past the end of the table but in the same column.
    const QPoint point = row >= 0 ? f.Centre(col, row)
                                  : f.Centre(col, f.form->Results()->GridRowCount() - 1) +
                                        QPoint(0, 2 * f.Grid().RowHeight());
    f.OpenMenuAt(point);
    const ResultsActions& actions = f.Actions();
    QCOMPARE(f.Menu().actions().size(), 6);  // with a separator before the copy items
    const std::pair<QAction*, const char*> items[] = {
        {actions.Abreelarchivo1, "Abre el &archivo"},
        {actions.Abrelacarpeta1, "Abre la car&peta"},
        {actions.Abreeneleditor1, "Abre en el &editor"},
        {actions.Copia1, "&Copia"},
        {actions.Copiatodo1, "Copia &todo"},
    };
    for (const auto& [item, caption] : items) {
        // The captions are compared with their "&", so a changed shortcut letter fails as well.
        QCOMPARE(item->text(), QString(caption));
    }
    QCOMPARE(actions.Abreelarchivo1->isEnabled(), fileItems);
    QCOMPARE(actions.Abrelacarpeta1->isEnabled(), fileItems);
    QCOMPARE(actions.Abreeneleditor1->isEnabled(), fileItems);
    QCOMPARE(actions.Copia1->isEnabled(), copy);
    QCOMPARE(actions.Copiatodo1->isEnabled(), copyAll);
    // No item is chosen in this test, so the popup is closed by hand before the fixture goes away.
    f.Menu().hide();
}

void ResultsActionsTests::exportIsEnabledWithMatchRowsWhileIdle() {
    auto* window = new RecordingWindow;
    WindowFixture f;
    // The fixture's pointer takes ownership of the recording window and destroys whatever it held
    // before.
    f.form.reset(window);
    // The global must follow the change, or it would still point at the window just replaced.
    Form1 = window;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QAction& item = *window->Exportaresultados1;
    const QList<QAction*> programa = window->Programa1->actions();
    const qsizetype at = programa.indexOf(&item);
    // Checking at > 0 first keeps the index at - 1 valid, and also fails when the item is not in
    // the menu, where indexOf gives -1.
    QVERIFY(at > 0 && programa[at - 1]->isSeparator());
    QCOMPARE(programa[at + 1], window->Lugaresnoledos1);
    QVERIFY(programa[at + 2]->isSeparator());
    QCOMPARE(programa.last(), window->Cierra1);
    QCOMPARE(item.text(), QString("&Exporta resultados..."));
    // Before any search there are no match rows, so there is nothing to export.
    QVERIFY(!item.isEnabled());

    f.Write("a.txt", "hola");
    f.Write("b.txt", "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    // Two files were found, hence two entries. The second one matters most: a file had already
    // been counted by then, and the item was still disabled because the search was running.
    QCOMPARE(window->exportEnabled, (QList<bool>{false, false}));
    QVERIFY(item.isEnabled());

    // Without "Limpia" the rows stay, and so does the item; with it, a search
    // that finds nothing leaves nothing to export.
    f.TypeSearchText("nunca");
    QTest::mouseClick(window->CheckBox1, Qt::LeftButton);
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    QVERIFY(item.isEnabled());
    // The second click on the box undoes the first, so this search runs with "Limpia" on again and
    // clears the old rows.
    QTest::mouseClick(window->CheckBox1, Qt::LeftButton);
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    QVERIFY(!item.isEnabled());
}

void ResultsActionsTests::enterAndTheMenuOpenTheRowsFile() {
    Searched f;
    TForm1& w = *f.form;
    QByteArrayList opened;
    QStringList statusWhileOpening;
    bool fail = false;
    // Stands in for the real opener, so no program is started. It notes the status text at the
    // moment of the call, because the window may change it once the call returns, and reports a
    // failure through the callback when fail is set.
    w.OpenWithAssociatedProgram = [&](const QByteArray& path, std::function<void()> failed) {
        opened << path;
        statusWhileOpening << w.StatusText();
        if (fail) {
            failed();
        }
    };

    f.Click(1, 2);  // a.txt's second match: the path shows only on the row above
    QTest::keyClick(&f.Grid(), Qt::Key_Return);
    // Row 2 has a blank path cell, so the file must come from the row's data and not from the text
    // of the cell.
    QCOMPARE(opened, QByteArrayList{f.a});
    QCOMPARE(statusWhileOpening, QStringList{"Abriendo el archivo " + P(f.a) + "..."});
    QCOMPARE(w.StatusText(), QString());

    // The lambda holds fail by reference, so the next opening fails without installing another
    // one.
    fail = true;
    f.OpenMenuAt(f.Centre(2, 4));
    f.ChooseFromMenu(f.Actions().Abreelarchivo1);
    QCOMPARE(opened, (QByteArrayList{f.a, f.b}));
    QCOMPARE(w.StatusText(), "No se pudo abrir " + P(f.b));
}

void ResultsActionsTests::showsTheFolderOfTheRowsFile_data() {
    // "shows", "absent", "fails later"; "default": the window's own way,
    // which finds no session bus here.
    QTest::addColumn<QString>("fileManager");
    QTest::addColumn<bool>("openerFails");
    QTest::newRow("no session bus: the folder opens") << "default" << false;
    // The one case where the opener is not expected to be called at all; in the others the folder
    // itself is opened as a fallback.
    QTest::newRow("the file manager selects the file") << "shows" << false;
    QTest::newRow("no file manager: the folder opens") << "absent" << false;
    QTest::newRow("the file manager fails later") << "fails later" << false;
    QTest::newRow("nothing opens the folder") << "absent" << true;
}

void ResultsActionsTests::showsTheFolderOfTheRowsFile() {
    QFETCH(QString, fileManager);
    QFETCH(bool, openerFails);
    if (fileManager == "default") {
        TIVOZA_QT_POSIX_ONLY("the desktop's session bus");
    }
    Searched f;
    TForm1& w = *f.form;
    QByteArrayList shown;
    QByteArrayList opened;
    QString statusWhileOpening;
    // In the "default" case the hook is left as the window set it, so its own code runs and has to
    // reach the fallback.
    if (fileManager != "default") {
        f.Actions().ShowInFileManager = [&](const QByteArray& file,
                                            std::function<void()> otherwise) {
            shown << file;
            statusWhileOpening = w.StatusText();
            if (fileManager == "absent") {
                // The fallback runs inside the call, as when the absence is known at once; the
                // timer in the next branch runs it after the hook has returned.
                otherwise();
            } else if (fileManager == "fails later") {
                QTimer::singleShot(0, &w, otherwise);
            }
        };
    }
    w.OpenWithAssociatedProgram = [&](const QByteArray& path, std::function<void()> failed) {
        opened << path;
        // The first status seen is kept. When the hook ran it has already noted one; in the
        // "default" case the text can only be taken here.
        if (statusWhileOpening.isEmpty()) {
            statusWhileOpening = w.StatusText();
        }
        if (openerFails) {
            failed();
        }
    };

    f.OpenMenuAt(f.Centre(1, 2));
    f.ChooseFromMenu(f.Actions().Abrelacarpeta1);
    const QByteArray folder = f.Path();
    // The file manager is asked with the file's path, so that it can select it, while the fallback
    // opener below gets the folder.
    QCOMPARE(shown, fileManager == "default" ? QByteArrayList() : QByteArrayList{f.a});
    QCOMPARE(statusWhileOpening, "Abriendo la carpeta " + P(folder) + "...");
    const QByteArrayList expected =
        fileManager == "shows" ? QByteArrayList() : QByteArrayList{folder};
    // The fallback may come later, from the event loop, so the comparison is retried until it
    // holds or times out.
    QTRY_COMPARE(opened, expected);
    QCOMPARE(w.StatusText(), openerFails ? "No se pudo abrir " + P(folder) : QString());
}

void ResultsActionsTests::exportsEveryMatchRow() {
    Searched f;
    TForm1& w = *f.form;
    const QString path = f.dir.filePath("resultados.csv");
    // Replaces the save dialog with a fixed answer, so this test covers the writing alone.
    f.Actions().ChooseExportFile = [&] { return path; };
    f.ClickExport();
    // The file starts with the UTF-8 byte order mark and its lines end in CRLF. Both files have a
    // single line, so "Línea" is 1 and "Columna" equals "Posición": a.txt's second match gives
    // 8,1,8.
    QCOMPARE(ReadAll(path), "\xEF\xBB\xBFRuta,Posición,Línea,Columna,Cita,Tamaño\r\n" + f.a +
                                ",1,1,1,[hola] y hola,11\r\n" + f.a +
                                ",8,1,8,hola y [hola],11\r\n" + f.b + ",7,1,7,adios [hola],10\r\n");
    QCOMPARE(w.StatusText(), "Resultados exportados a " + QDir::toNativeSeparators(path));
    // After the export the window must be idle again: input enabled, Button3 disabled, and the
    // rows still there to export once more.
    QVERIFY(w.Edit1->isEnabled());
    QVERIFY(!w.Button3->isEnabled());
    QVERIFY(w.Exportaresultados1->isEnabled());
}

void ResultsActionsTests::defaultDialogSuggestsTheDocumentsFolder_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("documentsExist");
    QTest::newRow("accepted") << true << true;
    QTest::newRow("canceled") << false << true;
    QTest::newRow("no documents folder: home") << true << false;
}

// Not the searched folder: a "resultados.csv" left there would turn up in the
// next search.
void ResultsActionsTests::defaultDialogSuggestsTheDocumentsFolder() {
    QFETCH(bool, accept);
    QFETCH(bool, documentsExist);
    TIVOZA_QT_POSIX_ONLY("a documents folder named by the XDG user directories");
    Searched f;
    TForm1& w = *f.form;
    // Made after the window, which is therefore built with the real home, and kept until the
    // dialog has been answered.
    ScratchHome home(documentsExist);
    const QString documents = home.Documents();
    QString folder;
    QStringList suggested;
    // Must be set up before trigger(), which does not return until the modal dialog is closed. The
    // lambda copies what it needs from the dialog, and the comparisons wait until the environment
    // is restored.
    AnswerNextModal([&](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        QVERIFY(dialog != nullptr);
        QStringList buttons;
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            buttons << button->text();
        }
        QVERIFY2(buttons.contains("&Guardar"), qPrintable(buttons.join(',')));  // in Spanish
        folder = dialog->directory().absolutePath();
        suggested = dialog->selectedFiles();
        QTest::keyClick(dialog->focusWidget(), accept ? Qt::Key_Return : Qt::Key_Escape);
    });
    w.Exportaresultados1->trigger();
    home.Restore();
    const QString expectedFolder = documentsExist ? documents : home.Path();
    const QString path = QDir(expectedFolder).filePath("resultados.csv");
    QCOMPARE(folder, QDir(expectedFolder).absolutePath());
    QCOMPARE(suggested, QStringList{path});
    // An accepted dialog writes the file under the suggested name; a canceled one must not create
    // it.
    QCOMPARE(QFile::exists(path), accept);
    QCOMPARE(FilesIn(f), (QStringList{"a.txt", "b.txt"}));
    // After a cancel the status is still the one the search left.
    QCOMPARE(w.StatusText(), accept ? "Resultados exportados a " + QDir::toNativeSeparators(path)
                                    : QString("Archivos encontrados: 2"));
}

void ResultsActionsTests::dialogOffersJsonLines_data() {
    QTest::addColumn<QString>("typed");  // empty: the suggested name, as the kind changed it
    QTest::addColumn<QString>("file");
    // Nothing is typed here: choosing the kind alone must turn "resultados.csv" into
    // "resultados.jsonl".
    QTest::newRow("kind chosen") << QString() << "resultados.jsonl";
    QTest::newRow("name typed without an extension") << "mis-resultados"
                                                     << "mis-resultados.jsonl";
}

// Choosing JSON Lines in the save dialog writes one object a match row.
void ResultsActionsTests::dialogOffersJsonLines() {
    QFETCH(QString, typed);
    QFETCH(QString, file);
    TIVOZA_QT_POSIX_ONLY("a documents folder named by the XDG user directories");
    Searched f;
    TForm1& w = *f.form;
    ScratchHome home(true);
    QStringList kinds;
    AnswerNextModal([&](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        QVERIFY(dialog != nullptr);
        kinds = dialog->nameFilters();
        dialog->selectNameFilter("JSON Lines (*.jsonl)");
        // "fileNameEdit" is the object name Qt gives the name field of its own file dialog, so the
        // lookup fails on a native one.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name != nullptr);
        if (!typed.isEmpty()) {
            // The name is typed after the kind is chosen, so the extension has to be added when
            // the dialog is accepted.
            name->setText(typed);
        }
        QTest::keyClick(name, Qt::Key_Return);
    });
    w.Exportaresultados1->trigger();
    home.Restore();
    QCOMPARE(kinds, (QStringList{"CSV (*.csv)", "JSON Lines (*.jsonl)"}));
    const QString path = QDir(home.Documents()).filePath(file);
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    // Three match rows each end in a newline, so the split gives three objects and an empty last
    // piece.
    QCOMPARE(lines.size(), 4);
    // The quote is plain here, without brackets; match_start and match_length mark the match
    // instead. match_start counts from 0 within the quote, while position, line and column count
    // from 1.
    QCOMPARE(lines[0], R"({"path":{"text":")" + f.a +
                           R"("},"position":1,"line":1,"column":1,"size":11,"encoding":"UTF-8",)"
                           R"("quote":{"text":"hola y hola"},"match_start":0,"match_length":4})");
    QCOMPARE(w.StatusText(), "Resultados exportados a " + QDir::toNativeSeparators(path));
}

void ResultsActionsTests::failedExportSaysWhyAndLeavesNothing() {
    Searched f;
    TForm1& w = *f.form;
    // The folder "falta" is never made, so the file cannot be created.
    const QString path = f.dir.filePath("falta/resultados.csv");
    f.Actions().ChooseExportFile = [&] { return path; };
    const QStringList rowsBefore = f.TableRows();
    QString title;
    QString text;
    AnswerNextModal([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        QVERIFY(message != nullptr);
        QCOMPARE(message->icon(), QMessageBox::Warning);
        title = message->windowTitle();
        text = message->text();
        QTest::keyClick(message, Qt::Key_Return);
    });
    f.ClickExport();
    QCOMPARE(title, QString("Error"));
    QCOMPARE(text,
             "No se pudo guardar " + QDir::toNativeSeparators(path) + ": no existe la carpeta");
    QCOMPARE(w.StatusText(), text);
    // Neither the target nor a temporary file may remain; FilesIn lists hidden files too.
    QCOMPARE(FilesIn(f), (QStringList{"a.txt", "b.txt"}));
    QCOMPARE(f.TableRows(), rowsBefore);
    QVERIFY(w.Edit1->isEnabled());
    QVERIFY(w.Exportaresultados1->isEnabled());
}

void ResultsActionsTests::exportIsStoppedByStopOrClose_data() {
    AddEndingRows();
}

void ResultsActionsTests::exportIsStoppedByStopOrClose() {
    QFETCH(QString, how);
    ManyMatches f;
    TForm1& w = *f.form;
    QCOMPARE(w.Results()->MatchRowCount(), f.kMatches);

    const QString path = f.dir.filePath("resultados.csv");
    QString statusMeanwhile;
    // Both flags start as true, the value that fails the checks below, so the test also fails if
    // the timer never runs.
    bool idleMeanwhile = true;
    bool exportEnabledMeanwhile = true;
    // The timer is started inside the chooser, the last step before writing begins, so it cannot
    // fire ahead of the export.
    w.Actions()->ChooseExportFile = [&] {
        // Runs at the first dispatch of events during the export.
        QTimer::singleShot(0, &w, [&] {
            statusMeanwhile = w.StatusText();
            idleMeanwhile = w.Edit1->isEnabled() || w.Button1->isEnabled();
            exportEnabledMeanwhile = w.Exportaresultados1->isEnabled();
            EndLongCommand(w, how);
        });
        return path;
    };
    w.Exportaresultados1->trigger();
    QCOMPARE(statusMeanwhile, QString("Exportando: 100000 de 150000 filas"));
    QVERIFY(!idleMeanwhile);
    QVERIFY(!exportEnabledMeanwhile);
    if (how == "Cierra") {
        // The export stops, leaving nothing, and the window closes.
        QVERIFY(!w.isVisible());
        QCOMPARE(FilesIn(f), QStringList{"x.txt"});
    } else {
        QVERIFY(w.isVisible());
        QCOMPARE(FilesIn(f), QStringList{"x.txt"});
        // A stopped export puts back the status of the search, with no message of its own.
        QCOMPARE(w.StatusText(), QString("Archivos encontrados: 1"));
        QVERIFY(w.Edit1->isEnabled());
        QVERIFY(w.Exportaresultados1->isEnabled());
    }
}

void ResultsActionsTests::copyAllIsStoppedByStopOrClose_data() {
    AddEndingRows();
}

// "Copia todo" runs like an export: progress, and a stop or a close that
// leaves the clipboard as it was.
void ResultsActionsTests::copyAllIsStoppedByStopOrClose() {
    QFETCH(QString, how);
    ManyMatches f;
    TForm1& w = *f.form;
    QGuiApplication::clipboard()->setText("antes");

    // Events are dispatched after the first batch of rows, whatever its time.
    const auto interval = std::exchange(search::DispatchInterval, {});
    // The interval is shared by the whole program, so the guard puts it back even when a failed
    // check returns early; otherwise the tests that follow would run with zero.
    const auto restore = qScopeGuard([&] { search::DispatchInterval = interval; });
    // There is no dialog in this command, so the timer can be started right before trigger():
    // nothing dispatches events in between.
    QString statusMeanwhile;
    bool idleMeanwhile = true;
    // Runs at the first dispatch of events during the copy.
    QTimer::singleShot(0, &w, [&] {
        statusMeanwhile = w.StatusText();
        idleMeanwhile = w.Edit1->isEnabled() || w.Button1->isEnabled();
        EndLongCommand(w, how);
    });
    w.Actions()->Copiatodo1->trigger();
    // With a zero interval the first dispatch comes after 1000 rows, which leaves 149,000 to be
    // cut off.
    QCOMPARE(statusMeanwhile, QString("Copiando: 1000 de 150000 filas"));
    QVERIFY(!idleMeanwhile);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, QString("antes"));
    if (how == "Cierra") {
        QVERIFY(!w.isVisible());
    } else {
        QVERIFY(w.isVisible());
        QCOMPARE(w.StatusText(), QString("Archivos encontrados: 1"));
        QVERIFY(w.Edit1->isEnabled());
    }
}

void ResultsActionsTests::copyPastTheLimitOffersTheExport_data() {
    QTest::addColumn<bool>("exportInstead");
    QTest::newRow("exported instead") << true;
    QTest::newRow("canceled") << false;
}

// Past its limit a copy puts nothing on the clipboard, and asks whether to
// export the results instead.
void ResultsActionsTests::copyPastTheLimitOffersTheExport() {
    QFETCH(bool, exportInstead);
    Searched f;
    TForm1& w = *f.form;
    // Without their paths the three lines take 20, 20 and 19 characters, 59 in all, so the paths
    // push the text past 60 wherever the temporary folder is.
    f.Actions().CopyLimitBytes = 60;  // the three rows take more
    const QString path = f.dir.filePath("resultados.csv");
    // When the question is answered with the export, the path comes from here and no second dialog
    // opens.
    f.Actions().ChooseExportFile = [&] { return path; };
    QGuiApplication::clipboard()->setText("antes");
    QString title;
    QString text;
    AnswerNextModal([&](QWidget* box) {
        auto* question = qobject_cast<QMessageBox*>(box);
        QVERIFY(question != nullptr);
        title = question->windowTitle();
        text = question->text();
        // The export button is found as the default one, so the test also fixes which answer Enter
        // gives.
        QAbstractButton* exportButton = question->defaultButton();
        QCOMPARE(exportButton->text(), QString("Exporta..."));
        QTest::mouseClick(exportInstead ? exportButton : question->button(QMessageBox::Cancel),
                          Qt::LeftButton);
    });
    f.OpenMenuAt(f.Centre(0, 1));
    f.ChooseFromMenu(f.Actions().Copiatodo1);
    QCOMPARE(title, QString("Copia todo"));
    // The limit is shown in whole MiB, and 60 bytes round down to 0.
    QVERIFY2(text.startsWith("El texto de estas filas pasa de 0 MiB"), qPrintable(text));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("antes"));
    QCOMPARE(QFile::exists(path), exportInstead);
    QCOMPARE(w.StatusText(), exportInstead
                                 ? "Resultados exportados a " + QDir::toNativeSeparators(path)
                                 : QString("Archivos encontrados: 2"));
    QVERIFY(w.Edit1->isEnabled());
}

// Memory that runs out while the text is built ends the copy, not the
// program.
void ResultsActionsTests::copyOutOfMemoryKeepsTheProgram() {
#if !defined(__linux__) || defined(__SANITIZE_ADDRESS__)
    QSKIP("needs an address-space limit, which the address sanitizer does not take");
#else
    // The file name alone is 204 characters, and repeated on 150,000 lines it makes over 30 MB.
    ManyMatches f(QByteArray(200, 'n') + ".txt");  // long lines: some 40 MB of text
    TForm1& w = *f.form;
    QGuiApplication::clipboard()->setText("antes");
    {
        // 4 << 20 is 4 MiB, far less than the text needs. The inner block ends the limit's life
        // before the checks, which need memory themselves.
        AddressSpaceLimit limit(4 << 20);
        QVERIFY(limit.IsSet());
        w.Actions()->Copiatodo1->trigger();
    }
    QCOMPARE(w.StatusText(), QString("Copia cancelada: memoria insuficiente"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("antes"));
    QVERIFY(w.isVisible() && w.Edit1->isEnabled());
    // The same copy again, now without the limit, shows that the failed one left the window
    // usable; one newline a match row means the text is complete.
    w.Actions()->Copiatodo1->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text().count('\n'), f.kMatches);
#endif
}

int main(int argc, char** argv) {
    // No file manager of the machine's session may answer "Abre la carpeta".
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    // Created after the variable is set, so that no connection to the real session bus can be made
    // before.
    TApplication application(argc, argv);
    ResultsActionsTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "ResultsActionsTests.moc"
