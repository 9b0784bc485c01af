#pragma once
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The About box: the product name in large letters, the version and notice line, and
// what the program does. Modeless, without title-bar buttons; "Continua", Enter or
// Escape hide it, and the same instance is shown again the next time. Its design sizes
// are scaled by the desktop's font, as the main window's are.
class TForm2 final : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);

    QLabel* const Label1;
    QLabel* const Label2;
    QFrame* const Bevel1;
    QLabel* const Label3;
    QPushButton* const Button1;
    QLabel* const Label4;
    QLabel* const Label5;

    // Shows the box, raised and active; centred on window when it was hidden.
    void ShowOver(const QWidget* window);

  public slots:
    void Button1Click();

  private:
    void SetUpWindow();
    void SetUpLabels();
    void SetUpBevelAndButton();
};

// The one About box, made at start-up by the application and kept until it ends.
extern TForm2* Form2;
