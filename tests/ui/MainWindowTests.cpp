// The main window as it starts, its texts and settings, the exception
// confirmation and the About box, driven through the real widgets.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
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
    void opensAtItsDesignSizeWhichIsItsSmallest();
    void componentsSitAtTheirDesignPlaces();
    void growingKeepsControlsInsideAndApart_data();
    void growingKeepsControlsInsideAndApart();
    void tabVisitsTheControlsInOrder();
    void enterSearchesAndEscapeWhileIdleDoesNothing();
    void trackBarLooksDisabledWhileDisabled();
    void outsideTextIsShownAsPlainText();
    void longStatusKeepsTheWindowsSize();
    void escapingExceptionAsksWhetherToGoOn_data();
    void escapingExceptionAsksWhetherToGoOn();
    void aboutBoxIsModelessAndReused();
};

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
    const QList<QAction*> bar{w.Programa1->menuAction(), w.Opciones1->menuAction(), w.Acercade1};
    QCOMPARE(w.MainMenu1->actions(), bar);
    QCOMPARE(w.Opciones1->title(), QString("Opciones"));
    const std::pair<QAction*, QString> options[] = {
        {w.Incluyesubcarpetas1, "Incluye subcarpetas"},
        {w.Ignoramaysculas1, "Ignora mayúsculas"},
        {w.Todaslascodificaciones1, "Todas las codificaciones"},
    };
    QCOMPARE(w.Opciones1->actions().size(), qsizetype(std::size(options)));
    for (std::size_t i = 0; i < std::size(options); ++i) {
        QAction* option = options[i].first;
        QCOMPARE(w.Opciones1->actions()[qsizetype(i)], option);
        QCOMPARE(option->text(), options[i].second);
        QVERIFY(option->isCheckable());
        QVERIFY(!option->isChecked());
        QVERIFY(option->isEnabled());
    }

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

void MainWindowTests::opensAtItsDesignSizeWhichIsItsSmallest() {
    WindowFixture f;
    TForm1& w = *f.form;
    QCOMPARE(w.size(), w.minimumSize());
    QVERIFY(w.maximumSize().width() > w.width() && w.maximumSize().height() > w.height());
    QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!w.statusBar()->isSizeGripEnabled());
    const QSize design = w.size();
    w.resize(design / 2);
    QCOMPARE(w.size(), design);
    // The About box keeps its one size.
    QCOMPARE(f.about->minimumSize(), f.about->maximumSize());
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

void MainWindowTests::growingKeepsControlsInsideAndApart_data() {
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QSize>("growth");
    QTest::newRow("larger") << false << QSize(300, 200);
    QTest::newRow("wider only") << false << QSize(500, 0);
    QTest::newRow("maximized") << true << QSize();
}

void MainWindowTests::growingKeepsControlsInsideAndApart() {
    QFETCH(bool, maximized);
    QFETCH(QSize, growth);
    WindowFixture f;
    TForm1& w = *f.form;
    const QWidget& client = *w.centralWidget();
    const QSize designClient = client.size();
    const QRect designGrid = w.StringGrid1->geometry();
    const int designListsHeight = w.DirectoryListBox1->height() + w.FileListBox1->height();
    const int designButton3Gap = client.height() - w.Button3->geometry().top();
    if (maximized) {
        w.showMaximized();
        QTRY_VERIFY(w.isMaximized());
        QTRY_VERIFY(client.width() > designClient.width());
    } else {
        w.resize(w.size() + growth);
        QTRY_COMPARE(client.size(), designClient + growth);
    }
    const QSize extra = client.size() - designClient;

    QList<QWidget*> controls;
    for (QObject* child : client.children()) {
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget != nullptr && widget->isVisible()) {
            controls << widget;
        }
    }
    QVERIFY(controls.size() >= 15);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QRect place = controls[i]->geometry();
        QVERIFY2(client.rect().contains(place), qPrintable(controls[i]->objectName()));
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QVERIFY2(!place.intersects(controls[j]->geometry()),
                     qPrintable(controls[i]->objectName() + " over " + controls[j]->objectName()));
        }
    }
    // The table takes the extra room, the lists the extra height, and the bottom row
    // keeps its distance to the bottom edge.
    QCOMPARE(w.StringGrid1->geometry(), designGrid.adjusted(0, 0, extra.width(), extra.height()));
    QCOMPARE(w.DirectoryListBox1->height() + w.FileListBox1->height(),
             designListsHeight + extra.height());
    QCOMPARE(client.height() - w.Button3->geometry().top(), designButton3Gap);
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

void MainWindowTests::enterSearchesAndEscapeWhileIdleDoesNothing() {
    WindowFixture f;
    TForm1& w = *f.form;
    f.Write("a.txt", "hola");
    f.ShowDirectory();
    f.TypeSearchText("hola");
    QTest::keyClick(w.Edit1, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QCOMPARE(w.Results()->GridRowCount(), 2);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(w.Results()->GridRowCount(), 3);
    QCOMPARE(w.StatusText(), QString("Archivos encontrados: 1"));
    for (QPushButton* button : {w.Button1, w.Button2, w.Button3}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        QVERIFY(!button->text().contains('&'));
    }
    for (QAction* action :
         {w.Cierra1, w.Acercade1, w.Programa1->menuAction(), w.Opciones1->menuAction(),
          w.Incluyesubcarpetas1, w.Ignoramaysculas1, w.Todaslascodificaciones1}) {
        QVERIFY(action->shortcut().isEmpty());
        QVERIFY(!action->text().contains('&'));
    }
}

void MainWindowTests::trackBarLooksDisabledWhileDisabled() {
    WindowFixture f;
    QSlider& slider = *f.form->TrackBar1;
    const QImage enabled = slider.grab().toImage();
    slider.setEnabled(false);
    const QImage disabled = slider.grab().toImage();
    QVERIFY(enabled != disabled);
}

void MainWindowTests::outsideTextIsShownAsPlainText() {
    WindowFixture f;
    TForm1& w = *f.form;
    const QByteArray path = f.Write("<b>x<b>.txt", "<i>hola</i>");
    f.ShowDirectory();
    QCOMPARE(w.FileListBox1->ItemText(0), QString("<b>x<b>.txt"));
    f.TypeSearchText("hola");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(f.Cell(0, 1), QString::fromUtf8(path));
    QCOMPARE(f.Cell(2, 1), QString("<i>[hola]</i>"));
    for (QLabel* label : w.findChildren<QLabel*>()) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

// A path 25,000 folders deep: the status line shows its start and its file's
// name, and the window keeps its size.
void MainWindowTests::longStatusKeepsTheWindowsSize() {
    WindowFixture f;
    TForm1& w = *f.form;
    QApplication::processEvents();
    const QSize size = w.size();
    const QString path = QString("/d").repeated(25000) + "/nota.txt";
    w.SetStatus("Revisando: " + path);
    QTest::qWait(20);
    QCOMPARE(w.size(), size);
    const QString shown = w.StatusText();
    QVERIFY2(shown.size() <= 1000, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.startsWith("Revisando: /d/d/d"));
    QVERIFY(shown.endsWith("/d/d/nota.txt"));
    QVERIFY(shown.contains(QChar(0x2026)));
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
    // A directory that vanished after it was listed, opened with Enter.
    QVERIFY(QDir(f.dir.path()).mkdir("gone"));
    f.ShowDirectory();
    QVERIFY(QDir(f.dir.path()).rmdir("gone"));
    DirectoryListBox& directories = *f.form->DirectoryListBox1;
    directories.setCurrentIndex(directories.model()->index(directories.ItemCount() - 1, 0));
    QCOMPARE(directories.ItemPath(directories.currentIndex().row()),
             QFile::encodeName(f.dir.path()) + "/gone");
    QTest::keyClick(&directories, Qt::Key_Return);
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
