// The main window as it starts, its texts and settings, the exception
// confirmation and the About box, driven through the real widgets.
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <memory>
#include <tuple>

#include "WindowTestSupport.h"
#include "search/Search.h"
#include "ui/common/DesignScale.h"
#include "ui/common/RoomySplitter.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/TApplication.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

namespace {

// A control's place in the window's client area, however deep it sits in layouts.
QRect InClient(const TForm1& w, const QWidget* widget) {
    // The widget must lie somewhere inside the central widget, as mapTo requires. Controls with
    // different parents get one common origin this way, so their places can be compared with each
    // other and with the design.
    return {widget->mapTo(w.centralWidget(), QPoint(0, 0)), widget->size()};
}

}  // namespace

// Each test builds its own WindowFixture and drives that window, so the tests do not depend on
// their order. Tests about layout first shrink the window with ShowAtDesignSize, because it opens
// larger where the screen allows. Where the window system or a timer has a say, the checks wait
// with the QTRY macros; a search started by a key or a click is checked right after the call.
class MainWindowTests : public QObject {
    Q_OBJECT

  private slots:
    void startsIdleWithEveryComponentNamed();
    void hintsAreThoseOfTheWindow();
    void captionsAreNotCut();
    void firstStartTakesTwoThirdsOfTheScreen_data();
    void firstStartTakesTwoThirdsOfTheScreen();
    void opensAtItsDesignSizeWhichIsItsSmallest();
    void componentsSitAtTheirDesignPlaces();
    void layoutFollowsTheWindowSize_data();
    void layoutFollowsTheWindowSize();
    void longStatusTextKeepsTheWindowsSize();
    void tabVisitsTheControlsInOrder();
    void enterSearchesAndEscapeWhileIdleDoesNothing();
    void keyboardReachesEveryCommand();
    void screenReadersGetNamesAndTheTable();
    void qtSpeaksSpanish();
    void trackBarLooksDisabledWhileDisabled();
    void outsideTextIsShownAsPlainText();
    void longStatusKeepsTheWindowsSize();
    void escapingExceptionAsksWhetherToGoOn_data();
    void escapingExceptionAsksWhetherToGoOn();
    void aboutBoxIsModelessAndReused();
};

// Everything up to the last lines is read before any input, so a changed default, caption or
// object name shows here first.
void MainWindowTests::startsIdleWithEveryComponentNamed() {
    WindowFixture f;
    TForm1& w = *f.form;
    QCOMPARE(w.windowTitle(), QString("Tivoza"));
    QCOMPARE(w.objectName(), QString("Form1"));
    const char* names[] = {"MainMenu1",
                           "Programa1",
                           "Cierra1",
                           "Opciones1",
                           "Incluyesubcarpetas1",
                           "Ignoramaysculas1",
                           "Todaslascodificaciones1",
                           "Bevel1",
                           "Edit1",
                           "DriveComboBox1",
                           "DirectoryListBox1",
                           "Button1",
                           "FilterComboBox1",
                           "FileListBox1",
                           "Button2",
                           "StringGrid1",
                           "Label1",
                           "CheckBox1",
                           "StatusBar1",
                           "Label2",
                           "TrackBar1",
                           "Label3",
                           "Button3",
                           "Acercade1"};
    // findChild looks through the whole object tree, so menus, actions and nested controls are
    // found by object name as well as direct children.
    for (const char* name : names) {
        QVERIFY2(w.findChild<QObject*>(name) != nullptr, name);
    }

    QCOMPARE(w.Edit1->text(), QString());
    QCOMPARE(w.Label1->text(), QString("&Texto:"));
    QCOMPARE(w.Label2->text(), QString());
    QCOMPARE(w.Label3->text(), QString("Radio de &citas: 10"));
    QCOMPARE(w.Button1->text(), QString("&Busca aquí"));
    QCOMPARE(w.Button2->text(), QString("&Revisa este"));
    QCOMPARE(w.Button3->text(), QString("D&etiene"));
    QCOMPARE(w.CheckBox1->text(), QString("&Limpia"));
    QVERIFY(w.CheckBox1->isChecked());
    QCOMPARE(w.TrackBar1->value(), 10);
    QCOMPARE(w.TrackBar1->minimum(), 10);
    QCOMPARE(w.TrackBar1->maximum(), 50);
    QCOMPARE(w.TrackBar1->pageStep(), 2);
    QVERIFY(!w.Button3->isEnabled());
    // The list's type is written out because the pointers are of different classes and nothing
    // could be deduced from them. "Detiene" is left out: it is disabled while no search runs.
    for (QWidget* input : std::initializer_list<QWidget*>{
             w.Edit1, w.DriveComboBox1, w.DirectoryListBox1, w.Button1, w.FilterComboBox1,
             w.FileListBox1, w.Button2, w.CheckBox1, w.TrackBar1}) {
        QVERIFY2(input->isEnabled(), qPrintable(input->objectName()));
    }
    QCOMPARE(w.StatusText(), QString());
    QCOMPARE(w.FilesFound(), 0);
    QCOMPARE(w.FilterComboBox1->currentText(), QString("Todos"));
    QCOMPARE(w.FileListBox1->Mask(), QString("*.*"));
    QCOMPARE(w.Programa1->title(), QString("&Programa"));
    QCOMPARE(w.Cierra1->text(), QString("&Cierra"));
    QCOMPARE(w.Acercade1->text(), QString("&Acerca de..."));
    // The comparison covers the order too. The last entry is a plain action in the bar, not a
    // menu.
    const QList<QAction*> bar{w.Programa1->menuAction(), w.Opciones1->menuAction(), w.Acercade1};
    QCOMPARE(w.MainMenu1->actions(), bar);
    QCOMPARE(w.Opciones1->title(), QString("&Opciones"));
    // The kinds of pattern, literal text checked; a separator; the options,
    // all off; a separator; which files; a separator; the preview. Each item
    // is named after its caption.
    struct Item {
        // Null stands for a separator, whose other fields are then not read.
        QAction* action;
        QString text;
        const char* name;
        bool checked;
        // False for the two entries that open a question instead of switching something on or off.
        bool checkable = true;
    };
    const Item items[] = {
        {w.Textoliteral1, "Texto &literal", "Textoliteral1", true},
        {w.Expresinregular1, "&Expresión regular", "Expresinregular1", false},
        {w.Bytesenhexadecimal1, "&Bytes en hexadecimal", "Bytesenhexadecimal1", false},
        {nullptr, QString(), "", false},
        {w.Incluyesubcarpetas1, "Incluye &subcarpetas", "Incluyesubcarpetas1", false},
        {w.Ignoramaysculas1, "&Ignora mayúsculas", "Ignoramaysculas1", false},
        {w.Palabrascompletas1, "&Palabras completas", "Palabrascompletas1", false},
        {w.Todaslascodificaciones1, "&Todas las codificaciones", "Todaslascodificaciones1", false},
        {nullptr, QString(), "", false},
        {w.Omitearchivosbinarios1, "&Omite archivos binarios", "Omitearchivosbinarios1", false},
        {w.Buscadentro1, "Busca dentro de documentos y &comprimidos", "Buscadentro1", true},
        {w.Omiteocultos1, "Omite oc&ultos", "Omiteocultos1", false},
        {w.Excluye1, "E&xcluye...", "Excluye1", false, false},
        {w.Tamaoyfecha1, "Tamaño y &fecha...", "Tamaoyfecha1", false, false},
        {nullptr, QString(), "", false},
        {w.Vistaprevia1, "&Vista previa", "Vistaprevia1", false},
    };
    // Then "Editor...", which asks for the editor command.
    QCOMPARE(w.Opciones1->actions().size(), qsizetype(std::size(items)) + 1);
    // The table has 16 entries, so the menu must have 17 actions; the loop below covers all but
    // this last one.
    QCOMPARE(w.Opciones1->actions().last(), w.Editor1);
    QCOMPARE(w.Editor1->text(), QString("E&ditor..."));
    QCOMPARE(w.Editor1->objectName(), QString("Editor1"));
    for (std::size_t i = 0; i < std::size(items); ++i) {
        // Taken by position, so an item that moved fails even if its text and name are right.
        QAction* action = w.Opciones1->actions()[qsizetype(i)];
        if (items[i].action == nullptr) {
            QVERIFY(action->isSeparator());
            continue;
        }
        QCOMPARE(action, items[i].action);
        QCOMPARE(action->text(), items[i].text);
        QCOMPARE(action->objectName(), QString(items[i].name));
        QCOMPARE(action->isCheckable(), items[i].checkable);
        // The checked state is compared even where the option is hidden: "Buscadentro1" starts
        // checked in either build.
        QCOMPARE(action->isChecked(), items[i].checked);
        // A build that reads inside nothing hides that option, which disables it.
        const bool offered = action != w.Buscadentro1 || search::InsideAvailable;
        QCOMPARE(action->isVisible(), offered);
        QCOMPARE(action->isEnabled(), offered);
    }

    const ResultsModel& model = *w.Results();
    // With nothing found the grid still has two rows: row 0 with the headers and row 1, which is
    // blank.
    QCOMPARE(model.GridRowCount(), 2);
    const QString headers[] = {"Ruta", "Posiciones", "Citas", "Tamaño"};
    // CellText takes the column first and the row second. The headers come both from row 0 and
    // from headerData, and the two must agree.
    for (int col = 0; col < 4; ++col) {
        QCOMPARE(model.CellText(col, 0), headers[col]);
        QCOMPARE(model.headerData(col, Qt::Horizontal).toString(), headers[col]);
        QCOMPARE(model.CellText(col, 1), QString());
    }
    QVERIFY(!w.StringGrid1->CurrentCell().IsValid());

    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The application has a focus widget only while one of its windows is active, hence the wait
    // above. The cast gives both sides of the comparison one type.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Edit1));
}

void MainWindowTests::hintsAreThoseOfTheWindow() {
    WindowFixture f;
    TForm1& w = *f.form;
    const std::pair<QWidget*, QString> hints[] = {
        {w.Edit1,
         "Establece el texto a buscar: texto literal\nEjemplos: hola · año 2024 · C:\\Windows"},
        {w.DirectoryListBox1, "Presione doble para seleccionar el directorio"},
        {w.Button1, "Busca en los archivos mostrados"},
        {w.FileListBox1, "Presione doble para abrir el archivo"},
        {w.Button2, "Busca en el archivo seleccionado"},
        {w.CheckBox1, "Borra la tabla antes de cada búsqueda"},
        {w.TrackBar1, "Controla los caracteres que serán citados"},
        {w.Button3, "Termina la búsqueda ahora"},
        {w.Label3, QString()},
    };
    // The empty entry for Label3 counts as well: that label must have no hint.
    for (const auto& [widget, hint] : hints) {
        QCOMPARE(widget->toolTip(), hint);
    }
}

void MainWindowTests::captionsAreNotCut() {
    WindowFixture f;
    TForm1& w = *f.form;
    // 50 is the track bar's maximum. The size is adjusted by hand, so that the checks need not
    // wait for the layout to take in the new text.
    w.Label3->setText("Radio de &citas: 50");
    w.Label3->adjustSize();
    const std::pair<QWidget*, QString> captions[] = {
        {w.Label1, w.Label1->text()},   {w.Label3, w.Label3->text()},
        {w.Button1, w.Button1->text()}, {w.Button2, w.Button2->text()},
        {w.Button3, w.Button3->text()}, {w.CheckBox1, w.CheckBox1->text()},
    };
    for (const auto& [widget, caption] : captions) {
        // The access key's '&' is not drawn.
        const int needed =
            QFontMetrics(widget->font()).horizontalAdvance(QString(caption).remove('&'));
        // Measured against the contents rectangle, which leaves out the widget's frame and
        // margins.
        QVERIFY2(needed <= widget->contentsRect().width(), qPrintable(caption));
    }
    // The radius label, at its widest, stays clear of the track bar beside it.
    QVERIFY(w.Label3->geometry().right() < w.TrackBar1->geometry().left());
    QVERIFY(w.Label1->geometry().right() < w.Edit1->geometry().left());
}

// The window at its smallest: the design size.
void ShowAtDesignSize(TForm1& w) {
    // The window opens larger than this on most screens. The window system may apply a new size
    // later, so the size is awaited before a test measures anything.
    w.resize(w.minimumSize());
    QTRY_COMPARE(w.size(), w.minimumSize());
}

void MainWindowTests::firstStartTakesTwoThirdsOfTheScreen_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("frame");
    // Two thirds of 1920 x 1050 is 1280 x 700. Centred, that leaves (1920 - 1280) / 2 = 320 at the
    // left and (1050 - 700) / 2 = 175 above, which the panel's 30 pixels bring to 205.
    QTest::newRow("full HD under a panel")
        << QRect(0, 30, 1920, 1050) << QSize(640, 430) << QRect(320, 205, 1280, 700);
    // This screen begins at x = 1920, so its origin has to be added: 800 of 1200 pixels leave 200
    // on each side, and the window starts at 2120.
    QTest::newRow("second screen")
        << QRect(1920, 0, 1200, 900) << QSize(640, 430) << QRect(2120, 150, 800, 600);
    // Two thirds would be about 533 x 400, below the minimum in both directions. The minimum is
    // taken instead and centred: (800 - 640) / 2 = 80 and (600 - 430) / 2 = 85.
    QTest::newRow("small screen: the smallest size")
        << QRect(0, 0, 800, 600) << QSize(640, 430) << QRect(80, 85, 640, 430);
}

void MainWindowTests::firstStartTakesTwoThirdsOfTheScreen() {
    QFETCH(QRect, available);
    QFETCH(QSize, minimum);
    QFETCH(QRect, frame);
    // The arithmetic is checked on made-up screens first; the window is then compared with the
    // same function's answer for the screen it really opened on.
    QCOMPARE(FirstStartGeometry(available, minimum), frame);

    WindowFixture f;
    TForm1& w = *f.form;
    // Placed by its frame, sized by its client area.
    const QRect expected = FirstStartGeometry(w.screen()->availableGeometry(), w.minimumSize());
    QCOMPARE(w.pos(), expected.topLeft());
    QCOMPARE(w.size(), expected.size());
}

void MainWindowTests::opensAtItsDesignSizeWhichIsItsSmallest() {
    WindowFixture f;
    TForm1& w = *f.form;
    QVERIFY(w.width() >= w.minimumWidth() && w.height() >= w.minimumHeight());
    ShowAtDesignSize(w);
    QCOMPARE(w.size(), w.minimumSize());
    // A maximum above the present size means that the window can grow; with a fixed size the two
    // would be equal.
    QVERIFY(w.maximumSize().width() > w.width() && w.maximumSize().height() > w.height());
    QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!w.statusBar()->isSizeGripEnabled());
    const QSize design = w.size();
    // Qt holds a resize within the minimum size, so asking for half leaves the window as it was.
    w.resize(design / 2);
    QCOMPARE(w.size(), design);
    // The About box keeps its one size.
    QCOMPARE(f.about->minimumSize(), f.about->maximumSize());
}

// Sizes follow the desktop's font: at the design size each control lies where
// the design puts it, scaled by the font's height.
void MainWindowTests::componentsSitAtTheirDesignPlaces() {
    WindowFixture f;
    TForm1& w = *f.form;
    ShowAtDesignSize(w);
    // A font 16 pixels high gives a scale of 1, one 24 pixels high gives 1.5. The window has to
    // use the application's font, or its texts and its sizes would follow different scales.
    QCOMPARE(DesignScale(), QFontMetricsF(QApplication::font()).height() / 16);
    QCOMPARE(w.font(), QApplication::font());
    // Left, top, width, height at the design's scale; labels size themselves,
    // so only their places are fixed. The layouts add up rounded sizes: a
    // place may be off by a pixel or two. Where the desktop's style needs
    // more room than the design gives (a caption wider in its font, a taller
    // box), the window is as much larger, and what lies beyond moves by as
    // much: the text box and the table take the difference.
    const std::tuple<QWidget*, int, int, int, int> places[] = {
        {w.Edit1, 56, 8, 449, 24},
        {w.DriveComboBox1, 8, 40, 145, 22},
        {w.DirectoryListBox1, 8, 72, 145, 97},
        {w.Button1, 24, 176, 113, 25},
        {w.FilterComboBox1, 8, 208, 145, 24},
        {w.FileListBox1, 8, 240, 145, 97},
        {w.StringGrid1, 160, 40, 457, 297},
        {w.Button2, 24, 344, 113, 25},
        {w.CheckBox1, 176, 344, 65, 17},
        {w.TrackBar1, 368, 344, 65, 25},
        {w.Button3, 448, 344, 153, 25},
        {w.Bevel1, 0, 0, 0, 2},
        {w.Label1, 8, 8, 0, 0},
        {w.Label3, 256, 344, 0, 0},
    };
    // The design's client area is 626 x 374. What the window has beyond that, scaled, is the slack
    // that the places below may use.
    const QSize larger = w.centralWidget()->size() - QSize(DesignPx(626), DesignPx(374));
    const QByteArray by =
        QByteArray::number(larger.width()) + "x" + QByteArray::number(larger.height()) + " pixels";
    // Two pixels less is put down to rounding. The upper bounds keep the slack itself small, as a
    // large one would let nearly every place pass.
    QVERIFY2(larger.width() >= -2 && larger.width() < DesignPx(60), by.constData());
    QVERIFY2(larger.height() >= -2 && larger.height() < DesignPx(30), by.constData());
    // Accepts from two pixels under the design value to two pixels over design plus slack. With a
    // design value of 176 and a slack of 4, that is 174 to 182.
    const auto within = [](int actual, int design, int slack) {
        return actual >= design - 2 && actual <= design + slack + 2;
    };
    for (const auto& [widget, left, top, width, height] : places) {
        const QRect place = InClient(w, widget);
        // These two absorb the whole surplus, so their sizes may differ by all of it. The other
        // controls may only be as much larger as a style could need: 10 design pixels in width, 8
        // in height.
        const bool takesTheRoom = widget == w.Edit1 || widget == w.StringGrid1;
        QVERIFY2(within(place.left(), DesignPx(left), larger.width()) &&
                     within(place.top(), DesignPx(top), larger.height()),
                 qPrintable(widget->objectName()));
        // Zero in the table means that the size is not checked here, as for the labels. The width
        // of Bevel1 is compared with the client area after the loop.
        QVERIFY2(width == 0 || within(place.width(), DesignPx(width),
                                      takesTheRoom ? larger.width() : DesignPx(10)),
                 qPrintable(widget->objectName()));
        QVERIFY2(height == 0 || within(place.height(), DesignPx(height),
                                       takesTheRoom ? larger.height() : DesignPx(8)),
                 qPrintable(widget->objectName()));
    }
    QCOMPARE(w.Bevel1->width(), w.centralWidget()->width());
    QVERIFY(w.statusBar()->height() >= DesignPx(19));
}

// The three rows cover growth in both directions, growth in width alone, where the extra height
// must be zero for every control, and a size that the window system picks.
void MainWindowTests::layoutFollowsTheWindowSize_data() {
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<double>("widthFactor");
    QTest::addColumn<double>("heightFactor");
    QTest::newRow("twice the design size") << false << 2.0 << 2.0;
    QTest::newRow("wider only") << false << 1.8 << 1.0;
    // The factors are not used when the window is maximized.
    QTest::newRow("maximized") << true << 0.0 << 0.0;
}

// Measures the controls at the design size, enlarges the window, then checks where the extra
// pixels went. The expected values come from the growth of the client area, so they hold for any
// font or screen.
void MainWindowTests::layoutFollowsTheWindowSize() {
    QFETCH(bool, maximized);
    QFETCH(double, widthFactor);
    QFETCH(double, heightFactor);
    WindowFixture f;
    TForm1& w = *f.form;
    ShowAtDesignSize(w);
    // A reference, so it gives the new size after the resize, while the sizes taken below are
    // copies that keep the design's values.
    const QWidget& client = *w.centralWidget();
    const QSize designClient = client.size();
    const int designColumn = w.DirectoryListBox1->width();
    const QSize designGrid = w.StringGrid1->size();
    const int designEdit = w.Edit1->width();
    const int designListsHeight = w.DirectoryListBox1->height() + w.FileListBox1->height();
    // Measured from the bottom edge, because the bottom row has to keep this distance when the
    // height grows.
    const int designButton3Gap = client.height() - InClient(w, w.Button3).top();
    if (maximized) {
        w.showMaximized();
        QTRY_VERIFY(w.isMaximized());
        // The state may change before the new size has arrived, so the growth is awaited as well.
        QTRY_VERIFY(client.width() > designClient.width());
    } else {
        const QSize size(qRound(w.width() * widthFactor), qRound(w.height() * heightFactor));
        w.resize(size);
        QTRY_COMPARE(w.size(), size);
    }
    const QSize extra = client.size() - designClient;

    // The controls that must neither overlap nor leave the client area. Bevel1 and the splitter
    // are not among them.
    const QList<QWidget*> controls{
        w.Label1,    w.Edit1,           w.Label2,       w.DriveComboBox1, w.DirectoryListBox1,
        w.Button1,   w.FilterComboBox1, w.FileListBox1, w.Button2,        w.StringGrid1,
        w.CheckBox1, w.Label3,          w.TrackBar1,    w.Button3};
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QRect place = InClient(w, controls[i]);
        QVERIFY2(client.rect().contains(place), qPrintable(controls[i]->objectName()));
        // Starting after i compares each pair once and no control with itself: 14 controls make 91
        // pairs.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QVERIFY2(!place.intersects(InClient(w, controls[j])),
                     qPrintable(controls[i]->objectName() + " over " + controls[j]->objectName()));
        }
    }
    // The text box takes the extra width; the folder column keeps its share
    // (a fifth at least) and room for ordinary folder names, the table takes
    // the rest of the room; the lists share the extra height, and the bottom
    // row keeps to the bottom.
    QCOMPARE(w.Edit1->width(), designEdit + extra.width());
    // What the folder column gained is taken off the table's growth below. If the client area is
    // 600 pixels wider and the column took 80, the table must have gained 520.
    const int columnGrowth = w.DirectoryListBox1->width() - designColumn;
    QVERIFY(columnGrowth >= 0);
    QVERIFY(w.FileListBox1->width() == w.DirectoryListBox1->width());
    // Two pixels are allowed for rounding: with a splitter 1000 pixels wide, the column must have
    // at least 198.
    QVERIFY2(w.DirectoryListBox1->width() + 2 >= w.Splitter1->width() / 5,
             qPrintable(QString::number(w.DirectoryListBox1->width())));
    // Room for 24 average characters, less the frame on both sides. At 7 pixels a character and a
    // frame of 1, that is 168 - 2 = 166 pixels.
    QVERIFY(w.DirectoryListBox1->width() >=
            24 * w.DirectoryListBox1->fontMetrics().averageCharWidth() -
                2 * w.DirectoryListBox1->frameWidth());
    QCOMPARE(w.StringGrid1->size(), designGrid + extra - QSize(columnGrowth, 0));
    // The sum has to match exactly, but an odd number of extra pixels cannot be halved, so the two
    // lists may differ by one.
    QCOMPARE(w.DirectoryListBox1->height() + w.FileListBox1->height(),
             designListsHeight + extra.height());
    QVERIFY(std::abs(w.DirectoryListBox1->height() - w.FileListBox1->height()) <= 1);
    QCOMPARE(client.height() - InClient(w, w.Button3).top(), designButton3Gap);
    // "Citas" takes the width that the other columns leave.
    const ResultsGrid& grid = *w.StringGrid1;
    // The four widths have to fill the viewport exactly: less would leave a gap at the right, more
    // would push a column out of view.
    QCOMPARE(grid.ColumnWidth(0) + grid.ColumnWidth(1) + grid.ColumnWidth(2) + grid.ColumnWidth(3),
             grid.viewport()->width());
}

// A long status text is elided; the window keeps its size and its smallest size.
void MainWindowTests::longStatusTextKeepsTheWindowsSize() {
    WindowFixture f;
    TForm1& w = *f.form;
    const QSize size = w.size();
    const QSize smallest = w.minimumSize();
    const QString longText = "Revisando: /" + QString(400, 'x') + "/final.txt";
    w.SetStatus(longText);
    QCoreApplication::processEvents();
    QCOMPARE(w.size(), size);
    QCOMPARE(w.minimumSize(), smallest);
    // Only the drawing is elided: all 422 characters come back from StatusText.
    QCOMPARE(w.StatusText(), longText);
    // The summary keeps its whole width beside it.
    f.Write("a.txt", "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    // Set again after the search, which puts its own text on the status line. Now the long text
    // and the summary compete for the width.
    w.SetStatus(longText);
    QCoreApplication::processEvents();
    const QWidget& summary = *w.findChild<QWidget*>("SummaryPanel");
    QVERIFY(summary.width() >= summary.fontMetrics().horizontalAdvance(w.SummaryText()));
    QCOMPARE(w.size(), size);
}

void MainWindowTests::tabVisitsTheControlsInOrder() {
    WindowFixture f;
    TForm1& w = *f.form;
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The starting point of the round; the order below ends here again.
    w.Edit1->setFocus();
    // "Detiene" is disabled while idle, so Tab passes it by.
    const QWidget* order[] = {
        w.DriveComboBox1, w.DirectoryListBox1, w.Button1,   w.FilterComboBox1, w.FileListBox1,
        w.Button2,        w.StringGrid1,       w.CheckBox1, w.TrackBar1,       w.Edit1};
    for (const QWidget* next : order) {
        // The key goes to whatever has the focus at that moment, so one wrong stop makes the check
        // fail at once. Tab also has to leave the grid and not step through its cells.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void MainWindowTests::enterSearchesAndEscapeWhileIdleDoesNothing() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    // Escape comes before the search, with a text already typed: it must neither close the window
    // nor start anything, so the grid keeps its two rows.
    QTest::keyClick(w.Edit1, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QCOMPARE(w.Results()->GridRowCount(), 2);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    // Three rows now: the headers, the one match and the blank row at the end.
    QCOMPARE(w.Results()->GridRowCount(), 3);
    QCOMPARE(w.StatusText(), QString("Archivos encontrados: 1"));
    // Enter in the text box must search without help from a default button.
    for (QPushButton* button : {w.Button1, w.Button2, w.Button3}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

// Every menu and item has an access key of its own; Alt and F10 reach the
// menu bar; Ctrl+E exports and Ctrl+Q closes.
void MainWindowTests::keyboardReachesEveryCommand() {
    WindowFixture f;
    TForm1& w = *f.form;
    const QList<QList<QAction*>> menus{w.MainMenu1->actions(), w.Programa1->actions(),
                                       w.Opciones1->actions(), w.Actions()->PopupMenu1->actions()};
    for (const QList<QAction*>& items : menus) {
        // A new set for each menu: keys have to differ within one menu, while two menus may use
        // the same letter.
        QSet<QChar> keys;
        for (const QAction* item : items) {
            // A separator has no caption, so it would fail the check for an access key.
            if (item->isSeparator()) {
                continue;
            }
            const qsizetype amp = item->text().indexOf('&');
            // The '&' must have a character after it, since the next line reads that character.
            QVERIFY2(amp >= 0 && amp + 1 < item->text().size(), qPrintable(item->text()));
            const QChar key = item->text().at(amp + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(item->text()));
            keys.insert(key);
        }
    }
    QCOMPARE(w.Exportaresultados1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(w.Cierra1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Sent to the text box, where the focus usually is, to show that F10 works from there.
    QTest::keyClick(w.Edit1, Qt::Key_F10);
    QTRY_VERIFY(w.Programa1->isVisible());
    QTest::keyClick(w.Programa1, Qt::Key_Escape);
    QTest::keyClick(w.Programa1, Qt::Key_Escape);
    QTRY_VERIFY(!w.Programa1->isVisible());
    // The offscreen platform may leave the closed menu as the active window.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    w.Edit1->setFocus();
    // Alt goes down and up with no other key between, which is what moves the focus to the menu
    // bar; Alt with a letter would be an access key. As on a real keyboard, the release no longer
    // carries the modifier.
    QTest::keyPress(w.Edit1, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w.Edit1, Qt::Key_Alt, Qt::NoModifier);
    QTRY_VERIFY(w.MainMenu1->hasFocus());
    QCOMPARE(w.MainMenu1->activeAction(), w.Programa1->menuAction());
    QTest::keyClick(w.MainMenu1, Qt::Key_Escape);
    QTRY_VERIFY(!w.MainMenu1->hasFocus());

    // A search comes first, so that there are results to export.
    f.Write("a.txt", "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QString exported;
    // Stands in for the file dialog, which would otherwise wait for a user. The variable is filled
    // only when the shortcut asks for a file: if Ctrl+E does nothing it stays empty, and the check
    // for the file fails.
    w.Actions()->ChooseExportFile = [&] {
        exported = f.dir.filePath("r.csv");
        return exported;
    };
    QTest::keyClick(w.Edit1, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(QFile::exists(exported));
    // Last, because it closes the window.
    QTest::keyClick(w.Edit1, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.isVisible());
}

// What a screen reader gets: every control named, and the results as a table
// with headers and readable cells.
void MainWindowTests::screenReadersGetNamesAndTheTable() {
    WindowFixture f;
    TForm1& w = *f.form;
    // Names are read without the '&' of the captions. The track bar's name also leaves out the
    // number that its label shows, so it stays the same when the value changes.
    const std::pair<QWidget*, QString> names[] = {
        {w.Edit1, "Texto:"},
        {w.DirectoryListBox1, "Carpetas"},
        {w.FileListBox1, "Archivos"},
        {w.TrackBar1, "Radio de citas"},
        {w.StringGrid1, "Resultados"},
        {w.findChild<QWidget*>("StatusPanel"), "Estado"},
        {w.findChild<QWidget*>("SummaryPanel"), "Resumen de la búsqueda"},
        {w.Button1, "Busca aquí"},
        {w.CheckBox1, "Limpia"},
    };
    for (const auto& [widget, name] : names) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(control != nullptr);
        QCOMPARE(control->text(QAccessible::Name), name);
    }
    QCOMPARE(w.Label1->buddy(), w.Edit1);

    // Two matches in one file and one in another, so that the table has both neighbouring matches
    // and a separator.
    f.Write("a.txt", "hola y hola");
    f.Write("b.txt", "adios hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(w.StringGrid1);
    QCOMPARE(grid->role(), QAccessible::Table);
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 5);  // a.txt twice, a separator, b.txt, the empty last row
    QCOMPARE(table->columnCount(), 4);
    QCOMPARE(table->columnDescription(2), QString("Citas"));
    // The children include the header row: 5 rows and 1 of headers, times 4 columns, make 24.
    QCOMPARE(grid->childCount(), 6 * 4);
    // Children run row by row from the headers on, so child 3 is the header of the last column.
    QCOMPARE(grid->child(3)->role(), QAccessible::ColumnHeader);
    QCOMPARE(grid->child(3)->text(QAccessible::Name), QString("Tamaño"));

    // Rows here start at 0 below the headers, and the row comes before the column: this is the
    // quote of the second match in a.txt.
    QAccessibleInterface* quote = table->cellAt(1, 2);
    QCOMPARE(quote->role(), QAccessible::Cell);
    QCOMPARE(quote->text(QAccessible::Name), QString("hola y [hola]"));
    // The same cell in two ways of counting. The table's row 3 is row 4 of the grid, where row 0
    // holds the headers, and Cell takes the column first.
    QCOMPARE(table->cellAt(3, 0)->text(QAccessible::Name), f.Cell(0, 4));
    // One row of headers and one of results come before it, 8 children, and column 2 makes it 10.
    // Both directions have to agree, and child must give back the very object that cellAt gave.
    QCOMPARE(grid->indexOfChild(quote), 2 * 4 + 2);
    QCOMPARE(grid->child(2 * 4 + 2), quote);
    QAccessibleTableCellInterface* cell = quote->tableCellInterface();
    QCOMPARE(cell->rowIndex(), 1);
    QCOMPARE(cell->columnIndex(), 2);
    QCOMPARE(cell->columnHeaderCells().value(0)->text(QAccessible::Name), QString("Citas"));
    QVERIFY(!cell->isSelected());

    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Grid row 2 is the table's row 1, so the click lands on the cell held in "quote".
    QTest::mouseClick(w.StringGrid1->viewport(), Qt::LeftButton, {},
                      w.StringGrid1->CellRect({2, 2}).center());
    // The cell was obtained before the click, so it has to look up the selection each time it is
    // asked.
    QVERIFY(cell->isSelected());
    QVERIFY(quote->state().focused);
    QCOMPARE(grid->focusChild(), quote);
    QCOMPARE(table->selectedCellCount(), 1);
    QTest::keyClick(w.StringGrid1, Qt::Key_A, Qt::ControlModifier);
    // All 20 cells, the separator and the blank last row included; the headers are not counted.
    QCOMPARE(table->selectedCellCount(), 5 * 4);
    QVERIFY(table->isRowSelected(3));
}

// Qt's own texts, such as the text box's context menu and the save dialog,
// speak Spanish whatever the locale.
void MainWindowTests::qtSpeaksSpanish() {
    // Succeeds because main builds a TApplication; with a plain QApplication the cast would give
    // null.
    auto* application = qobject_cast<TApplication*>(QCoreApplication::instance());
    QVERIFY(application->QtTranslated());
    WindowFixture f;
    // createStandardContextMenu leaves the menu to its caller, so the pointer deletes it.
    const std::unique_ptr<QMenu> menu(f.form->Edit1->createStandardContextMenu());
    QStringList items;
    for (const QAction* item : menu->actions()) {
        // The item's text may carry its shortcut after a tab; only the part before it is compared.
        items << item->text().section('\t', 0, 0);
    }
    QVERIFY2(items.contains("&Deshacer") && items.contains("&Pegar"), qPrintable(items.join(',')));
    // With no translation loaded, translate returns the English source text, so this comparison
    // shows that Qt's own catalogue is in use.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"),
             QString("&Nombre de fichero:"));
}

void MainWindowTests::trackBarLooksDisabledWhileDisabled() {
    WindowFixture f;
    // The same slider at the same size and value is drawn twice, so only the disabled state can
    // make the pictures differ.
    QSlider& slider = *f.form->TrackBar1;
    const QImage enabled = slider.grab().toImage();
    slider.setEnabled(false);
    const QImage disabled = slider.grab().toImage();
    QVERIFY(enabled != disabled);
}

void MainWindowTests::outsideTextIsShownAsPlainText() {
    WindowFixture f;
    TForm1& w = *f.form;
#ifdef _WIN32
    const QByteArray name = "x.txt";  // Windows names have no '<' or '>'
#else
    // The name looks like markup, and so does the file's content: if any control took it for rich
    // text, the tags would vanish from view.
    const QByteArray name = "<b>x<b>.txt";
#endif
    const QByteArray path = f.Write(name, "<i>hola</i>");
    f.ShowDirectory();
    QCOMPARE(w.FileListBox1->ItemText(0), QString::fromUtf8(name));
    f.TypeSearchText("hola");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(f.Cell(0, 1), QString::fromUtf8(path));
    // The quote keeps the file's tags as text and puts its brackets around the match alone.
    QCOMPARE(f.Cell(2, 1), QString("<i>[hola]</i>"));
    // A QLabel decides by itself whether a text looks like markup unless told otherwise, so each
    // label in the window has to be set to plain text, including those that are empty now.
    for (QLabel* label : w.findChildren<QLabel*>()) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

// A path 25,000 folders deep: the status line shows its start and its file's
// name, and the window keeps its size.
void MainWindowTests::longStatusKeepsTheWindowsSize() {
    WindowFixture f;
    TForm1& w = *f.form;
    // Lets the start's pending events finish, so that the size read next is the settled one.
    QApplication::processEvents();
    const QSize size = w.size();
    // 25,000 times two characters and the file's name: over 50,000 characters in one status text.
    const QString path = QString("/d").repeated(25000) + "/nota.txt";
    w.SetStatus("Revisando: " + path);
    // Whatever the new text sets off, the layouts' requests and the window's
    // resize, is handled before the size is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    QCOMPARE(w.size(), size);
    // Here the text itself is shortened, not just its drawing: StatusText gives back at most 1,000
    // characters, with the start and the end kept and an ellipsis (U+2026) for what was taken out.
    const QString shown = w.StatusText();
    QVERIFY2(shown.size() <= 1000, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.startsWith("Revisando: /d/d/d"));
    QVERIFY(shown.endsWith("/d/d/nota.txt"));
    QVERIFY(shown.contains(QChar(0x2026)));
}

// The five ways to answer the box, and whether the window is still open afterwards. Only OK and
// Enter go on; closing the box in any other way counts as Cancel.
void MainWindowTests::escapingExceptionAsksWhetherToGoOn_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("keepsRunning");
    QTest::newRow("OK button") << "ok" << true;
    QTest::newRow("Enter at once") << "enter" << true;
    QTest::newRow("Cancel button") << "cancel" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("close box") << "close" << false;
}

void MainWindowTests::escapingExceptionAsksWhetherToGoOn() {
    QFETCH(QString, answer);
    QFETCH(bool, keepsRunning);
    WindowFixture f;
    QString title;
    QString text;
    bool okIsDefaultAndFocused = false;
    // Set up before the failure is raised: the box is modal, so the answer has to come from
    // within, while it is open. What the box showed is copied to local variables and compared
    // after it is gone.
    AnswerNextModal([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        QVERIFY(box != nullptr);
        title = box->windowTitle();
        text = box->text();
        QVERIFY(box->icon() == QMessageBox::Critical);
        // Read before any answer is given. The "Enter at once" row relies on it, as it presses
        // Return without choosing a button first.
        okIsDefaultAndFocused = box->defaultButton() == box->button(QMessageBox::Ok) &&
                                box->focusWidget() == box->button(QMessageBox::Ok);
        if (answer == "ok") {
            box->button(QMessageBox::Ok)->click();
        } else if (answer == "cancel") {
            box->button(QMessageBox::Cancel)->click();
        } else if (answer == "enter") {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (answer == "escape") {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            // The remaining row, "close".
            box->close();
        }
    });
    // A fault no handler foresaw, escaping an event handler. (A folder that
    // vanished is an ordinary condition, told on the status line.)
    QTimer::singleShot(0, [] { ReportingFailures([] { throw std::runtime_error("lost"); }); });
    // Waiting runs the event loop, which fires the timer and opens the box. The title stays empty
    // until the box has been seen, so it also tells that the box appeared.
    QTRY_VERIFY(!title.isEmpty());
    QCOMPARE(title, QString("Error"));
    // The exception's own text, "lost", stands in the message.
    QCOMPARE(text, QString("Error inesperado: lost\n¿Desea continuar usando esta aplicación?"));
    QVERIFY(okIsDefaultAndFocused);
    // Awaited, because the window may close only after the box has returned its answer.
    QTRY_COMPARE(f.form->isVisible(), keepsRunning);
}

void MainWindowTests::aboutBoxIsModelessAndReused() {
    WindowFixture f;
    TForm1& w = *f.form;
    // The box exists already, so it has to find its place when it is shown: one centred when it
    // was built would now be off.
    w.resize(w.width() + 300, w.height() + 100);
    w.Acercade1->trigger();
    QVERIFY(f.about->isVisible());
    QVERIFY(!f.about->isModal());
    // Centred on the main window, showing the version it was built as.
    QVERIFY2(
        (f.about->frameGeometry().center() - w.frameGeometry().center()).manhattanLength() <= 4,
        qPrintable(QString("%1,%2 %3,%4")
                       .arg(f.about->frameGeometry().center().x())
                       .arg(f.about->frameGeometry().center().y())
                       .arg(w.frameGeometry().center().x())
                       .arg(w.frameGeometry().center().y())));
    QVERIFY(f.about->Label3->text().contains(QApplication::applicationVersion()));
    // Needed for the check above to mean something, since every text contains an empty string.
    QVERIFY(!QApplication::applicationVersion().isEmpty());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QTest::keyClicks(w.Edit1, "abc");  // the main window stays usable
    QCOMPARE(w.Label2->text(), QString("Caracteres: 3"));
    // The button only hides the box; the main window stays, and the next trigger shows the box
    // again.
    QTest::mouseClick(f.about->Button1, Qt::LeftButton);
    QVERIFY(!f.about->isVisible());
    QVERIFY(w.isVisible());
    w.Acercade1->trigger();
    QVERIFY(f.about->isVisible());
    // Form2 has to point to the fixture's box, so that no second one is made.
    QCOMPARE(Form2, f.about.get());
    // Escape and Enter close it too.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        // In the first round the box is still open from before; in the second it was closed by
        // Escape and is shown again.
        w.Acercade1->trigger();
        // The key goes to the widget with the focus, so the box has to be active first, or the
        // main window might get it.
        QVERIFY(QTest::qWaitForWindowActive(f.about.get()));
        QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(!f.about->isVisible());
    }
}

int main(int argc, char** argv) {
    // Has to be a TApplication, as the test of Qt's Spanish texts casts the running application to
    // it. It must also outlive the windows that the tests build.
    TApplication application(argc, argv);
    MainWindowTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "MainWindowTests.moc"
