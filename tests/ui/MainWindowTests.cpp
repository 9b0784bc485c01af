// The main window as it starts, its texts and settings, the exception
// confirmation and the About box, driven through the real widgets.
#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <stdexcept>
#include <tuple>

#include "WindowTestSupport.h"
#include "ui/common/DesignScale.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/TApplication.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

class MainWindowTests : public QObject {
    Q_OBJECT

  private slots:
    void startsIdleWithEveryComponentNamed();
    void hintsAreThoseOfTheWindow();
    void captionsAreNotCut();
    void sizeIsFixedAndNotMaximizable();
    void componentsSitAtTheirDesignPlaces();
    void tabVisitsTheControlsInOrder();
    void enterAndEscapeDoNothing();
    void outsideTextIsShownAsPlainText();
    void escapingExceptionAsksWhetherToGoOn_data();
    void escapingExceptionAsksWhetherToGoOn();
    void aboutBoxIsModelessAndReused();
};

void MainWindowTests::startsIdleWithEveryComponentNamed() {
    WindowFixture f;
    TForm1& w = *f.form;
    QCOMPARE(w.windowTitle(), QString("Tivoza"));
    QCOMPARE(w.objectName(), QString("Form1"));
    const char* names[] = {"MainMenu1",       "Programa1",      "Cierra1",           "Bevel1",
                           "Edit1",           "DriveComboBox1", "DirectoryListBox1", "Button1",
                           "FilterComboBox1", "FileListBox1",   "Button2",           "StringGrid1",
                           "Label1",          "CheckBox1",      "StatusBar1",        "Label2",
                           "TrackBar1",       "Label3",         "Button3",           "Acercade1"};
    for (const char* name : names) {
        QVERIFY2(w.findChild<QObject*>(name) != nullptr, name);
    }

    QCOMPARE(w.Edit1->text(), QString());
    QCOMPARE(w.Label1->text(), QString("Texto:"));
    QCOMPARE(w.Label2->text(), QString());
    QCOMPARE(w.Label3->text(), QString("Radio de citas: 10"));
    QCOMPARE(w.Button1->text(), QString("Busca aquí"));
    QCOMPARE(w.Button2->text(), QString("Revisa este"));
    QCOMPARE(w.Button3->text(), QString("Detiene"));
    QCOMPARE(w.CheckBox1->text(), QString("Limpia"));
    QVERIFY(w.CheckBox1->isChecked());
    QCOMPARE(w.TrackBar1->value(), 10);
    QCOMPARE(w.TrackBar1->minimum(), 10);
    QCOMPARE(w.TrackBar1->maximum(), 50);
    QCOMPARE(w.TrackBar1->pageStep(), 2);
    QVERIFY(!w.Button3->isEnabled());
    for (QWidget* input : std::initializer_list<QWidget*>{
             w.Edit1, w.DriveComboBox1, w.DirectoryListBox1, w.Button1, w.FilterComboBox1,
             w.FileListBox1, w.Button2, w.CheckBox1, w.TrackBar1}) {
        QVERIFY2(input->isEnabled(), qPrintable(input->objectName()));
    }
    QCOMPARE(w.StatusText(), QString());
    QCOMPARE(w.FilesFound, 0);
    QCOMPARE(w.FilterComboBox1->currentText(), QString("Todos"));
    QCOMPARE(w.FileListBox1->Mask(), QString("*.*"));
    QCOMPARE(w.Programa1->title(), QString("Programa"));
    QCOMPARE(w.Cierra1->text(), QString("Cierra"));
    QCOMPARE(w.Acercade1->text(), QString("Acerca de..."));

    const ResultsModel& model = *w.Results();
    QCOMPARE(model.GridRowCount(), 2);
    const QString headers[] = {"Ruta", "Posiciones", "Citas", "Tamaño"};
    for (int col = 0; col < 4; ++col) {
        QCOMPARE(model.CellText(col, 0), headers[col]);
        QCOMPARE(model.headerData(col, Qt::Horizontal).toString(), headers[col]);
        QCOMPARE(model.CellText(col, 1), QString());
    }
    QVERIFY(!w.StringGrid1->CurrentCell().IsValid());

    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Edit1));
}

void MainWindowTests::hintsAreThoseOfTheWindow() {
    WindowFixture f;
    TForm1& w = *f.form;
    const std::pair<QWidget*, QString> hints[] = {
        {w.Edit1, "Establece el texto a buscar"},
        {w.DirectoryListBox1, "Presione doble para seleccionar el directorio"},
        {w.Button1, "Busca en los archivos mostrados"},
        {w.FileListBox1, "Presione doble para abrir el archivo"},
        {w.Button2, "Busca en el archivo seleccionado"},
        {w.CheckBox1, "Borra la tabla antes de cada búsqueda"},
        {w.TrackBar1, "Controla los caracteres que serán citados"},
        {w.Button3, "Termina la búsqueda ahora"},
        {w.Label3, QString()},
    };
    for (const auto& [widget, hint] : hints) {
        QCOMPARE(widget->toolTip(), hint);
    }
}

void MainWindowTests::captionsAreNotCut() {
    WindowFixture f;
    TForm1& w = *f.form;
    w.Label3->setText("Radio de citas: 50");
    w.Label3->adjustSize();
    const std::pair<QWidget*, QString> captions[] = {
        {w.Label1, w.Label1->text()},   {w.Label3, w.Label3->text()},
        {w.Button1, w.Button1->text()}, {w.Button2, w.Button2->text()},
        {w.Button3, w.Button3->text()}, {w.CheckBox1, w.CheckBox1->text()},
    };
    for (const auto& [widget, caption] : captions) {
        const int needed = QFontMetrics(widget->font()).horizontalAdvance(caption);
        QVERIFY2(needed <= widget->contentsRect().width(), qPrintable(caption));
    }
    // The radius label, at its widest, stays clear of the track bar beside it.
    QVERIFY(w.Label3->geometry().right() < w.TrackBar1->geometry().left());
    QVERIFY(w.Label1->geometry().right() < w.Edit1->geometry().left());
}

void MainWindowTests::sizeIsFixedAndNotMaximizable() {
    WindowFixture f;
    TForm1& w = *f.form;
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!w.statusBar()->isSizeGripEnabled());
}

void MainWindowTests::componentsSitAtTheirDesignPlaces() {
    WindowFixture f;
    TForm1& w = *f.form;
    // Left, top, width, height at the design resolution; labels size
    // themselves, so only their places are fixed.
    const std::tuple<QWidget*, int, int, int, int> places[] = {
        {w.Bevel1, 0, 0, 625, 2},           {w.Edit1, 56, 8, 449, 24},
        {w.DriveComboBox1, 8, 40, 145, 22}, {w.DirectoryListBox1, 8, 72, 145, 97},
        {w.Button1, 24, 176, 113, 25},      {w.FilterComboBox1, 8, 208, 145, 24},
        {w.FileListBox1, 8, 240, 145, 97},  {w.StringGrid1, 160, 40, 457, 297},
        {w.Button2, 24, 344, 113, 25},      {w.CheckBox1, 176, 344, 65, 17},
        {w.TrackBar1, 368, 344, 65, 25},    {w.Button3, 448, 344, 153, 25},
    };
    for (const auto& [widget, left, top, width, height] : places) {
        QCOMPARE(widget->geometry(),
                 QRect(DesignPx(left), DesignPx(top), DesignPx(width), DesignPx(height)));
    }
    const std::tuple<QLabel*, int, int> labels[] = {
        {w.Label1, 8, 8}, {w.Label2, 523, 8}, {w.Label3, 256, 344}};
    for (const auto& [label, left, top] : labels) {
        QCOMPARE(label->pos(), QPoint(DesignPx(left), DesignPx(top)));
    }
    QCOMPARE(w.centralWidget()->size(), QSize(DesignPx(626), DesignPx(374)));
    QCOMPARE(w.statusBar()->height(), DesignPx(19));
}

void MainWindowTests::tabVisitsTheControlsInOrder() {
    WindowFixture f;
    TForm1& w = *f.form;
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.Edit1->setFocus();
    // "Detiene" is disabled while idle, so Tab passes it by.
    const QWidget* order[] = {
        w.DriveComboBox1, w.DirectoryListBox1, w.Button1,   w.FilterComboBox1, w.FileListBox1,
        w.Button2,        w.StringGrid1,       w.CheckBox1, w.TrackBar1,       w.Edit1};
    for (const QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void MainWindowTests::enterAndEscapeDoNothing() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QTest::keyClick(w.Edit1, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QCOMPARE(w.Results()->GridRowCount(), 2);
    for (QPushButton* button : {w.Button1, w.Button2, w.Button3}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        QVERIFY(!button->text().contains('&'));
    }
    for (QAction* action : {w.Cierra1, w.Acercade1, w.Programa1->menuAction()}) {
        QVERIFY(action->shortcut().isEmpty());
        QVERIFY(!action->text().contains('&'));
    }
}

void MainWindowTests::outsideTextIsShownAsPlainText() {
    WindowFixture f;
    TForm1& w = *f.form;
    const QByteArray path = f.Write("<b>x<b>.txt", "<i>hola</i>");
    f.ShowDirectory();
    QCOMPARE(w.FileListBox1->item(0)->text(), QString("<b>x<b>.txt"));
    f.TypeSearchText("hola");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(f.Cell(0, 1), QString::fromUtf8(path));
    QCOMPARE(f.Cell(2, 1), QString("<i>[hola]</i>"));
    for (QLabel* label : w.findChildren<QLabel*>()) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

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
    AnswerNextModal([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        QVERIFY(box != nullptr);
        title = box->windowTitle();
        text = box->text();
        QVERIFY(box->icon() == QMessageBox::Critical);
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
            box->close();
        }
    });
    QTimer::singleShot(0, f.form.get(), [] { throw std::runtime_error("handler failed"); });
    QTRY_VERIFY(!title.isEmpty());
    QCOMPARE(title, QString("Error"));
    QCOMPARE(text, QString("¿Desea continuar usando esta aplicación?"));
    QVERIFY(okIsDefaultAndFocused);
    QTRY_COMPARE(f.form->isVisible(), keepsRunning);
}

void MainWindowTests::aboutBoxIsModelessAndReused() {
    WindowFixture f;
    TForm1& w = *f.form;
    w.Acercade1->trigger();
    QVERIFY(f.about->isVisible());
    QVERIFY(!f.about->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QTest::keyClicks(w.Edit1, "abc");  // the main window stays usable
    QCOMPARE(w.Label2->text(), QString("Caracteres: 3"));
    QTest::mouseClick(f.about->Button1, Qt::LeftButton);
    QVERIFY(!f.about->isVisible());
    QVERIFY(w.isVisible());
    w.Acercade1->trigger();
    QVERIFY(f.about->isVisible());
    QCOMPARE(Form2, f.about.get());
}

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    MainWindowTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "MainWindowTests.moc"
