/*
 * Runs a modal prompt and returns the text as typed, possibly empty, so that clearing the list
 * differs from cancelling.
 */
#include "ui/filesel/ExclusionsDialog.h"

#include <QInputDialog>

std::optional<QString> AskExclusionsInDialog(QWidget* parent, const QString& current) {
    QInputDialog dialog(parent);
    dialog.setObjectName("ExclusionsDialog");
    dialog.setWindowTitle("Excluye");
    dialog.setLabelText(
        "Nombres de carpetas o archivos que no se revisan, separados por ';'\n"
        "(* y ? valen cualquier texto y cualquier carácter):");
    dialog.setTextValue(current);
    // At least 420 wide; height 0 keeps the hint's own.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(420, 0)));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}
