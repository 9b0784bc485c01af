/*
 * Builds the About box from fixed design positions scaled to the desktop, and shows the same box
 * again each time. The set-up steps depend on their order: the labels are placed and measured
 * first and fix the size of the box, and the line and the button are then placed from that width
 * and height.
 */
#include "ui/forms/Unit2.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

#include "ui/common/DesignFont.h"
#include "ui/common/DesignScale.h"
#include "ui/common/LabelledAccessible.h"

TForm2* Form2 = nullptr;

namespace {

QFont ArialFont(int designHeight, bool italic) {
    return DesignFont(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")},
        designHeight, true, italic);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QFont ItalicFont() {
    QFont font = QApplication::font();
    font.setItalic(true);
    return font;
}

// Labels size themselves to their text, from their design position.
void Place(QLabel* label, int designLeft, int designTop, const QFont& font) {
    // The font has to be set before adjustSize, which measures the text with it.
    label->setFont(font);
    label->move(DesignPx(designLeft), DesignPx(designTop));
    label->adjustSize();
}

}  // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent),
      Label1(MakeLabel(this, "Label1", QStringLiteral("Tiv"))),
      Label2(MakeLabel(this, "Label2", QStringLiteral("oza"))),
      Bevel1(new QFrame(this)),
      Label3(MakeLabel(this, "Label3",
                       QStringLiteral("Versión " TIVOZA_VERSION " \u00b7 \u00a9 2026"))),
      Button1(new QPushButton(QStringLiteral("Continua"), this)),
      Label4(MakeLabel(this, "Label4",
                       QStringLiteral("Encuentra los archivos que contienen cierto texto"))),
      Label5(MakeLabel(this, "Label5", QStringLiteral(" y cita el contenido."))) {
    SetUpWindow();
    SetUpLabels();
    // The product's name is drawn in two pieces and read as one word.
    Label1->setAccessibleName(QStringLiteral("Tivoza"));
    HideFromScreenReaders(Label2);
    SetUpBevelAndButton();
}

void TForm2::ShowOver(const QWidget* window) {
    // Only a hidden box is centred; one already on screen stays where the user moved it. The
    // frame's rectangle is used on both sides because move() places the frame, title bar included.
    if (!isVisible()) {
        adjustSize();
        QRect place = frameGeometry();
        place.moveCenter(window->frameGeometry().center());
        move(place.topLeft());
    }
    show();
    // show() does nothing for a box that is already visible, so it is also raised and activated in
    // case it lies behind another window.
    raise();
    activateWindow();
}

void TForm2::Button1Click() {
    // Closing only hides the box, as no delete-on-close is set, so ShowOver can show it again.
    close();
}

void TForm2::SetUpWindow() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Acerca de..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    setAttribute(Qt::WA_QuitOnClose, false);  // hiding the box never ends the program
    move(DesignPx(185), DesignPx(165));
}

// The box keeps its design size, or grows to hold a text that the desktop's font
// makes wider.
void TForm2::SetUpLabels() {
    Place(Label1, 8, 16, ArialFont(80, false));
    Place(Label2, 128, -8, ArialFont(120, true));
    Place(Label3, 8, 112, QApplication::font());
    Place(Label4, 8, 160, ItalicFont());
    Place(Label5, 8, 160 + 16, ItalicFont());
    // The second line moves down when the first is taller than planned. At scale 1, a Label4 at
    // 160 and 20 high has its bottom() at 179, so Label5 goes to 180 instead of 176.
    Label5->move(Label5->x(), std::max(Label5->y(), Label4->geometry().bottom() + 1));
    int width = DesignPx(369);
    for (const QLabel* label : {Label2, Label3, Label4, Label5}) {
        // right() is the last pixel inside the label, hence the + 1. At scale 1, a label at 8 and
        // 380 wide asks for 388 + 8 = 396, more than the design's 369.
        width = std::max(width, label->geometry().right() + 1 + DesignPx(8));
    }
    // The 225 - 192 = 33 below Label5 is the same distance the button's top keeps from the bottom
    // edge, so the button never starts above the end of the text.
    setFixedSize(width,
                 std::max(DesignPx(225), Label5->geometry().bottom() + 1 + DesignPx(225 - 192)));
}

void TForm2::SetUpBevelAndButton() {
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(0, DesignPx(144), width(), std::max(1, DesignPx(2)));

    // At its design place from the box's bottom right corner.
    Button1->setObjectName(QStringLiteral("Button1"));
    // A caption wider than 75 widens the button, which then grows to the left, its right edge
    // staying 14 design pixels from the box's.
    const QSize button(std::max(DesignPx(75), Button1->sizeHint().width()), DesignPx(25));
    Button1->setGeometry(width() - DesignPx(369 - 355) - button.width(),
                         height() - DesignPx(225 - 192), button.width(), button.height());
    Button1->setDefault(true);  // Enter closes the box, as Escape does
    Button1->setFocus();        // the first and only stop in the tab order
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}
