/*
 * Sizes controls by the larger of the scaled design size and the style's own minimum, and builds
 * gapless layouts to hold them.
 */
#include "ui/common/DesignLayout.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPushButton>
#include <algorithm>

#include "ui/common/DesignScale.h"

void SetDesignSize(QWidget* widget, int width, int height) {
    // Read once, so caption and font must be set before the call; later changes don't update these
    // limits.
    const QSize least = widget->minimumSizeHint();
    widget->setMinimumWidth(std::max(DesignPx(width), least.width()));
    widget->setFixedHeight(std::max(DesignPx(height), least.height()));
}

void SetElidingBoxSize(QComboBox* box, int width, int height) {
    // Both settings must precede SetDesignSize: they stop long entries from widening the minimum
    // size hint it reads.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(1);
    SetDesignSize(box, width, height);
}

QBoxLayout* TightRow(QWidget* parent) {
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

QBoxLayout* TightColumn(QWidget* parent) {
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QPushButton* BoldButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    // Buttons inside a QDialog are auto-default unless told otherwise.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void AddCentredButton(QBoxLayout* column, QPushButton* button, int width, int height) {
    SetDesignSize(button, width, height);
    // Needs the minimum SetDesignSize just set; equal limits fix the width.
    button->setMaximumWidth(button->minimumWidth());
    column->addWidget(button, 0, Qt::AlignHCenter);
}
