// The main window from the keyboard and through a screen reader: access keys,
// the keys that reach the text box, where the focus shows, and what each
// control is called.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTest>

#include "WindowTestSupport.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/Unit2.h"
#include "ui/results/ResultsGrid.h"

namespace {

// Asks the accessibility interface, the route a screen reader takes, so a name counts wherever it
// comes from, be it a buddy label or one set on the widget. The interface is used at once, so the
// widget must exist.
QString AccessibleNameOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Takes the character after the first '&', in lower case so that keys compare whatever their case:
// "D&etiene" gives 'e'. A caption with no '&', or with one as its last character, gives a null
// QChar.
QChar AccessKey(const QString& caption) {
    const qsizetype amp = caption.indexOf('&');
    return amp >= 0 && amp + 1 < caption.size() ? caption.at(amp + 1).toLower() : QChar();
}

// Rendered off the screen, so two states of a widget can be compared pixel by pixel.
QImage Picture(QWidget* widget) {
    return widget->grab().toImage();
}

// Focus and shortcuts depend on the active window, and activation may come later than the request,
// hence the wait.
void Activate(TForm1& w) {
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

}  // namespace

// Each test builds its own WindowFixture, so no focus, text or result carries over to the next. A
// slot whose name ends in _data only fills the rows for the test of the same name.
class KeyboardAndReaderTests : public QObject {
    Q_OBJECT

  private slots:
    void everyControlHasItsOwnAccessKey();
    void accessKeysReachTheirControls();
    void ctrlFAndF6GoToTheTextBox_data();
    void ctrlFAndF6GoToTheTextBox();
    void focusShowsInTheListsAndTheGrid();
    void boxesAreNamedByTheirLabels();
    void emptyTableHasNoRows();
    void aboutBoxReadsTheNameAsOneWord();
};

// Captions with access keys, none shared with another or with the menu bar.
void KeyboardAndReaderTests::everyControlHasItsOwnAccessKey() {
    WindowFixture f;
    TForm1& w = *f.form;
    // The checks below address these captions by index, so their order matters.
    const QString captions[] = {w.Label1->text(),    w.Button1->text(), w.Button2->text(),
                                w.CheckBox1->text(), w.Button3->text(), w.Label3->text()};
    QCOMPARE(captions[0], QString("&Texto:"));
    QCOMPARE(captions[1], QString("&Busca aquí"));
    QCOMPARE(captions[2], QString("&Revisa este"));
    QCOMPARE(captions[3], QString("&Limpia"));
    QCOMPARE(captions[4], QString("D&etiene"));
    QCOMPARE(captions[5], QString("Radio de &citas: 10"));
    QSet<QChar> keys;
    // The menu bar's keys go in first; a control that reuses one of them then fails just like two
    // controls sharing a key.
    for (const QAction* menu : w.MainMenu1->actions()) {
        keys.insert(AccessKey(menu->text()));
    }
    for (const QString& caption : captions) {
        const QChar key = AccessKey(caption);
        QVERIFY2(!key.isNull() && !keys.contains(key), qPrintable(caption));
        keys.insert(key);
    }
    // A label takes no focus itself: its access key goes to its buddy, so without these two links
    // Alt+T and Alt+C would lead nowhere.
    QCOMPARE(w.Label1->buddy(), w.Edit1);
    QCOMPARE(w.Label3->buddy(), w.TrackBar1);
}

void KeyboardAndReaderTests::accessKeysReachTheirControls() {
    WindowFixture f;
    TForm1& w = *f.form;
    Activate(w);
    // Focus starts away from the text box, so that Alt+T has to move it.
    w.FileListBox1->setFocus();
    QTest::keyClick(&w, Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(w.Edit1->hasFocus());
    QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(w.TrackBar1->hasFocus());
    QVERIFY(w.CheckBox1->isChecked());
    QTest::keyClick(&w, Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(!w.CheckBox1->isChecked());  // a short animated click

    // Alt+B needs a listed file and a text before it can find something. Alt+R then runs with no
    // file chosen, and the request to choose one proves that the command was reached.
    f.Write("a.txt", "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(w.StatusText(), QString("Archivos encontrados: 1"));
    QTest::keyClick(&w, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(w.StatusText(), QString("Elija un archivo de la lista"));
}

void KeyboardAndReaderTests::ctrlFAndF6GoToTheTextBox_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("Ctrl+F") << QKeySequence(Qt::CTRL | Qt::Key_F);
    QTest::newRow("F6") << QKeySequence(Qt::Key_F6);
}

void KeyboardAndReaderTests::ctrlFAndF6GoToTheTextBox() {
    QFETCH(QKeySequence, key);
    WindowFixture f;
    TForm1& w = *f.form;
    Activate(w);
    f.TypeSearchText("hola");
    // The shortcut has to work from another control, with the text already typed.
    w.StringGrid1->setFocus();
    QTRY_VERIFY(w.StringGrid1->hasFocus());
    QTest::keySequence(&w, key);
    QTRY_VERIFY(w.Edit1->hasFocus());
    QCOMPARE(w.Edit1->selectedText(), QString("hola"));  // typing replaces it
}

// Each control is drawn differently with the focus than without: the current
// folder, the current file, and the grid before any cell is current.
void KeyboardAndReaderTests::focusShowsInTheListsAndTheGrid() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "hola");
    f.ShowDirectory();
    // The file list gets its current file before the first picture, so that the two pictures
    // differ by the focus alone.
    w.FileListBox1->SelectItem(0);
    Activate(w);
    for (QWidget* control :
         {static_cast<QWidget*>(w.DirectoryListBox1), static_cast<QWidget*>(w.FileListBox1),
          static_cast<QWidget*>(w.StringGrid1)}) {
        // Focus goes back to the text box on every round; otherwise the picture "without" could
        // show a control that still has it.
        w.Edit1->setFocus();
        QTRY_VERIFY(w.Edit1->hasFocus());
        const QImage without = Picture(control);
        // Tab is given as the reason because some styles draw the focus frame only after keyboard
        // navigation.
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        QVERIFY2(Picture(control) != without, qPrintable(control->objectName()));
    }
}

// Their value is what they show; their name stays when the choice changes.
void KeyboardAndReaderTests::boxesAreNamedByTheirLabels() {
    WindowFixture f;
    TForm1& w = *f.form;
    const std::pair<QComboBox*, QString> boxes[] = {{w.DriveComboBox1, "Volumen"},
                                                    {w.FilterComboBox1, "Tipos de archivo"}};
    for (const auto& [box, name] : boxes) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(control->role(), QAccessible::ComboBox);
        QCOMPARE(control->text(QAccessible::Name), name);
        QCOMPARE(control->text(QAccessible::Value), box->currentText());
    }
    w.FilterComboBox1->setCurrentIndex(1);
    QAccessibleInterface* filter = QAccessible::queryAccessibleInterface(w.FilterComboBox1);
    QCOMPARE(filter->text(QAccessible::Name), QString("Tipos de archivo"));
    QCOMPARE(filter->text(QAccessible::Value), QString("Textos"));
    // The line edit inside the box is a widget with an accessible object of its own, so it needs
    // the name as well.
    QCOMPARE(AccessibleNameOf(w.FilterComboBox1->lineEdit()), QString("Tipos de archivo"));
}

void KeyboardAndReaderTests::emptyTableHasNoRows() {
    WindowFixture f;
    TForm1& w = *f.form;
    // The same interface is asked before and after the search, so its row count has to follow the
    // results.
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(w.StringGrid1)->tableInterface();
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 4);
    f.Write("a.txt", "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    // The count is read with no wait: the search has to be over when the key press returns.
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(table->rowCount(), 2);  // the match, and the empty row below it
}

void KeyboardAndReaderTests::aboutBoxReadsTheNameAsOneWord() {
    WindowFixture f;
    // The box is opened first, since the children of a hidden box would be passed over as
    // invisible below.
    f.form->Acercade1->trigger();
    QStringList read;
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(f.about.get());
    for (int i = 0; i < box->childCount(); ++i) {
        QAccessibleInterface* child = box->child(i);
        if (!child->state().invisible && !child->text(QAccessible::Name).isEmpty()) {
            read << child->text(QAccessible::Name);
        }
    }
    // QStringList::contains compares whole entries, so "Tivoza" read as one word does not count as
    // "Tiv".
    QVERIFY2(read.contains("Tivoza"), qPrintable(read.join(" | ")));
    QVERIFY2(!read.contains("Tiv") && !read.contains("oza"), qPrintable(read.join(" | ")));
}

int main(int argc, char** argv) {
    // Widgets need the application object, so it is built before the tests run. The exit code is
    // the result of qExec, which is zero when no test failed.
    TApplication application(argc, argv);
    KeyboardAndReaderTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "KeyboardAndReaderTests.moc"
