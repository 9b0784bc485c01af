// "Tamaño y fecha...": files listed and searched by size and by the day they
// were last modified, through the real window and its real dialog, driven
// with the keyboard and the mouse; the limits shown in the options bar and
// remembered for the next start.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "WindowTestSupport.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/SizeDateDialog.h"
#include "ui/forms/SearchOptionsBar.h"
#include "ui/forms/TApplication.h"
#include "ui/settings/AppSettings.h"

namespace {

// Each file holds "hola"; big.txt is 2 KB, old.txt was last written 400 days ago, and
// sub/ holds one of each again.
void WriteFiles(const WindowFixture& f) {
    QDir(f.dir.path()).mkpath("sub");
    const QByteArray big = "hola" + QByteArray(2044, ' ');
    for (const char* folder : {"", "sub/"}) {
        f.Write(QByteArray(folder) + "small.txt", "hola");
        f.Write(QByteArray(folder) + "big.txt", big);
        QFile old(QString::fromUtf8(f.Write(QByteArray(folder) + "old.txt", "hola")));
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-400),
                                QFileDevice::FileModificationTime));
    }
}

// Whether the limits' button is one of the options bar's items now (shown, or behind
// the bar's arrow where the window is too narrow for every button).
bool InBar(const TForm1& w) {
    const SearchOptionsBar* bar = w.OptionsBar();
    for (QAction* item : bar->actions()) {
        if (bar->LimitsButton() != nullptr && bar->widgetForAction(item) == bar->LimitsButton()) {
            return item->isVisible();
        }
    }
    return false;
}

template <typename Widget>
Widget* Child(QWidget* dialog, const char* name) {
    auto* child = dialog->findChild<Widget*>(name);
    if (child == nullptr) {
        qFatal("no %s in the dialog", name);
    }
    return child;
}

// Types a number into a bound's box and picks its unit, as a user does.
void TypeSize(QWidget* dialog, const char* bound, const QString& number, const QString& unit) {
    auto* box = Child<QSpinBox>(dialog, (QByteArray(bound) + "Number").constData());
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, number);
    auto* units = Child<QComboBox>(dialog, (QByteArray(bound) + "Unit").constData());
    units->setCurrentIndex(units->findText(unit));
}

void Click(QWidget* dialog, const char* button) {
    QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
}

// The next dialog: at most 1 KB, modified this year; then "Aceptar".
void AnswerSmallAndThisYear() {
    AnswerNextModal([](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("SizeDateDialog"));
        TypeSize(dialog, "MaxSize", "1", "KB");
        Click(dialog, "ThisYearButton");
        Click(dialog, "AcceptButton");
    });
}

}  // namespace

class SizeDateTests : public QObject {
    Q_OBJECT

  private slots:
    void limitsFromTheDialogShrinkTheListAndTheSearch();
    void theBarsButtonChangesAndDropsTheLimits();
    void presetsFillTheDaysAndEmptyRangesAreRefused();
    void limitsComeBackInANewWindow();
};

// The list shows only the files within the limits at once, a search (into
// subfolders too) gives rows only from them, and the options bar says so.
void SizeDateTests::limitsFromTheDialogShrinkTheListAndTheSearch() {
    WindowFixture f;
    WriteFiles(f);
    f.ShowDirectory();
    TForm1& w = *f.form;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(ListedFiles(f), (QStringList{"big.txt", "old.txt", "small.txt"}));
    QVERIFY(w.OptionsBar()->LimitsButton() == nullptr);

    AnswerSmallAndThisYear();
    w.Tamaoyfecha1->trigger();

    QCOMPARE(ListedFiles(f), QStringList{"small.txt"});
    const SizeDateLimits chosen{std::nullopt, 1024, QDate(QDate::currentDate().year(), 1, 1),
                                QDate::currentDate()};
    QCOMPARE(w.Limits(), chosen);
    QToolButton* button = w.OptionsBar()->LimitsButton();
    QVERIFY(button != nullptr && InBar(w) && button->isChecked());
    QCOMPARE(button->toolTip(), "Solo archivos con tamaño hasta 1 KB; modificados del " +
                                    QLocale().toString(chosen.from, QLocale::ShortFormat) + " al " +
                                    QLocale().toString(chosen.to, QLocale::ShortFormat) +
                                    ". Pulse para cambiar los límites.");

    w.Incluyesubcarpetas1->setChecked(true);
    f.TypeSearchText("hola");
    w.Button1->click();
    QCOMPARE(SortedFilesFound(f), (QStringList{"small.txt", "sub/small.txt"}));
}

// A click on the bar's button opens the dialog with the limits in it; "Sin
// límite" there, or unchecking the button, drops them and takes the button away.
void SizeDateTests::theBarsButtonChangesAndDropsTheLimits() {
    WindowFixture f;
    WriteFiles(f);
    f.ShowDirectory();
    TForm1& w = *f.form;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    AnswerSmallAndThisYear();
    w.Tamaoyfecha1->trigger();
    QToolButton* button = w.OptionsBar()->LimitsButton();
    // Wide enough for every button of the bar.
    w.resize(w.OptionsBar()->sizeHint().width() + 100, w.height());
    QTRY_VERIFY(button->isVisible());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Its access key, Alt+Y, is its own in the window: it opens the dialog.
    bool opened = false;
    AnswerNextModal([&](QWidget* dialog) {
        opened = dialog->objectName() == "SizeDateDialog";
        Click(dialog, "CancelButton");
    });
    QTest::keyClick(&w, Qt::Key_Y, Qt::AltModifier);
    QTRY_VERIFY(opened);
    QVERIFY(button->isChecked());

    bool shown = false;
    AnswerNextModal([&](QWidget* dialog) {
        shown = Child<QCheckBox>(dialog, "MaxSizeCheck")->isChecked() &&
                Child<QSpinBox>(dialog, "MaxSizeNumber")->value() == 1 &&
                Child<QComboBox>(dialog, "MaxSizeUnit")->currentText() == "KB" &&
                !Child<QCheckBox>(dialog, "MinSizeCheck")->isChecked();
        TypeSize(dialog, "MinSize", "1", "KB");
        TypeSize(dialog, "MaxSize", "4", "KB");
        Click(dialog, "AcceptButton");
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(button->isChecked());  // a click changes the limits, it does not drop them
    QCOMPARE(ListedFiles(f), QStringList{"big.txt"});

    AnswerNextModal([](QWidget* dialog) {
        Click(dialog, "NoLimitButton");
        Click(dialog, "AcceptButton");
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(w.Limits(), SizeDateLimits{});
    QVERIFY(!InBar(w));
    QCOMPARE(ListedFiles(f), (QStringList{"big.txt", "old.txt", "small.txt"}));

    AnswerSmallAndThisYear();
    w.Tamaoyfecha1->trigger();
    QVERIFY(InBar(w));
    button->setChecked(false);
    QCOMPARE(w.Limits(), SizeDateLimits{});
    QVERIFY(!InBar(w));
    QCOMPARE(ListedFiles(f).size(), 3);
}

// Each preset fills the days from its period's first day to today; a range whose
// start passes its end cannot be accepted, and the dialog says why.
void SizeDateTests::presetsFillTheDaysAndEmptyRangesAreRefused() {
    const QDate today = QDate::currentDate();
    const int back = (today.dayOfWeek() - int(QLocale().firstDayOfWeek()) + 7) % 7;
    const struct {
        const char* button;
        QDate first;
    } presets[] = {
        {"TodayButton", today},
        {"ThisWeekButton", today.addDays(-back)},
        {"ThisMonthButton", QDate(today.year(), today.month(), 1)},
        {"ThisYearButton", QDate(today.year(), 1, 1)},
    };
    SizeDateDialog dialog({}, nullptr);
    for (const auto& preset : presets) {
        Click(&dialog, preset.button);
        QCOMPARE(dialog.Limits(),
                 (SizeDateLimits{std::nullopt, std::nullopt, preset.first, today}));
    }
    auto* accept = Child<QPushButton>(&dialog, "AcceptButton");
    auto* problem = Child<QLabel>(&dialog, "ProblemLabel");
    QVERIFY(accept->isEnabled());
    Child<QDateEdit>(&dialog, "ModifiedFromDate")->setDate(today.addDays(1));
    QVERIFY(!accept->isEnabled());
    QVERIFY(!problem->isHidden() && problem->text().contains("fecha"));
    Child<QCheckBox>(&dialog, "ModifiedToCheck")->setChecked(false);
    QVERIFY(accept->isEnabled());
    TypeSize(&dialog, "MinSize", "2", "MB");
    TypeSize(&dialog, "MaxSize", "1", "MB");
    QVERIFY(!accept->isEnabled());
    QVERIFY(problem->text().contains("tamaño"));
    Click(&dialog, "NoLimitButton");
    QVERIFY(accept->isEnabled());
    QCOMPARE(dialog.Limits(), SizeDateLimits{});
}

// The limits are remembered: the next window lists and shows them again; the
// reset drops them.
void SizeDateTests::limitsComeBackInANewWindow() {
    QTemporaryDir scratch;
    const QString file = scratch.filePath("tivoza.conf");
    WindowFixture f;
    WriteFiles(f);
    {
        AppSettings settings(file);
        TForm1 first;
        first.Settings()->UseSettings(&settings);
        first.FileListBox1->SetDirectory(f.dir.path().toUtf8());
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        AnswerSmallAndThisYear();
        first.Tamaoyfecha1->trigger();
        first.close();
    }
    AppSettings settings(file);
    auto second = std::make_unique<TForm1>();
    second->Settings()->UseSettings(&settings);
    second->FileListBox1->SetDirectory(f.dir.path().toUtf8());
    QCOMPARE(second->Limits().maxSize, std::optional<qint64>(1024));
    QCOMPARE(second->Limits().from, QDate(QDate::currentDate().year(), 1, 1));
    QVERIFY(second->OptionsBar()->LimitsButton() != nullptr);
    QVERIFY(second->OptionsBar()->LimitsButton()->isChecked());
    QCOMPARE(second->FileListBox1->ItemCount(), 1);
    // "Restablece la configuración" drops them, in the window and in the file.
    second->Settings()->ConfirmReset = [] { return true; };
    second->Settings()->Restablecelaconfiguracin1Click();
    QCOMPARE(second->Limits(), SizeDateLimits{});
    QCOMPARE(settings.Limits(), SizeDateLimits{});
    QCOMPARE(second->FileListBox1->ItemCount(), 3);
}

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    SizeDateTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "SizeDateTests.moc"
