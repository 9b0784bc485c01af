#include "ui/results/CellEditor.h"

#include <QKeyEvent>

namespace {

bool EndsEditing(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return false;
    }
}

}  // namespace

CellEditor::CellEditor(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
}

bool CellEditor::event(QEvent* event) {
    // The editor's own keys win over the window's shortcuts (an Escape that
    // stops a search, say), and Tab ends the edit rather than wandering off
    // to the next control.
    if (event->type() == QEvent::ShortcutOverride && EndsEditing(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && EndsEditing(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        Finish(static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape);
        return true;
    }
    return QLineEdit::event(event);
}

void CellEditor::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The line edit's own context menu takes the focus for a while.
    if (event->reason() != Qt::PopupFocusReason) {
        Finish(true);
    }
}

void CellEditor::Finish(bool keep) {
    if (finished_) {
        return;
    }
    finished_ = true;
    emit Finished(keep);
}
