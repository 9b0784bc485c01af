/*
 * Checks the about box, TForm2, in two ways. Its texts, fonts, window flags and layout are read
 * from a local form that is never shown, with sizes compared through DesignPx so that they follow
 * the desktop's font. Its closing is tried on a shown box reached through the global Form2, which
 * GlobalBox sets up and clears again: keys and clicks go to Button1, and the box must hide without
 * being destroyed. RunAboutBoxTests hands the whole suite to QTest and needs a QApplication to
 * exist already.
 */
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "tests/filesel/TestSuites.h"
#include "ui/common/DesignScale.h"
#include "ui/forms/Unit2.h"

namespace {

// Searches the whole widget tree below the form by object name; the result is null when nothing
// has that name.
QWidget* Child(const TForm2& form, const QString& name) {
    return form.findChild<QWidget*>(name);
}

// The box as the application makes it: the one global instance, hidden.
struct GlobalBox {
    GlobalBox() : box(std::make_unique<TForm2>()) { Form2 = box.get(); }
    // Runs before the member `box` is destroyed, so Form2 never points to a deleted form.
    ~GlobalBox() { Form2 = nullptr; }
    std::unique_ptr<TForm2> box;
};

}  // namespace

// QTest runs the private slots in the order declared here, and calls a slot ending in _data first
// to fill the table for its namesake.
class AboutBoxTest final : public QObject {
    Q_OBJECT
  private slots:
    void Captions_data();
    void Captions();
    void VersionLine();
    void Fonts_data();
    void Fonts();
    void Window();
    void TextsAreNotCut();
    void EscapeAndEnterClose();
    void ContinuaHidesAndTheSameBoxComesBack();
};

// The texts join up on screen: "Tiv" and "oza" form one name, and Label5 starts with a space
// because it continues the sentence of Label4.
void AboutBoxTest::Captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Label1") << "Label1"
                            << "Tiv";
    QTest::newRow("Label2") << "Label2"
                            << "oza";
    QTest::newRow("Label4") << "Label4"
                            << "Encuentra los archivos que contienen cierto texto";
    QTest::newRow("Label5") << "Label5"
                            << " y cita el contenido.";
    QTest::newRow("Button1") << "Button1"
                             << "Continua";
}

void AboutBoxTest::Captions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    TForm2 form;
    QWidget* widget = Child(form, name);
    QVERIFY(widget != nullptr);
    // The table mixes labels with one button, which share no text() in a common base, so the cast
    // picks the class to ask.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    } else {
        QCOMPARE(qobject_cast<QPushButton*>(widget)->text(), caption);
    }
}

// The version the program was built as, and the notice.
void AboutBoxTest::VersionLine() {
    TForm2 form;
    // The numbers are left open so that a new version does not break the test, but there must be
    // three: "Versión 1.2.3 · © 2026" matches, "Versión 1.2 · © 2026" does not.
    static const QRegularExpression version(
        QStringLiteral("^Versión \\d+\\.\\d+\\.\\d+ · © 2026$"));
    QVERIFY2(version.match(form.Label3->text()).hasMatch(), qPrintable(form.Label3->text()));
}

void AboutBoxTest::Fonts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixelSize");  // 0: the desktop's font
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    // The large name at its design heights, scaled by the desktop's font.
    QTest::newRow("Label1") << "Label1" << DesignPx(80) << true << false;
    QTest::newRow("Label2") << "Label2" << DesignPx(120) << true << true;
    QTest::newRow("Label3") << "Label3" << 0 << false << false;
    QTest::newRow("Label4") << "Label4" << 0 << false << true;
    QTest::newRow("Label5") << "Label5" << 0 << false << true;
    QTest::newRow("Button1") << "Button1" << 0 << false << false;
}

void AboutBoxTest::Fonts() {
    QFETCH(QString, name);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    TForm2 form;
    // QFontInfo tells the font really used, in pixels, even where the widget's font was asked for
    // in points.
    const QFontInfo font(Child(form, name)->font());
    QCOMPARE(font.pixelSize(),
             pixelSize > 0 ? pixelSize : QFontInfo(QApplication::font()).pixelSize());
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
}

void AboutBoxTest::Window() {
    TForm2 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Acerca de..."));
    const Qt::WindowFlags flags = form.windowFlags();
    // CustomizeWindowHint drops the default title bar hints, so the title stays and the buttons in
    // the loop below must be absent.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    for (const Qt::WindowType button :
         {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
          Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint}) {
        QVERIFY(!flags.testFlag(button));
    }
    // Its design size, or wider where the desktop's font writes wider texts.
    QVERIFY(form.height() >= DesignPx(225) && form.height() < DesignPx(225) * 5 / 4);
    // The product is taken before the division: where DesignPx leaves 369 as it is, 369 * 5 / 4 is
    // 461 and widths from 369 to 460 pass.
    QVERIFY(form.width() >= DesignPx(369) && form.width() < DesignPx(369) * 5 / 4);
    // Equal limits mean that the user cannot resize the box.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.isModal());

    auto* bevel = qobject_cast<QFrame*>(Child(form, QStringLiteral("Bevel1")));
    QVERIFY(bevel != nullptr);
    QCOMPARE(bevel->frameShape(), QFrame::HLine);
    QCOMPARE(bevel->frameShadow(), QFrame::Sunken);
    QCOMPARE(bevel->geometry(), QRect(0, DesignPx(144), form.width(), DesignPx(2)));
    const QRect button = Child(form, QStringLiteral("Button1"))->geometry();
    // QRect::right() is the last column inside the button, hence the 1: in a form 369 wide, a last
    // column of 354 leaves a gap of 14. Measured from the right edge, the gap also holds in a
    // widened box.
    QCOMPARE(form.width() - 1 - button.right(), DesignPx(369 - 355));
    QCOMPARE(button.top(), DesignPx(192));
    QCOMPARE(button.height(), DesignPx(25));
}

// Each label is as wide as its text, and the small texts lie inside the box.
void AboutBoxTest::TextsAreNotCut() {
    TForm2 form;
    const QRect client = form.rect();
    for (QLabel* label : form.findChildren<QLabel*>()) {
        const QRect text = label->fontMetrics().boundingRect(label->text());
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(label->objectName()));
        QVERIFY2(label->height() >= text.height(), qPrintable(label->objectName()));
        QVERIFY2(label->geometry().right() <= client.right(), qPrintable(label->objectName()));
    }
    for (QLabel* label : {form.Label3, form.Label4, form.Label5}) {
        QVERIFY2(client.contains(label->geometry()), qPrintable(label->objectName()));
    }
    const int buttonText = form.Button1->fontMetrics().horizontalAdvance(form.Button1->text());
    // Asks for 8 pixels beyond the text, room for the button's frame.
    QVERIFY(buttonText + 8 <= form.Button1->width());
    QVERIFY(form.Label5->geometry().bottom() < form.Button1->geometry().bottom());
}

void AboutBoxTest::EscapeAndEnterClose() {
    GlobalBox global;
    // Return is the main key and Enter the one on the keypad; Qt tells them apart. The box is
    // shown anew for each key because the one before hid it.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        Form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        QTest::keyClick(Form2->Button1, key);
        QVERIFY(!Form2->isVisible());
    }
}

void AboutBoxTest::ContinuaHidesAndTheSameBoxComesBack() {
    GlobalBox global;
    // Qt quits by default when the last window closes, so dismissing this box must not raise the
    // signal even though no other window is open here.
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    // Becomes null by itself if the box is deleted, which a plain pointer would not reveal.
    QPointer<TForm2> shown = Form2;
    for (int round = 0; round < 2; ++round) {
        Form2->show();  // what the main window's menu item does
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(QApplication::focusWidget(), Form2->Button1);
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QVERIFY(!Form2->isVisible());
        QVERIFY(!shown.isNull());
        QCOMPARE(Form2, shown.data());
    }
    QCOMPARE(lastWindowClosed.count(), 0);
}

int RunAboutBoxTests(int argc, char** argv) {
    AboutBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AboutBoxTest.moc"
