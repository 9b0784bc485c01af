// Reaching a folder and what the window remembers, through the real window:
// drops, the path field, the folder dialog and the recent folders; settings
// that come back in a new window, bad settings, the reset, and the folder the
// window starts on. Every settings file here is a scratch one.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <optional>
#include <tuple>
#include <utility>

#include "WindowTestSupport.h"
#include "tests/support/QtSystemOnly.h"
#include "ui/common/DisplayText.h"
#include "ui/common/NativeBytes.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/TApplication.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/results/ResultsGrid.h"
#include "ui/settings/AppSettings.h"

namespace {

// mkpath makes missing parents too, so "sub/deeper" takes one call. The result is the native bytes
// that the list boxes and the recent folders are compared with.
QByteArray MakeFolder(const WindowFixture& f, const QByteArray& name) {
    const QByteArray path = f.Path(name);
    QDir().mkpath(FromNativeBytes(path));
    return path;
}

// The URL a file manager gives for the path. On POSIX it percent-encodes the
// bytes of the name, which need not be UTF-8.
QUrl DroppedUrl(const QByteArray& path) {
#ifdef _WIN32
    return QUrl::fromLocalFile(FromNativeBytes(path));
#else
    // "/" is left as it is and other special bytes become %XX: "caf\xE9.txt" turns into
    // "caf%E9.txt". The result is plain ASCII, so fromLatin1 loses nothing.
    return QUrl(QString("file://") + QString::fromLatin1(path.toPercentEncoding("/")));
#endif
}

// Drops the URL on the window as a file manager does: enter, then drop.
bool Drop(TForm1& window, const QUrl& url) {
    // The events keep a pointer to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({url});
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    // A drag refused on entry gets no drop, as with a real one.
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// Gives the texts in menu order, so comparing the list checks the order of the entries as well.
QStringList MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << action->text();
    }
    return texts;
}

// A window whose settings come from `file`, and that writes them back there
// when it closes.
struct RememberingWindow {
    // Declared before form, and so destroyed after it: the window holds a pointer to these
    // settings while it lives.
    AppSettings settings;
    std::unique_ptr<TForm1> form;

    // The settings are handed over before the caller shows the window, so a test can look at them,
    // or choose the start folder, before anything is on screen.
    explicit RememberingWindow(const QString& file)
        : settings(file), form(std::make_unique<TForm1>()) {
        form->Settings()->UseSettings(&settings);
    }
};

}  // namespace

// Most tests that need a settings file write it in an inner scope, or with a first window that
// they close, and then open a window on the same file. Where defaults are expected, a window
// without that file serves as the measure.
class RememberedSettingsTests : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void aDropShowsTheFolderOrTheFile_data();
    void aDropShowsTheFolderOrTheFile();
    void ctrlLTakesATypedPath_data();
    void ctrlLTakesATypedPath();
    void theFolderDialogAndTheRecentFolders();
    void pastSearchTextsAreOffered();
    void aPastTextBringsBackItsKind();
    void settingsComeBackInANewWindow();
    void noSettingsLeaveTheWindowAsDesigned();
    void badSettingsFallBackOneByOne();
    void resetBringsBackTheDefaults();
    void startsOnTheCommandLineThenTheLastFolder_data();
    void startsOnTheCommandLineThenTheLastFolder();
};

void RememberedSettingsTests::initTestCase() {
    // Runs once, before the other slots. Qt's test mode moves the standard writable locations away
    // from the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void RememberedSettingsTests::aDropShowsTheFolderOrTheFile_data() {
    QTest::addColumn<QByteArray>("path");  // below the fixture's folder
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QString>("status");
    QTest::newRow("folder") << QByteArray("sub") << QByteArray("sub") << QByteArray() << "";
    // A file is not opened: its folder is shown, with the file selected in the list.
    QTest::newRow("file") << QByteArray("sub/a.txt") << QByteArray("sub") << QByteArray("a.txt")
                          << "";
    QTest::newRow("file whose name is not UTF-8")
        << QByteArray("sub/caf\xE9.txt") << QByteArray("sub") << QByteArray("caf\xE9.txt") << "";
    // An empty folder column means that the window keeps the folder it had.
    QTest::newRow("missing: the window stays")
        << QByteArray("nada") << QByteArray() << QByteArray() << "no existe";
}

void RememberedSettingsTests::aDropShowsTheFolderOrTheFile() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, selected);
    QFETCH(QString, status);
    // E9 followed by a dot is not valid UTF-8, so this byte marks the one row that needs file
    // names made of arbitrary bytes.
    const bool notUtf8 = path.contains('\xE9');
    if (notUtf8) {
        TIVOZA_QT_POSIX_ONLY("a name that is not UTF-8");
    }
    WindowFixture f;
    MakeFolder(f, "sub");
    f.Write("sub/a.txt", "a");
    if (notUtf8) {
        f.Write("sub/caf\xE9.txt", "c");
    }
    TForm1& w = *f.form;
    const QByteArray before = w.FileListBox1->Directory();
    const QByteArray full = f.Path(path);

    // Also true for the missing path: the drop is taken, and the failure is told on the status
    // line.
    QVERIFY(Drop(w, DroppedUrl(full)));

    QCOMPARE(w.FileListBox1->Directory(), folder.isEmpty() ? before : f.Path(folder));
    QCOMPARE(w.FileListBox1->SelectedName(), selected);
    if (status.isEmpty()) {
        QCOMPARE(w.StatusText(), QString());
        // value(0) gives an empty array when the list is empty, so a missing entry fails the
        // comparison where first() would assert.
        QCOMPARE(w.Folders()->RecentFolders().value(0), f.Path(folder));
    } else {
        QCOMPARE(w.StatusText(), "No se pudo abrir " + PathDisplayText(full) + ": " + status);
        // A folder that could not be opened does not enter the recent ones.
        QVERIFY(w.Folders()->RecentFolders().isEmpty());
    }
    // Text that is no file is not taken.
    QMimeData text;
    text.setText("hola");
    QDragEnterEvent enter(w.rect().center(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    QVERIFY(!enter.isAccepted());
}

void RememberedSettingsTests::ctrlLTakesATypedPath_data() {
    QTest::addColumn<QString>("typed");  // "<dir>" stands for the fixture's folder
    QTest::addColumn<QString>("shown");  // below the fixture's folder; empty: stays
    QTest::newRow("absolute folder") << "<dir>/sub/deeper"
                                     << "sub/deeper";
    QTest::newRow("relative to the folder shown") << "sub"
                                                  << "sub";
    QTest::newRow("missing") << "<dir>/nada"
                             << "";
}

// The scratch folder's path is not known when the rows are made, so "<dir>" is replaced here.
void RememberedSettingsTests::ctrlLTakesATypedPath() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    WindowFixture f;
    MakeFolder(f, "sub/deeper");
    // The window has to show the scratch folder first: the typed "sub" is taken relative to the
    // folder shown.
    f.ShowDirectory();
    TForm1& w = *f.form;
    const QByteArray before = w.FileListBox1->Directory();

    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
    auto* dialog = w.findChild<QDialog*>("PathDialog");
    QVERIFY(dialog != nullptr);
    // The key press has already returned, so the dialog does not block its caller, and the test
    // can go on typing into it.
    QTRY_VERIFY(dialog->isVisible());
    auto* field = dialog->findChild<QLineEdit*>("PathEdit");
    // The field starts with the folder shown, ready to be edited.
    QCOMPARE(field->text(), PathDisplayText(before));
    QVERIFY(field->completer() != nullptr);
    field->setText(QString(typed).replace("<dir>", f.dir.path()));
    QTest::keyClick(field, Qt::Key_Return);

    // Waits until the dialog is no longer a child of the window at all, not just hidden. By then
    // the path has been dealt with.
    QTRY_VERIFY(w.findChild<QDialog*>("PathDialog") == nullptr);
    if (shown.isEmpty()) {
        QCOMPARE(w.FileListBox1->Directory(), before);
        QVERIFY(w.StatusText().endsWith(": no existe"));
    } else {
        QCOMPARE(w.FileListBox1->Directory(), f.Path(shown.toUtf8()));
        // The folder tree and the file list have to move together.
        QCOMPARE(w.DirectoryListBox1->Directory(), f.Path(shown.toUtf8()));
    }
}

void RememberedSettingsTests::theFolderDialogAndTheRecentFolders() {
    WindowFixture f;
    TForm1& w = *f.form;
    QList<QByteArray> folders;
    // Two folders more than the list can hold, so that the two oldest must fall out of it.
    for (int i = 0; i < AppSettings::MaxRecentFolders + 2; ++i) {
        // Prepending leaves the folder made last at index 0, the order the recent list should end
        // up in.
        folders.prepend(MakeFolder(f, "f" + QByteArray::number(i)));
    }
    QCOMPARE(MenuTexts(w.Carpetasrecientes1), QStringList{"Ninguna todavía"});
    // Goes from the last index to 0, so folders[0] is opened last and heads the recent folders.
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
        // Takes the place of the folder dialog. It refers to the loop's i, which is sound because
        // the key press below calls it within the same turn.
        w.Folders()->ChooseFolder = [&] { return FromNativeBytes(folders[i]); };
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w.FileListBox1->Directory(), folders[i]);
    }
    w.Folders()->ChooseFolder = [] { return QString(); };  // Cancel
    w.Abreunacarpeta1->trigger();
    // An empty answer changes nothing: the folder opened last is still shown.
    QCOMPARE(w.FileListBox1->Directory(), folders[0]);

    QStringList newestTen;
    for (int i = 0; i < AppSettings::MaxRecentFolders; ++i) {
        newestTen << PathDisplayText(folders[i]);
    }
    QCOMPARE(MenuTexts(w.Carpetasrecientes1), newestTen);

    // Choosing one shows it and puts it first; one gone since leaves the window
    // where it was.
    w.Carpetasrecientes1->actions()[3]->trigger();
    QCOMPARE(w.FileListBox1->Directory(), folders[3]);
    QCOMPARE(w.Folders()->RecentFolders().first(), folders[3]);
    // Moving entry 3 to the front gives 3, 0, 1, 2, 4, 5: the entries before it shift by one and
    // those after it keep their place. So the menu's action 5 is still folders[5], which is now
    // deleted.
    QVERIFY(QDir(FromNativeBytes(folders[5])).removeRecursively());
    w.Carpetasrecientes1->actions()[5]->trigger();
    // Still the folder of the choice before, since the deleted one could not be shown.
    QCOMPARE(w.FileListBox1->Directory(), folders[3]);
    QCOMPARE(w.StatusText(), "No se pudo abrir " + PathDisplayText(folders[5]) + ": no existe");
}

void RememberedSettingsTests::pastSearchTextsAreOffered() {
    WindowFixture f;
    f.Write("a.txt", "uno dos");
    f.ShowDirectory();
    TForm1& w = *f.form;
    for (const char* text : {"uno", "dos", "uno"}) {
        f.TypeSearchText(text);
        w.Button1->click();
    }
    // The newest comes first and a repeated text is moved, not added again: uno, dos, uno leaves
    // two entries.
    QCOMPARE(w.Settings()->SearchTexts(), (QStringList{"uno", "dos"}));

    QCompleter* completer = w.Edit1->completer();
    completer->popup()->hide();  // what typing "uno" last showed
    w.Edit1->clear();
    w.Edit1->setFocus();
    // Down in an empty text box offers the whole list, so both texts are counted below.
    QTest::keyClick(w.Edit1, Qt::Key_Down);
    QTRY_VERIFY(completer->popup()->isVisible());
    QCOMPARE(completer->completionCount(), 2);
    completer->popup()->hide();

    QTest::keyClicks(w.Edit1, "D");  // completion as one types, letter case ignored
    QTRY_VERIFY(completer->popup()->isVisible());
    QCOMPARE(completer->currentCompletion(), QString("dos"));
}

// Each text comes back with the kind it was searched as, in a new window too;
// picking it from the text box's list checks that kind again.
void RememberedSettingsTests::aPastTextBringsBackItsKind() {
    QTemporaryDir scratch;
    const QString file = scratch.filePath("tivoza.conf");
    WindowFixture f;
    // One file that each of the three searches can match: "a.b" as an expression, "hola" as text,
    // and EF BB as bytes. Those two bytes are an incomplete UTF-8 sequence, not a character.
    f.Write("a.txt", "a.b hola \xEF\xBB");
    {
        RememberingWindow first(file);
        TForm1& w = *first.form;
        QVERIFY(w.Folders()->ShowPath(f.Path()));
        for (const auto& [kind, text] :
             {std::pair{w.Expresinregular1, "a.b"}, std::pair{w.Bytesenhexadecimal1, "EF BB"},
              std::pair{w.Textoliteral1, "hola"}}) {
            // Set before the click, because the text is remembered with the kind checked when it
            // is searched.
            kind->setChecked(true);
            w.Edit1->setText(text);
            w.Button1->click();
        }
        // Closing writes the settings, so it has to come before the second window reads the file.
        w.close();
    }
    RememberingWindow second(file);
    TForm1& w = *second.form;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Newest first, the reverse of the order searched. The kind of the last search, literal text,
    // is the one checked at the start.
    QCOMPARE(w.Settings()->SearchTexts(), (QStringList{"hola", "EF BB", "a.b"}));
    QVERIFY(w.Textoliteral1->isChecked());

    QCompleter* completer = w.Edit1->completer();
    // The list as the text box offers it, once it caught up with the last search.
    const auto listed = [&] {
        QStringList texts;
        for (int row = 0; row < completer->model()->rowCount(); ++row) {
            texts.append(completer->model()->index(row, 0).data().toString());
        }
        return texts;
    };
    // Down the list to the text, as a user goes, then Enter, which searches it.
    const auto pick = [&](const QString& text) {
        // The list is brought up to date some time after a search. Counting rows before that would
        // pick the wrong text.
        QTRY_COMPARE(listed(), w.Settings()->SearchTexts());
        // With the box empty, Down lists all the texts and not just those that complete what is
        // there.
        w.Edit1->clear();
        w.Edit1->setFocus();
        QTest::keyClick(w.Edit1, Qt::Key_Down);
        QTRY_VERIFY(completer->popup()->isVisible());
        // One press more than the text's index, because the first press goes to the first row:
        // "a.b" at index 2 takes three.
        for (int i = 0; i <= listed().indexOf(text); ++i) {
            QTest::keyClick(completer->popup(), Qt::Key_Down);
        }
        QTest::keyClick(completer->popup(), Qt::Key_Return);
    };
    // Each pick takes the last entry, which its search then moves to the front: hola, EF BB, a.b
    // becomes a.b, hola, EF BB, then EF BB, a.b, hola, and at last the first order again. Each
    // pick also needs another kind than the one checked before it, so a kind that did not change
    // would fail.
    for (const auto& [text, kind] :
         {std::pair{"a.b", w.Expresinregular1}, std::pair{"EF BB", w.Bytesenhexadecimal1},
          std::pair{"hola", w.Textoliteral1}}) {
        pick(text);
        QCOMPARE(w.Edit1->text(), QString(text));
        QVERIFY2(kind->isChecked(), text);
    }
    // Each searched again as it was searched before.
    QTRY_COMPARE(listed(), (QStringList{"hola", "EF BB", "a.b"}));
    // Checks the stored kinds as well as the texts, since a search under the wrong kind would
    // leave the same texts in the same order.
    QCOMPARE(w.Settings()->PastSearches(), (QList<PastSearch>{{"hola", PatternKind::Literal},
                                                              {"EF BB", PatternKind::Bytes},
                                                              {"a.b", PatternKind::Regex}}));
}

// The first window gives each setting a value other than its default and closes; the second opens
// on the same file. A value that was lost would show up as the default.
void RememberedSettingsTests::settingsComeBackInANewWindow() {
    QTemporaryDir scratch;
    const QString file = scratch.filePath("tivoza.conf");
    WindowFixture f;
    f.Write("a.c", "hola");
    const QByteArray sub = MakeFolder(f, "sub");
    f.Write("sub/b.c", "hola");
    QList<int> splitter;
    {
        RememberingWindow first(file);
        TForm1& w = *first.form;
        // Shown before it is resized, so that the splitter has real sizes to change.
        w.show();
        w.resize(w.width() + 120, w.height() + 80);
        w.Splitter1->setSizes({w.Splitter1->sizes()[0] + 40, w.Splitter1->sizes()[1] - 40});
        // Read back and not computed, as the splitter may adjust the sizes it is asked for.
        splitter = w.Splitter1->sizes();
        w.StringGrid1->Header()->resizeSection(2, 333);
        for (QAction* option :
             {w.Incluyesubcarpetas1, w.Ignoramaysculas1, w.Palabrascompletas1,
              w.Todaslascodificaciones1, w.Omitearchivosbinarios1, w.Omiteocultos1}) {
            option->setChecked(true);
        }
        // This option is on from the start, unlike the six above, so it is turned off to differ
        // from its default.
        QVERIFY(w.Buscadentro1->isChecked());
        w.Buscadentro1->setChecked(false);
        w.Expresinregular1->setChecked(true);
        w.TrackBar1->setValue(33);
        w.CheckBox1->setChecked(false);
        // Two masks, to check that both are kept with the newest first and that the newest is the
        // one in use.
        w.FilterComboBox1->ApplyText("*.md");
        w.FilterComboBox1->ApplyText("*.c;*.h");
        // Takes the place of the dialog that asks for the exclusions, which the next line would
        // open.
        w.AskExclusions = [](const QString&) { return std::optional<QString>(".git;build*"); };
        w.Excluye1->trigger();
        QVERIFY(w.Folders()->ShowPath(f.Path()));
        // Shown second, so it is both the last folder and the first of the recent ones.
        QVERIFY(w.Folders()->ShowPath(sub));
        QVERIFY(w.Preview()->SetEditorCommandText("kate -l {línea} {archivo}"));
        w.Vistaprevia1->setChecked(true);
        w.Edit1->setText("hola");
        // The search puts the text among the remembered ones, and gives the table results to fit
        // its columns to.
        w.Button1->click();
        w.close();
    }
    RememberingWindow second(file);
    // The width the user chose is kept, not those that fitted the results.
    QCOMPARE(second.settings.ColumnWidths(), (QList<int>{0, 0, 333, 0}));
    TForm1& w = *second.form;
    // No command-line folder is given, so the last folder is the one to show.
    w.Folders()->ShowStartFolder(std::nullopt, second.settings.LastFolder());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Equal sizes also need the window's own width to have come back, since the two panes share
    // it.
    QCOMPARE(w.Splitter1->sizes(), splitter);
    QCOMPARE(w.StringGrid1->ColumnWidth(2), 333);
    for (QAction* option : {w.Incluyesubcarpetas1, w.Ignoramaysculas1, w.Palabrascompletas1,
                            w.Todaslascodificaciones1, w.Omitearchivosbinarios1, w.Omiteocultos1,
                            w.Expresinregular1}) {
        QVERIFY2(option->isChecked(), qPrintable(option->objectName()));
    }
    QVERIFY(!w.Textoliteral1->isChecked());
    QVERIFY(!w.Buscadentro1->isChecked());
    QCOMPARE(w.TrackBar1->value(), 33);
    // The label follows the restored value and not just the slider.
    QCOMPARE(w.Label3->text(), QString("Radio de &citas: 33"));
    QVERIFY(!w.CheckBox1->isChecked());
    QVERIFY(w.Vistaprevia1->isChecked());
    QVERIFY(w.PreviewPanel1->isVisible());
    QCOMPARE(w.FilterComboBox1->currentText(), QString("*.c;*.h"));
    QCOMPARE(w.FilterComboBox1->TypedMasks(), (QStringList{"*.c;*.h", "*.md"}));
    QCOMPARE(w.FileListBox1->Mask(), QString("*.c;*.h"));
    QCOMPARE(w.Exclusions(), QString(".git;build*"));
    // The exclusions must reach the file list too, not just the window's own copy.
    QCOMPARE(w.FileListBox1->Exclusions(), QString(".git;build*"));
    QCOMPARE(w.Folders()->RecentFolders(), (QList<QByteArray>{sub, f.Path()}));
    QCOMPARE(MenuTexts(w.Carpetasrecientes1).size(), 2);
    QCOMPARE(w.FileListBox1->Directory(), sub);
    QCOMPARE(w.Settings()->SearchTexts(), QStringList{"hola"});
    QCOMPARE(w.Preview()->EditorCommandText(), QString("kate -l {línea} {archivo}"));
}

// An empty settings file changes nothing of the window a test opens.
void RememberedSettingsTests::noSettingsLeaveTheWindowAsDesigned() {
    QTemporaryDir scratch;
    WindowFixture f;
    RememberingWindow remembering(scratch.filePath("tivoza.conf"));
    TForm1& plain = *f.form;
    TForm1& w = *remembering.form;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Sizes are compared with the fixture's window and not with numbers, because they depend on
    // the fonts and the style in use.
    QCOMPARE(w.size(), plain.size());
    QCOMPARE(w.Splitter1->sizes(), plain.Splitter1->sizes());
    for (int col = 0; col < 4; ++col) {
        QCOMPARE(w.StringGrid1->ColumnWidth(col), plain.StringGrid1->ColumnWidth(col));
    }
    QCOMPARE(w.FilterComboBox1->currentText(), QString("Todos"));
    // Just the four filters of the design: no typed mask was added.
    QCOMPARE(w.FilterComboBox1->count(), 4);
    QCOMPARE(w.TrackBar1->value(), 10);
    QVERIFY(w.CheckBox1->isChecked());
    QVERIFY(w.Textoliteral1->isChecked());
    QVERIFY(!w.Omitearchivosbinarios1->isChecked());
    QVERIFY(w.Buscadentro1->isChecked());
    QCOMPARE(w.Exclusions(), QString());
    QVERIFY(w.Folders()->RecentFolders().isEmpty());
    QVERIFY(w.Settings()->SearchTexts().isEmpty());
}

// Broken and sound values are mixed on purpose, even within one line, to show that a bad value
// gives way to its own default and takes no good one with it.
void RememberedSettingsTests::badSettingsFallBackOneByOne() {
    QTemporaryDir scratch;
    const QString file = scratch.filePath("tivoza.conf");
    QFile broken(file);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The doubled backslash puts a single one in the file, which is how QSettings writes the "/"
    // of a grouped key in this format.
    broken.write(
        "[window]\n"
        "geometry=@Rect(-90000 -90000 800 600)\n"
        "splitters\\main=-5, 400\n"
        "[results]\n"
        "columns=-3, abc, 500, 99999999\n"
        "[options]\n"
        "subfolders=quizá\n"
        "ignoreCase=true\n"
        "[search]\n"
        "pattern=difuso\n"
        "radius=-7\n"
        "clear=false\n"
        "texts=hola\n"
        "[files]\n"
        "filter=\n"
        "exclusions=.git\n"
        "[folders]\n"
        "recent\\count=nada\n");
    // Closed here so that the whole text is on disk before the window's settings read it.
    broken.close();
    WindowFixture f;
    RememberingWindow remembering(file);
    TForm1& plain = *f.form;
    TForm1& w = *remembering.form;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // A place far outside any screen is not used; the window appears where one without settings
    // does.
    QCOMPARE(w.pos(), plain.pos());
    QCOMPARE(w.Splitter1->sizes(), plain.Splitter1->sizes());
    // The column list is judged entry by entry: -3 leaves column 0 at its usual width, while 500
    // is taken for column 2.
    QCOMPARE(w.StringGrid1->ColumnWidth(0), plain.StringGrid1->ColumnWidth(0));
    QCOMPARE(w.StringGrid1->ColumnWidth(2), 500);
    // "quizá" is neither true nor false, so the option stays off, while "true" on the next line of
    // the file is obeyed.
    QVERIFY(!w.Incluyesubcarpetas1->isChecked());
    QVERIFY(w.Ignoramaysculas1->isChecked());
    QVERIFY(w.Textoliteral1->isChecked());
    // -7 is below the range, and the default 10 is used rather than the nearest allowed value.
    QCOMPARE(w.TrackBar1->value(), 10);
    QVERIFY(!w.CheckBox1->isChecked());
    QCOMPARE(w.Settings()->SearchTexts(), QStringList{"hola"});
    // An empty filter counts as none.
    QCOMPARE(w.FilterComboBox1->currentText(), QString("Todos"));
    QCOMPARE(w.Exclusions(), QString(".git"));
    QVERIFY(w.Folders()->RecentFolders().isEmpty());
}

void RememberedSettingsTests::resetBringsBackTheDefaults() {
    QTemporaryDir scratch;
    const QString file = scratch.filePath("tivoza.conf");
    WindowFixture f;
    {
        // The inner scope ends this object before the window opens the same file through settings
        // of its own.
        AppSettings kept(file);
        kept.SetRadius(40);
        kept.SetOption(SearchOption::SkipBinary, true);
        kept.SetOption(SearchOption::Inside, false);
        kept.SetPattern(engine::PatternKind::Bytes);
        kept.SetClearsTable(false);
        kept.SetPreviewShown(true);
        kept.SetTypedMasks({"*.c"});
        kept.SetFilter("*.c");
        kept.SetExclusions(".git");
        kept.SetRecentFolders({f.Path()});
        kept.SetSearchTexts({"hola"});
        kept.SetColumnWidths({300, 300, 300, 300});
    }
    RememberingWindow remembering(file);
    TForm1& plain = *f.form;
    TForm1& w = *remembering.form;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Makes sure that the kept values were loaded; otherwise the defaults found after the reset
    // would prove nothing.
    QCOMPARE(w.TrackBar1->value(), 40);

    // It asks first, naming what it clears; Cancel, the default, keeps all.
    QString question;
    // Has to be called before the action is triggered, because the question is modal and the
    // trigger does not return until it is answered. The handler runs after this lambda has
    // returned, so button is captured by value; question outlives both and is captured by
    // reference.
    const auto answer = [&question](const char* button) {
        AnswerNextModal([&question, button](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            question = box->text();
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == button) {
                    b->click();
                }
            }
        });
    };
    answer("Cancelar");
    w.Restablecelaconfiguracin1->trigger();
    QCOMPARE(question, ResetQuestion());
    QVERIFY(question.contains("carpetas recientes") && question.contains("textos buscados"));
    // Cancelled: the slider still has the kept value.
    QCOMPARE(w.TrackBar1->value(), 40);
    answer("Restablece");
    w.Restablecelaconfiguracin1->trigger();

    QCOMPARE(w.TrackBar1->value(), 10);
    // The label must be brought up to date along with the slider.
    QCOMPARE(w.Label3->text(), QString("Radio de &citas: 10"));
    QVERIFY(!w.Omitearchivosbinarios1->isChecked());
    QVERIFY(w.Buscadentro1->isChecked());
    QVERIFY(w.Textoliteral1->isChecked());
    QVERIFY(w.CheckBox1->isChecked());
    QVERIFY(!w.Vistaprevia1->isChecked());
    QCOMPARE(w.FilterComboBox1->currentText(), QString("Todos"));
    // Back to the four filters of the design: the typed "*.c" is gone from the list and not just
    // deselected.
    QCOMPARE(w.FilterComboBox1->count(), 4);
    QCOMPARE(w.FileListBox1->Mask(), QString("*.*"));
    QCOMPARE(w.Exclusions(), QString());
    QVERIFY(w.Folders()->RecentFolders().isEmpty());
    QVERIFY(w.Settings()->SearchTexts().isEmpty());
    QCOMPARE(w.size(), plain.size());
    // The four stored widths of 300 no longer apply.
    QCOMPARE(w.StringGrid1->ColumnWidth(0), plain.StringGrid1->ColumnWidth(0));
    // Opened while the window is still there: a second AppSettings on the same file already sees
    // the defaults, without waiting for the window to close.
    const AppSettings reread(file);
    QCOMPARE(reread.Radius(), 10);
    QVERIFY(reread.RecentFolders().isEmpty());
    QCOMPARE(reread.Exclusions(), QString());
}

void RememberedSettingsTests::startsOnTheCommandLineThenTheLastFolder_data() {
    QTest::addColumn<QString>("commandLine");  // "-": none
    QTest::addColumn<QString>("last");         // "": none
    QTest::addColumn<QString>("shown");        // "": the start-up directory
    QTest::newRow("command line wins") << "b"
                                       << "a"
                                       << "b";
    QTest::newRow("else the last folder") << "-"
                                          << "a"
                                          << "a";
    QTest::newRow("last folder gone") << "-"
                                      << "gone"
                                      << "";
    QTest::newRow("nothing kept") << "-"
                                  << ""
                                  << "";
    // Said on the status line.
    QTest::newRow("command line cannot be opened: the last folder") << "gone"
                                                                    << "a"
                                                                    << "a";
}

// Takes the first folder that can be opened: the command line's, then the last one, and otherwise
// the one the window already shows.
void RememberedSettingsTests::startsOnTheCommandLineThenTheLastFolder() {
    QFETCH(QString, commandLine);
    QFETCH(QString, last);
    QFETCH(QString, shown);
    WindowFixture f;
    MakeFolder(f, "a");
    MakeFolder(f, "b");
    TForm1& w = *f.form;
    // Read before anything is asked for, as the folder expected in the rows whose shown column is
    // empty.
    const QByteArray start = w.FileListBox1->Directory();

    // "-" becomes nullopt, which means that no folder was given, as opposed to one that cannot be
    // opened.
    w.Folders()->ShowStartFolder(
        commandLine == "-" ? std::nullopt : std::optional<QByteArray>(f.Path(commandLine.toUtf8())),
        last.isEmpty() ? QByteArray() : f.Path(last.toUtf8()));

    QCOMPARE(w.FileListBox1->Directory(), shown.isEmpty() ? start : f.Path(shown.toUtf8()));
    QCOMPARE(w.DirectoryListBox1->Directory(), w.FileListBox1->Directory());
    // A command-line folder that cannot be opened is reported even though the last folder takes
    // its place. A last folder that is gone is passed over in silence: that row expects an empty
    // status line.
    QCOMPARE(w.StatusText(),
             commandLine == "gone"
                 ? "No se pudo abrir " + PathDisplayText(f.Path("gone")) + ": no existe"
                 : QString());
}

int main(int argc, char** argv) {
    // Has to exist before the first window, and outlives the tests, which are declared after it.
    TApplication application(argc, argv);
    RememberedSettingsTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "RememberedSettingsTests.moc"
