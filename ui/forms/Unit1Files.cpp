// Which files the window lists and searches: masks typed into the filter box,
// names left out ("Excluye..."), and binary files skipped ("Omite archivos
// binarios").
#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>

#include "ui/common/UnexpectedError.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/Unit1.h"

namespace {

std::optional<QString> AskExclusionsInDialog(QWidget* parent, const QString& current) {
    QInputDialog dialog(parent);
    dialog.setObjectName("ExclusionsDialog");
    dialog.setWindowTitle("Excluye");
    dialog.setLabelText(
        "Nombres de carpetas o archivos que no se revisan, separados por ';'\n"
        "(* y ? valen cualquier texto y cualquier carácter):");
    dialog.setTextValue(current);
    dialog.resize(dialog.sizeHint().expandedTo(QSize(420, 0)));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

}  // namespace

void TForm1::CreateFileOptions() {
    Excluye1 = Opciones1->addAction("E&xcluye...");
    Excluye1->setObjectName("Excluye1");
    AskExclusions = [this](const QString& current) { return AskExclusionsInDialog(this, current); };
    ConnectReporting(Excluye1, &QAction::triggered, this, &TForm1::Excluye1Click);

    FilterComboBox1->AllowTypedMasks();
    FilterComboBox1->lineEdit()->setPlaceholderText("*.c;*.h");
    ShowFilterMasksAsHint();
    connect(FilterComboBox1, &FilterComboBox::MasksApplied, this, &TForm1::ShowFilterMasksAsHint);
}

// The box shows an entry's name; its hint says which masks that name stands for.
void TForm1::ShowFilterMasksAsHint() {
    FilterComboBox1->setToolTip("Tipos de archivo: " + FilterComboBox1->Mask() +
                                "\nEscriba sus máscaras separadas por ';', como *.c;*.h");
}

void TForm1::Excluye1Click() {
    if (Searching() || !AskExclusions) {
        return;
    }
    if (const std::optional<QString> typed = AskExclusions(Exclusions())) {
        SetExclusions(typed->trimmed());
    }
}

QString TForm1::Exclusions() const {
    return FileListBox1->Exclusions();
}

void TForm1::SetExclusions(const QString& exclusions) {
    FileListBox1->SetExclusions(exclusions);
    Excluye1->setToolTip(exclusions.isEmpty() ? QString() : "Excluye: " + exclusions);
}
