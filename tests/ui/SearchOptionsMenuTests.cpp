// The search options menu on its own: its enabling rules across the searching
// and idle states, a kind chosen from code (as the settings do), and a button
// elsewhere that shares one of its actions.
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ui/forms/SearchOptionsMenu.h"

// Drives a SearchOptionsMenu built on a bare QMenu, with no window around it. Each test creates
// its own menu, sets items through KindItem and OptionItem, then reads back the enabled and
// checked states, Kind or Options. TextOptionsEnabled gathers the three states that depend on the
// kind, so that one comparison covers them.
class SearchOptionsMenuTests : public QObject {
    Q_OBJECT

  private slots:
    void kindChosenWhileSearchingKeepsEveryOptionDisabled();
    void kindChosenFromCodeIsAnnouncedOnce();
    void sharedActionSetsTheNextSearchsOptions();
};

namespace {

constexpr SearchOption kTextOptions[] = {SearchOption::IgnoreCase, SearchOption::WholeWords,
                                         SearchOption::AllEncodings};

// Whether each of the options bytes do not use is enabled.
QList<bool> TextOptionsEnabled(const SearchOptionsMenu& options) {
    QList<bool> enabled;
    for (SearchOption option : kTextOptions) {
        enabled << options.OptionItem(option)->isEnabled();
    }
    return enabled;
}

// QCOMPARE on lists checks length as well as values, so these two need one entry for each of
// kTextOptions.
const QList<bool> kAllEnabled{true, true, true};
const QList<bool> kNoneEnabled{false, false, false};

}  // namespace

void SearchOptionsMenuTests::kindChosenWhileSearchingKeepsEveryOptionDisabled() {
    QMenu menu;
    SearchOptionsMenu options(&menu);
    options.SetEnabled(false);
    options.KindItem(engine::PatternKind::Bytes)->setChecked(true);
    // Regex can use the text options, so enabling them on a change of kind alone, without regard
    // to SetEnabled(false), would fail here.
    options.KindItem(engine::PatternKind::Regex)->setChecked(true);
    QCOMPARE(TextOptionsEnabled(options), kNoneEnabled);
    QVERIFY(!options.OptionItem(SearchOption::Subfolders)->isEnabled());
    QVERIFY(!options.KindItem(engine::PatternKind::Literal)->isEnabled());

    // Bytes is picked while disabled: SetEnabled(true) must then apply the current kind's rule,
    // bringing back Subfolders and SkipBinary but not the three text options.
    options.KindItem(engine::PatternKind::Bytes)->setChecked(true);
    options.SetEnabled(true);
    QCOMPARE(TextOptionsEnabled(options), kNoneEnabled);
    QVERIFY(options.OptionItem(SearchOption::Subfolders)->isEnabled());
    QVERIFY(options.OptionItem(SearchOption::SkipBinary)->isEnabled());
    options.KindItem(engine::PatternKind::Literal)->setChecked(true);
    QCOMPARE(TextOptionsEnabled(options), kAllEnabled);
}

void SearchOptionsMenuTests::kindChosenFromCodeIsAnnouncedOnce() {
    QMenu menu;
    SearchOptionsMenu options(&menu);
    QSignalSpy changed(&options, &SearchOptionsMenu::KindChanged);
    options.KindItem(engine::PatternKind::Bytes)->setChecked(true);
    // Checking an item already checked changes nothing, so the count stays at 1. That count also
    // needs a new menu to start with a kind other than Bytes.
    options.KindItem(engine::PatternKind::Bytes)->setChecked(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<engine::PatternKind>(), engine::PatternKind::Bytes);
    QCOMPARE(options.Kind(), engine::PatternKind::Bytes);
    QVERIFY(!options.KindItem(engine::PatternKind::Literal)->isChecked());
}

void SearchOptionsMenuTests::sharedActionSetsTheNextSearchsOptions() {
    QMenu menu;
    SearchOptionsMenu options(&menu);
    QToolButton bar;
    // The button takes its checked and enabled states from the action, and a click on it triggers
    // the action.
    bar.setDefaultAction(options.OptionItem(SearchOption::IgnoreCase));
    QTest::mouseClick(&bar, Qt::LeftButton);
    QVERIFY(options.OptionItem(SearchOption::IgnoreCase)->isChecked());
    QVERIFY(options.Options().ignoreCase);

    // Bytes have no case: the option stays ticked but the search ignores it.
    options.KindItem(engine::PatternKind::Bytes)->setChecked(true);
    QVERIFY(!bar.isEnabled());
    QVERIFY(!options.Options().ignoreCase);
    // Preview has no item in this menu, so callers of OptionItem must be ready for null.
    QCOMPARE(options.OptionItem(SearchOption::Preview), nullptr);
}

QTEST_MAIN(SearchOptionsMenuTests)
#include "SearchOptionsMenuTests.moc"
