// A match seen in its file from the main window: "Vista previa" under the
// results, the quotes' line and column, and "Abre en el editor", through the
// real widgets.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "WindowTestSupport.h"
#include "tests/support/Accessible.h"
#include "tests/support/FakeEditor.h"
#include "tests/support/QtSystemOnly.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/TApplication.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/preview/PreviewView.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

namespace {

// Starts with the little-endian byte order mark FF FE, then writes each UTF-16 code unit low byte
// first: "ó" (U+00F3) becomes F3 00.
QByteArray Utf16LE(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    }
    return bytes;
}

// One file searched for `text`, its first match the current cell.
struct Found : WindowFixture {
    // The file's full path as native bytes, kept as Write returned it, so tests can compare it
    // with what the grid shows and what the editor receives.
    QByteArray path;

    // The order matters: the file exists before the folder is listed, and the encodings option and
    // the text are set before the button starts the search. Tests that need a current match still
    // click a cell themselves.
    Found(const QByteArray& name, const QByteArray& content, const QString& text,
          bool allEncodings = false) {
        path = Write(name, content);
        ShowDirectory();
        form->Todaslascodificaciones1->setChecked(allEncodings);
        TypeSearchText(text);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        form->activateWindow();
        // Later key presses rely on an active window. QVERIFY would merely return from the
        // constructor and let the test go on without one, so a failure here ends the whole
        // program.
        if (!QTest::qWaitForWindowActive(form.get())) {
            qFatal("the main window did not become active");
        }
    }

    ResultsGrid& Grid() const { return *form->StringGrid1; }
    PreviewPanel& Panel() const { return *form->PreviewPanel1; }
    // Finds the label by its object name, so renaming "PreviewHeader" in the panel breaks each
    // test that reads the header.
    QString Header() const {
        return AccessibleName(Panel().findChild<QLabel*>(QStringLiteral("PreviewHeader")));
    }
    // Empty while the preview is hidden and while there is no current match; the first test checks
    // both.
    QString Shown() const { return AccessibleText(Panel().View()); }

    // Rows count from 1 for results, and column 2 holds the quote. The click goes to the viewport
    // because CellRect gives its coordinates.
    void Click(int col, qint64 row) const {
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {},
                          Grid().CellRect({col, row}).center());
    }

    // The tooltip of a cell, as hovering shows it.
    QString ToolTip(int col, qint64 row) const {
        QToolTip::hideText();
        const QPoint pos = Grid().CellRect({col, row}).center();
        QHelpEvent event(QEvent::ToolTip, pos, Grid().viewport()->mapToGlobal(pos));
        // sendEvent runs the handler before it returns, so there is no hover delay to wait for.
        QCoreApplication::sendEvent(Grid().viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the rows for
// the slot it is named after, which then runs once per row. Each test builds its own window, so
// none depends on what another left behind.
class PreviewWindowTests final : public QObject {
    Q_OBJECT
  private slots:
    void previewIsOffAtStartAndF3TogglesIt();
    void previewShowsTheCurrentMatch_data();
    void previewShowsTheCurrentMatch();
    void previewShowsAsManyLinesAsItsHeightAllows();
    void previewSaysTheFileChanged_data();
    void previewSaysTheFileChanged();
    void quoteToolTipGivesLineAndColumn();
    void everyRowNamesItsFile();
    void shiftEnterOpensTheEditorAtTheMatch();
    void editorThatCannotStartIsReported();
    void editorCommandIsAskedFor();
};

void PreviewWindowTests::previewIsOffAtStartAndF3TogglesIt() {
    Found f("a.txt", "uno\ndos hola\n", "hola");
    TForm1& w = *f.form;
    QVERIFY(!w.Vistaprevia1->isChecked());
    QVERIFY(!w.PreviewPanel1->isVisible());
    // Index 1 puts the panel after the table in the splitter; the height test relies on the same
    // order when it sets the two sizes.
    QCOMPARE(w.PreviewSplitter()->indexOf(w.PreviewPanel1), 1);
    QVERIFY(w.Opciones1->actions().contains(w.Vistaprevia1));
    const QSize before = w.size();

    // Sent to the window and not to the action, so the shortcut itself is tested.
    QTest::keyClick(&w, Qt::Key_F3);
    QVERIFY(w.Vistaprevia1->isChecked());
    QVERIFY(w.PreviewPanel1->isVisible());
    QVERIFY(w.PreviewPanel1->height() > 0);
    QCOMPARE(w.size(), before);      // the table makes room; the window keeps its size
    QCOMPARE(f.Shown(), QString());  // no current match yet
    f.Click(2, 1);
    QVERIFY(f.Shown().contains("dos hola"));

    QTest::keyClick(&w, Qt::Key_F3);
    QVERIFY(!w.PreviewPanel1->isVisible());
    // The clicked cell has not changed, yet a hidden preview holds no text.
    QCOMPARE(f.Shown(), QString());
    QCOMPARE(w.size(), before);
}

void PreviewWindowTests::previewShowsTheCurrentMatch_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allEncodings");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("shown");

    // Columns count characters from 1, not bytes: in "añb hola" the h is the fifth character,
    // though ñ takes two bytes in UTF-8 and a byte count would give 6.
    QTest::newRow("UTF-8 text") << QByteArray("uno\nañb hola\ntres\n") << "hola" << false
                                << "Línea 2, columna 5 · UTF-8"
                                << "uno\nañb hola\ntres";
    // The same count in UTF-16: four characters, eight bytes, come before the h, and the column is
    // still 5. The byte order mark is not part of the text shown.
    QTest::newRow("UTF-16 text") << Utf16LE("uno\ndós hola\n") << "hola" << true
                                 << "Línea 2, columna 5 · UTF-16LE"
                                 << "uno\ndós hola";
    // The length 11 is given because the content holds zeros, and a QByteArray made from the bare
    // literal would stop at the first one: 2 + 3 + 4 + 2 bytes. In the dump a wider gap follows
    // the eighth byte.
    QTest::newRow("binary") << QByteArray("MZ\0\0\0hola\x01\x02", 11) << "hola" << false
                            << "Contenido binario"
                            << " 1  4d 5a 00 00 00 68 6f 6c  61 01 02";
}

void PreviewWindowTests::previewShowsTheCurrentMatch() {
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    QFETCH(bool, allEncodings);
    QFETCH(QString, header);
    QFETCH(QString, shown);
    Found f("a.txt", content, text, allEncodings);
    f.form->Vistaprevia1->trigger();
    f.Click(2, 1);
    QCOMPARE(f.Header(), header);
    // Just the start is compared, which leaves open what the view puts after it, such as an empty
    // line from the content's last newline.
    QVERIFY2(f.Shown().startsWith(shown), qPrintable(f.Shown()));
    QVERIFY(!f.Panel().Content().highlights.isEmpty());
}

// Lines "línea 1" to "línea 400", the match on line 200; the view's text is
// the lines from its first shown, each once, in order, around the match.
void PreviewWindowTests::previewShowsAsManyLinesAsItsHeightAllows() {
    QByteArray content;
    for (int i = 1; i <= 400; ++i) {
        content += "línea " + QByteArray::number(i) + (i == 200 ? " hola\n" : "\n");
    }
    Found f("many.txt", content, "hola");
    f.form->Vistaprevia1->trigger();
    f.Click(2, 1);
    QSplitter& splitter = *f.form->PreviewSplitter();
    // Both panes together. linesAt divides this same total each time, so what the panel gains the
    // table loses.
    const int total = splitter.sizes()[0] + splitter.sizes()[1];
    PreviewView& view = *f.Panel().View();

    // Lines shown at each height; every one of them fits around the match.
    const auto linesAt = [&](int panelHeight) {
        splitter.setSizes({total - panelHeight, panelHeight});
        // Integer division: a line that fits partly is not counted.
        const int fit = view.contentsRect().height() / view.fontMetrics().lineSpacing();
        // The view holds as many lines on each side of the match as fit in its height, and at
        // least 4. A height for 10 lines gives 2 * 10 + 1 = 21; one for 3 lines gives 2 * 4 + 1 =
        // 9.
        const int expected = 2 * std::max(fit, 4) + 1;
        // The view refills some time after the splitter moves, so the count is polled for up to
        // five seconds.
        if (!QTest::qWaitFor([&] { return view.blockCount() == expected; }, 5000)) {
            qWarning("at %d px: %d lines, %d expected", panelHeight, view.blockCount(), expected);
            // QVERIFY cannot be used in a lambda that returns a value. The -1 makes the caller's
            // checks fail instead.
            return -1;
        }
        const QStringList lines = f.Shown().split(u'\n');
        // The match is the middle line: with 21 lines the first is 200 - 10 = 190 and the last is
        // 210.
        const int first = 200 - (lines.size() - 1) / 2;
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines[i].startsWith("línea " + QString::number(first + i))) {
                return -1;
            }
        }
        return int(lines.size());
    };
    const int low = linesAt(total / 5);
    const int high = linesAt(total * 4 / 5);
    QVERIFY(low > 0);
    QVERIFY2(high > low, qPrintable(QString("%1 then %2 lines").arg(low).arg(high)));
    QVERIFY(view.FirstLineNumber() == 0 || view.FirstLineNumber() == 200 - (high - 1) / 2);
    // The text cursor stands on the match's line, not at the top of the view.
    QCOMPARE(view.textCursor().block().text(), QString("línea 200 hola"));
    QCOMPARE(linesAt(total / 5), low);  // lower again: fewer
    // "línea 200 " is ten characters long, with í counted once, so the match starts at column 11.
    QCOMPARE(f.Header(), QString("Línea 200, columna 11 · UTF-8"));
}

void PreviewWindowTests::previewSaysTheFileChanged_data() {
    QTest::addColumn<QByteArray>("now");
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<bool>("changed");

    // Each changed row differs in one respect. "cero" adds five bytes to the 13 but keeps the old
    // time; "UNO" keeps the 13 bytes but is a minute later. So size and time are each shown to be
    // enough alone.
    QTest::newRow("as searched") << QByteArray("uno\ndos hola\n") << 0 << false;
    QTest::newRow("another size") << QByteArray("cero\nuno\ndos hola\n") << 0 << true;
    QTest::newRow("same size, later") << QByteArray("UNO\ndos hola\n") << 60 << true;
}

void PreviewWindowTests::previewSaysTheFileChanged() {
    QFETCH(QByteArray, now);
    QFETCH(int, secondsLater);
    QFETCH(bool, changed);
    Found f("a.txt", "uno\ndos hola\n", "hola");
    if (changed) {
        QFile file(QString::fromLocal8Bit(f.path));
        // Read before the file is rewritten, since writing gives it a new time.
        const QDateTime searched = QFileInfo(file).lastModified();
        f.Write("a.txt", now);
        // setFileTime needs an open file. ReadWrite keeps the content, while WriteOnly alone would
        // empty it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(
            file.setFileTime(searched.addSecs(secondsLater), QFileDevice::FileModificationTime));
    }

    f.form->Vistaprevia1->trigger();
    f.Click(2, 1);
    QCOMPARE(f.Header().contains("El archivo cambió desde la búsqueda"), changed);
    // The first four bytes differ in each row ("uno" and a newline, "cero", "UNO" and a newline),
    // so this shows that the preview reads the file as it is now and not as it was searched.
    QVERIFY(f.Shown().startsWith(QString::fromUtf8(now.left(4))));  // what is there now
}

void PreviewWindowTests::quoteToolTipGivesLineAndColumn() {
    Found f("a.txt", "uno\ndos\nañb hola\n", "hola");
    const QString tip = f.ToolTip(2, 1);
    // The position comes last, on a line of its own below the rest of the tip.
    QVERIFY2(tip.endsWith("\nLínea 3, columna 5"), qPrintable(tip));
    QVERIFY(!f.ToolTip(1, 1).contains("Línea"));  // only the quote's
}

// A file's later rows leave its path cell empty; the grid draws the path there
// (lighter), screen readers read it, and the tooltips and the preview name it.
void PreviewWindowTests::everyRowNamesItsFile() {
    Found f("a.txt", "hola uno\nhola dos\nhola tres\n", "hola");
    TForm1& w = *f.form;
    const QString path = QFile::decodeName(f.path);
    QCOMPARE(f.Cell(0, 1), path);
    QCOMPARE(f.Cell(0, 3), QString());  // copies and exports keep their form
    // Empty for row 1, which holds the path itself, and below for column 2: just the empty path
    // cells of later rows have a path to repeat.
    QCOMPARE(f.Grid().RepeatedPath({0, 1}), QString());
    QCOMPARE(f.Grid().RepeatedPath({0, 3}), path);
    QCOMPARE(f.Grid().RepeatedPath({2, 3}), QString());
    // The end alone is compared, so the test does not depend on how the folder part is painted.
    QVERIFY(f.Grid().PaintedText({0, 3}).endsWith("a.txt"));

    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&f.Grid());
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table != nullptr);
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* cell = table->cellAt(row, 0);  // grid row row + 1
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->text(QAccessible::Name), path);
    }
    QCOMPARE(f.ToolTip(0, 3), path);
    QVERIFY2(f.ToolTip(2, 3).contains("Archivo: " + path), qPrintable(f.ToolTip(2, 3)));

    QTest::keyClick(&w, Qt::Key_F3);
    f.Click(2, 3);
    QCOMPARE(f.Panel().FileText(), QString("a.txt"));
    const auto* name = f.Panel().findChild<QLabel*>("PreviewFile");
    QCOMPARE(name->toolTip(), path);
    QCOMPARE(AccessibleName(const_cast<QLabel*>(name)), "Archivo: " + path);
}

void PreviewWindowTests::shiftEnterOpensTheEditorAtTheMatch() {
    TIVOZA_QT_POSIX_ONLY("a shell script stands in for the editor");
    // The name has an apostrophe, double quotes and spaces, to show that the path reaches the
    // editor as one unaltered argument.
    Found f("it's \"a\" b.txt", "uno\nañb hola\n", "hola");
    TForm1& w = *f.form;
    const QByteArray record = QFile::encodeName(f.dir.path()) + "/argv";
    const QByteArray editor = WriteFakeEditor(record + ".sh", record);
    // The command text is split at spaces outside quotes, so the script's path is quoted in case
    // the scratch folder's own path has any.
    QVERIFY(w.Preview()->SetEditorCommandText("'" + QString::fromLocal8Bit(editor) +
                                              "' -l {línea} --col={columna} {archivo}"));
    // Column 1, not the quote: the editor opens at the row's match whichever of its cells is
    // current.
    f.Click(1, 1);
    QTest::keyClick(&f.Grid(), Qt::Key_Return, Qt::ShiftModifier);
    const QString recorded = QString::fromLocal8Bit(record);
    // The script runs as a process of its own, so its record is waited for. If none comes, the
    // status line's text is the failure message.
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(recorded), qPrintable(w.StatusText()), 10000);
    {
        QFile out(recorded);
        QVERIFY(out.open(QIODevice::ReadOnly));
        // One argument per line: {línea} became 2, {columna} became 5 inside a longer argument,
        // and {archivo} the path.
        QCOMPARE(out.readAll(), "-l\n2\n--col=5\n" + f.path + "\n");
    }
    QCOMPARE(w.StatusText(), QString());

    // The same from the grid's context menu.
    QVERIFY(QFile::remove(recorded));
    const QPoint point = f.Grid().CellRect({2, 1}).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                            f.Grid().viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(f.Grid().viewport(), &event);
    QMenu& menu = *w.Actions()->PopupMenu1;
    QTRY_VERIFY(menu.isVisible());
    QAction* item = w.Actions()->Abreeneleditor1;
    QVERIFY(item->isEnabled());
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recorded), 10000);
}

void PreviewWindowTests::editorThatCannotStartIsReported() {
    Found f("a.txt", "hola\n", "hola");
    // The command is accepted although the program does not exist; that shows when the editor is
    // started.
    QVERIFY(f.form->Preview()->SetEditorCommandText("/nonexistent/editor +{línea} {archivo}"));
    f.Click(2, 1);
    // Key_Enter with the keypad modifier is the numeric keypad's key; the test above uses the main
    // Return key.
    QTest::keyClick(&f.Grid(), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(f.form->StatusText(),
             QString("No se pudo abrir el editor /nonexistent/editor: no se encontró el programa"));
}

void PreviewWindowTests::editorCommandIsAskedFor() {
    WindowFixture f;
    TForm1& w = *f.form;
    QVERIFY(w.Opciones1->actions().contains(w.Editor1));
    QString shownFirst;
    QString answer = "gedit +{línea} {archivo}";
    // Takes the place of the dialog. It captures answer by reference, so changing that variable
    // below changes what the next trigger gets.
    w.Preview()->AskEditorCommand = [&](const QString& current) -> std::optional<QString> {
        shownFirst = current;
        return answer;
    };
    const QString before = w.Preview()->EditorCommandText();
    w.Editor1->trigger();
    QCOMPARE(shownFirst, before);
    QCOMPARE(w.Preview()->EditorCommandText(), answer);

    answer = "gedit '{archivo}";  // cannot be split: the command stays
    w.Editor1->trigger();
    QCOMPARE(w.StatusText(), QString("Falta cerrar una comilla."));
    // Written out again because answer now holds the text that was refused.
    QCOMPARE(w.Preview()->EditorCommandText(), QString("gedit +{línea} {archivo}"));
}

int main(int argc, char** argv) {
    // Qt needs the application object before any widget, and each test creates a window.
    TApplication application(argc, argv);
    PreviewWindowTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "PreviewWindowTests.moc"
