// Which files the window lists and searches: masks typed into the filter box
// and names left out ("Excluye...").
#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "ui/common/UnexpectedError.h"
#include "ui/filesel/ExclusionsDialog.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/Unit1.h"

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
