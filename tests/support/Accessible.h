#pragma once
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QString>
#include <QWidget>

// What a screen reader is told of a widget: its name, and its whole text.
inline QString AccessibleName(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

inline QString AccessibleText(QWidget* widget) {
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(widget)->textInterface();
    return text != nullptr ? text->text(0, text->characterCount()) : QString();
}
