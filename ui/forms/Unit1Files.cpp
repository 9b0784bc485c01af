// Which files the window lists and searches: names left out ("Excluye..."), hidden
// names ("Omite ocultos");
// the filter box's masks are FileSelectionColumn's.
#include <QAction>
#include <QMenu>

#include "ui/common/UnexpectedError.h"
#include "ui/filesel/ExclusionsDialog.h"
#include "ui/filesel/FileListBox.h"
#include "ui/forms/Unit1.h"

void TForm1::CreateFileOptions() {
    Excluye1 = Opciones1->addAction("E&xcluye...");
    Excluye1->setObjectName("Excluye1");
    AskExclusions = [this](const QString& current) { return AskExclusionsInDialog(this, current); };
    ConnectReporting(Excluye1, &QAction::triggered, this, &TForm1::Excluye1Click);
    // The file list follows "Omite ocultos" at once, also when the settings check it.
    connect(Omiteocultos1, &QAction::toggled, this, [this](bool skips) {
        ReportingFailures([&] { FileListBox1->SetSkipsHidden(skips); });
    });
}

void TForm1::Excluye1Click() {
    if (Searching() || !AskExclusions) {
        return;
    }
    if (const std::optional<QString> typed = AskExclusions(Exclusions())) {
        try {
            SetExclusions(typed->trimmed());
        } catch (const UnreadableDirectory& failure) {
            FileListBox1->ReportUnreadable(failure);
        }
    }
}

QString TForm1::Exclusions() const {
    return FileListBox1->Exclusions();
}

void TForm1::SetExclusions(const QString& exclusions) {
    FileListBox1->SetExclusions(exclusions);
    Excluye1->setToolTip(exclusions.isEmpty() ? QString() : "Excluye: " + exclusions);
}
