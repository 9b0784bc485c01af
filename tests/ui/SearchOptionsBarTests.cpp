// The options bar: the same actions as the "Opciones" menu, in step both
// ways, with access keys and tooltips, driven through the real window.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "WindowTestSupport.h"
#include "search/Search.h"
#include "ui/forms/SearchOptionsBar.h"
#include "ui/forms/SearchOptionsMenu.h"

class SearchOptionsBarTests final : public QObject {
    Q_OBJECT
  private slots:
    void buttonsAreTheMenusItems();
    void kindsExcludeEachOtherAndBytesDisablesTextToggles();
    void accessKeysToggleAndAreTheirOwn();
    void searchingDisablesTheButtons();
};

namespace {

QToolButton* ButtonOf(const TForm1& w, QAction* action) {
    return qobject_cast<QToolButton*>(w.OptionsBar()->widgetForAction(action));
}

// The bar's actions in order, separators left out.
QList<QAction*> BarItems(const TForm1& w) {
    QList<QAction*> items;
    for (QAction* action : w.OptionsBar()->actions()) {
        if (!action->isSeparator()) {
            items << action;
        }
    }
    return items;
}

}  // namespace

void SearchOptionsBarTests::buttonsAreTheMenusItems() {
    WindowFixture f;
    TForm1& w = *f.form;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QList<QAction*> expected{
        w.Textoliteral1,    w.Expresinregular1,   w.Bytesenhexadecimal1,     w.Incluyesubcarpetas1,
        w.Ignoramaysculas1, w.Palabrascompletas1, w.Todaslascodificaciones1, w.Buscadentro1};
    QCOMPARE(BarItems(w), expected);
    for (QAction* action : expected) {
        QToolButton* button = ButtonOf(w, action);
        QVERIFY(button != nullptr);
        QVERIFY(button->isCheckable());
        QVERIFY2(!button->toolTip().isEmpty() && button->toolTip() != button->text(),
                 qPrintable(action->objectName()));
        QVERIFY(!button->accessibleName().contains(u'&'));
        QCOMPARE(button->isChecked(), action->isChecked());
    }
    // A click on the button checks the menu's item; checking the item checks the button.
    QToolButton* subfolders = ButtonOf(w, w.Incluyesubcarpetas1);
    const bool before = w.Incluyesubcarpetas1->isChecked();
    QTest::mouseClick(subfolders, Qt::LeftButton);
    QCOMPARE(w.Incluyesubcarpetas1->isChecked(), !before);
    QCOMPARE(w.OptionsMenu()->IncludesSubfolders(), !before);
    w.Ignoramaysculas1->setChecked(!w.Ignoramaysculas1->isChecked());
    QCOMPARE(ButtonOf(w, w.Ignoramaysculas1)->isChecked(), w.Ignoramaysculas1->isChecked());
    // The menu keeps its own captions.
    QCOMPARE(w.Incluyesubcarpetas1->text(), QStringLiteral("Incluye &subcarpetas"));
}

void SearchOptionsBarTests::kindsExcludeEachOtherAndBytesDisablesTextToggles() {
    WindowFixture f;
    TForm1& w = *f.form;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(ButtonOf(w, w.Bytesenhexadecimal1), Qt::LeftButton);
    QCOMPARE(w.OptionsMenu()->Kind(), engine::PatternKind::Bytes);
    QVERIFY(!ButtonOf(w, w.Textoliteral1)->isChecked());
    QVERIFY(ButtonOf(w, w.Bytesenhexadecimal1)->isChecked());
    for (QAction* textOnly :
         {w.Ignoramaysculas1, w.Palabrascompletas1, w.Todaslascodificaciones1}) {
        QVERIFY(!ButtonOf(w, textOnly)->isEnabled());
    }
    QVERIFY(ButtonOf(w, w.Incluyesubcarpetas1)->isEnabled());
    // A second click on the kind shown keeps it.
    QTest::mouseClick(ButtonOf(w, w.Bytesenhexadecimal1), Qt::LeftButton);
    QCOMPARE(w.OptionsMenu()->Kind(), engine::PatternKind::Bytes);
    w.Expresinregular1->trigger();
    QVERIFY(ButtonOf(w, w.Expresinregular1)->isChecked());
    QVERIFY(ButtonOf(w, w.Ignoramaysculas1)->isEnabled());
}

void SearchOptionsBarTests::accessKeysToggleAndAreTheirOwn() {
    WindowFixture f;
    TForm1& w = *f.form;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Keys of the menu bar and of the controls beside the bar.
    QSet<QKeySequence> taken;
    for (QAction* menu : w.MainMenu1->actions()) {
        taken << QKeySequence::mnemonic(menu->text());
    }
    const QToolBar* bar = w.findChild<QToolBar*>("SearchOptionsBar");
    QVERIFY(bar != nullptr);
    for (const QAbstractButton* button : w.findChildren<QAbstractButton*>()) {
        if (button->parent() != bar) {
            taken << QKeySequence::mnemonic(button->text());
        }
    }
    for (const QLabel* label : w.findChildren<QLabel*>()) {
        taken << QKeySequence::mnemonic(label->text());
    }
    for (QAction* action : BarItems(w)) {
        const QKeySequence key = QKeySequence::mnemonic(action->iconText());
        QVERIFY2(!key.isEmpty() && !taken.contains(key), qPrintable(action->iconText()));
        taken << key;
    }
    // At the window's smallest size every button is in sight: none hides
    // behind the bar's extension, where its key would not reach it. (A build
    // that reads inside nothing hides that option.)
    for (QAction* action : BarItems(w)) {
        QCOMPARE(ButtonOf(w, action)->isVisible(),
                 action != w.Buscadentro1 || search::InsideAvailable);
    }
    const bool before = w.Incluyesubcarpetas1->isChecked();
    // A key clicks its button the way Qt shows it: a moment later.
    QTest::keyClick(&w, Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(w.Incluyesubcarpetas1->isChecked(), !before);
    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
    QTRY_COMPARE(w.OptionsMenu()->Kind(), engine::PatternKind::Regex);
}

void SearchOptionsBarTests::searchingDisablesTheButtons() {
    WindowFixture f;
    TForm1& w = *f.form;
    w.OptionsMenu()->SetEnabled(false);
    for (QAction* action : BarItems(w)) {
        QVERIFY(!ButtonOf(w, action)->isEnabled());
    }
    w.OptionsMenu()->SetEnabled(true);
    QVERIFY(ButtonOf(w, w.Incluyesubcarpetas1)->isEnabled());
}

QTEST_MAIN(SearchOptionsBarTests)
#include "SearchOptionsBarTests.moc"
