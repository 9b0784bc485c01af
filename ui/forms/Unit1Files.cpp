// Which files the window lists and searches: names left out ("Excluye..."), hidden
// names ("Omite ocultos"), sizes and dates ("Tamaño y fecha..."); the filter box's
// masks are FileSelectionColumn's.
#include <QAction>
#include <QMenu>

#include "ui/common/UnexpectedError.h"
#include "ui/filesel/ExclusionsDialog.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/SizeDateDialog.h"
#include "ui/forms/SearchOptionsBar.h"
#include "ui/forms/Unit1.h"

// Adds the exclusions and the size-and-date items to the options menu and passes what the user
// chooses to FileListBox1, which holds both settings; Exclusions() and Limits() read them back
// from there. The questions go through the function members AskExclusions and AskSizeDate, and a
// click does nothing while one of them is empty or a search runs. A chosen value then goes through
// its setter, which updates the list first and the tooltips and options bar afterwards. Opciones1,
// SearchOptionsBar1 and Omiteocultos1 must exist before the items are created and connected.
void TForm1::CreateFileOptions() {
    Excluye1 = Opciones1->addAction("E&xcluye...");
    Excluye1->setObjectName("Excluye1");
    AskExclusions = [this](const QString& current) { return AskExclusionsInDialog(this, current); };
    ConnectReporting(Excluye1, &QAction::triggered, this, &TForm1::Excluye1Click);
    Tamaoyfecha1 = Opciones1->addAction("Tamaño y &fecha...");
    Tamaoyfecha1->setObjectName("Tamaoyfecha1");
    AskSizeDate = [this](const SizeDateLimits& current) {
        return AskSizeDateInDialog(this, current);
    };
    ConnectReporting(Tamaoyfecha1, &QAction::triggered, this, &TForm1::Tamaoyfecha1Click);
    ConnectReporting(SearchOptionsBar1, &SearchOptionsBar::LimitsClicked, this,
                     &TForm1::Tamaoyfecha1Click);
    // Dropping the limits applies a default-constructed SizeDateLimits along the same path as the
    // dialog's answer, so the list, the bar and the tooltip change together.
    connect(SearchOptionsBar1, &SearchOptionsBar::LimitsDropped, this,
            [this] { ReportingFailures([&] { ShowLimitsOrReport({}); }); });
    // The file list follows "Omite ocultos" at once, also when the settings check it.
    connect(Omiteocultos1, &QAction::toggled, this, [this](bool skips) {
        ReportingFailures([&] { FileListBox1->SetSkipsHidden(skips); });
    });
}

void TForm1::Excluye1Click() {
    if (Searching() || !AskExclusions) {
        return;
    }
    // No value means the question was cancelled and nothing changes. An empty text is still an
    // answer and replaces the exclusions.
    if (const std::optional<QString> typed = AskExclusions(Exclusions())) {
        try {
            // Outer spaces are cut before the text reaches the list and the tooltip: "  *.o "
            // becomes "*.o", shown as "Excluye: *.o".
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

void TForm1::Tamaoyfecha1Click() {
    if (Searching() || !AskSizeDate) {
        return;
    }
    if (const std::optional<SizeDateLimits> chosen = AskSizeDate(Limits())) {
        ShowLimitsOrReport(*chosen);
    }
}

// Shared by the dialog and the options bar. An unreadable folder is reported by the file list
// itself; other exceptions pass on to the caller's reporting.
void TForm1::ShowLimitsOrReport(const SizeDateLimits& limits) {
    try {
        SetLimits(limits);
    } catch (const UnreadableDirectory& failure) {
        FileListBox1->ReportUnreadable(failure);
    }
}

SizeDateLimits TForm1::Limits() const {
    return FileListBox1->Limits();
}

void TForm1::SetLimits(const SizeDateLimits& limits) {
    FileListBox1->SetLimits(limits);
    // One description serves both the bar and the tooltip, so they cannot word the same limits
    // differently. When it is empty, the tooltip is removed rather than left with its bare prefix.
    const QString description = DescribeLimits(limits);
    SearchOptionsBar1->ShowLimits(description);
    Tamaoyfecha1->setToolTip(description.isEmpty() ? QString()
                                                   : "Solo archivos con " + description);
}
