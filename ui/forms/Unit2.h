#pragma once
#include <QDialog>

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;

// The About box: the product name in large letters, a notice line and what the program
// does. Modeless, without title-bar buttons; "Continua" hides it, and the same instance
// is shown again the next time.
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

  public slots:
    void Button1Click();

  protected:
    // Escape must not close the box: only "Continua" does.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void SetUpWindow();
    void SetUpLabels();
    void SetUpBevelAndButton();
};

// The one About box, made at start-up by the application and kept until it ends.
extern TForm2* Form2;
