#pragma once
// Building blocks for laying out controls at their design sizes and gaps, in
// design pixels scaled by the desktop's font (DesignScale.h).

class QBoxLayout;
class QComboBox;
class QPushButton;
class QString;
class QWidget;

// A control's design width and height, where the style does not ask for more:
// at least that wide, and of exactly that height.
void SetDesignSize(QWidget* widget, int width, int height);

// A combo box of the design size, whatever the length of its entries: a long
// one is elided.
void SetElidingBoxSize(QComboBox* box, int width, int height);

// A row or a column without margins or spacing: the design's gaps are added
// as spacings of their own.
QBoxLayout* TightRow(QWidget* parent = nullptr);
QBoxLayout* TightColumn(QWidget* parent);

// A push button with a bold caption, which Enter does not press.
QPushButton* BoldButton(const QString& caption, QWidget* parent);

// A button of fixed design size, centred in the column's width.
void AddCentredButton(QBoxLayout* column, QPushButton* button, int width, int height);
