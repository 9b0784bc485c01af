#pragma once
// A one-line label for texts of any length, such as a status bar's panels: a text
// wider than the label is shown elided at its end. It would like its text's width,
// but its smallest width is that of one character, so a long text never widens its
// window. text() is the whole text, and so is what screen readers get as its
// description.

#include <QLabel>

class ElidedLabel final : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
