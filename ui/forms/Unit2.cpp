#include "ui/forms/Unit2.h"

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "ui/common/DesignFont.h"
#include "ui/common/DesignScale.h"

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

// Labels size themselves to their text, from their design position.
void Place(QLabel* label, int designLeft, int designTop, const QFont& font) {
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
      Label3(MakeLabel(this, "Label3", QStringLiteral("Tivoza \u00a9 2026"))),
      Button1(new QPushButton(QStringLiteral("Continua"), this)),
      Label4(MakeLabel(this, "Label4",
                       QStringLiteral("Encuentra los archivos que contienen cierto texto"))),
      Label5(MakeLabel(this, "Label5", QStringLiteral(" y cita el contenido."))) {
    SetUpWindow();
    SetUpLabels();
    SetUpBevelAndButton();
}

void TForm2::Button1Click() {
    close();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::SetUpWindow() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Acerca de..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    setAttribute(Qt::WA_QuitOnClose, false);  // hiding the box never ends the program
    setFont(FormFont());
    setFixedSize(DesignPx(369), DesignPx(225));
    move(DesignPx(185), DesignPx(165));
}

void TForm2::SetUpLabels() {
    Place(Label1, 8, 16, ArialFont(80, false));
    Place(Label2, 128, -8, ArialFont(120, true));
    Place(Label3, 8, 112, FormFont());
    Place(Label4, 8, 160, FormFont(true));
    Place(Label5, 8, 176, FormFont(true));
}

void TForm2::SetUpBevelAndButton() {
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(0, DesignPx(144), DesignPx(369), DesignPx(2));

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(DesignPx(280), DesignPx(192), DesignPx(75), DesignPx(25));
    Button1->setDefault(false);
    Button1->setFocus();  // the first and only stop in the tab order
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}
