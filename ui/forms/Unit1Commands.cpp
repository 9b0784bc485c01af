// The main window's commands: the search buttons and the inputs they disable,
// the character count, the radius, opening files, the keys, the About box,
// closing and the error question.
#include "ui/forms/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <memory>

#include "search/SearchFile.h"
#include "ui/common/DisplayText.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/SearchOptionsMenu.h"
#include "ui/forms/SearchText.h"
#include "ui/forms/Unit2.h"
#include "ui/results/ResultsModel.h"

// Goes through closeEvent, which ignores the event while a long command has to return first.
void TForm1::Cierra1Click() {
    close();
}

void TForm1::Acercade1Click() {
    Form2->ShowOver(this);
}

// An empty text blanks the label instead of showing a count of 0.
void TForm1::Edit1Change() {
    const qsizetype length = CharacterCount(Edit1->text());
    SetCaption(Label2, length == 0 ? QString() : "Caracteres: " + QString::number(length));
}

void TForm1::TrackBar1Change() {
    // During an action the slider already holds the new position, its value
    // not yet.
    SetCaption(Label3, RadiusCaption(TrackBar1->sliderPosition()));
}

void TForm1::FileListBox1DblClick() {
    OpenFile(FileListBox1->FileName());
}

void TForm1::OpenFile(const QByteArray& path) {
    OpenOnDesktop(path, "Abriendo el archivo " + PathDisplayText(path) + "...",
                  OpenWithAssociatedProgram);
}

// Shows the opening text, calls the opener, then clears the line unless a failure was already
// reported. The opener may call back after this method has returned, so the flag is shared on the
// heap and the window is held by a QPointer, which turns null if the window is destroyed
// meanwhile.
void TForm1::OpenOnDesktop(const QByteArray& path, const QString& opening, const Opener& open) {
    SetStatus(opening);
    // A failure reported at once stays on the status line, as does a later one.
    const auto failed = std::make_shared<bool>(false);
    // With an empty path or no opener nothing is launched, and the opening text is simply cleared
    // below.
    if (!path.isEmpty() && open) {
        open(path, [window = QPointer<TForm1>(this), path, failed] {
            *failed = true;
            if (window != nullptr) {
                const QString why = window->WhyOpenFailed ? window->WhyOpenFailed() : QString();
                window->SetStatus("No se pudo abrir " + PathDisplayText(path) +
                                  (why.isEmpty() ? QString() : ": " + why));
            }
        });
    }
    // True here only if the callback ran inside open(); a later failure finds the line already
    // cleared and writes its message then.
    if (!*failed) {
        SetStatus(QString());
    }
}

void TForm1::Edit1Enter() {
    if (!Searching()) {
        Button1Click();
    }
}

// Shares the button's handler, so the key and "Detiene" stop a search in the same way.
void TForm1::StopKeyPressed() {
    if (Searching()) {
        Button3Click();
    }
}

void TForm1::RereadLists() {
    if (!Searching()) {
        DirectoryListBox1->RereadOrShowNearest();
    }
}

// Only the prefix and the folder's bytes need converting for display; the reason is already a
// QString and is appended as it is.
void TForm1::FolderNotShown(const QByteArray& folder, const QString& why) {
    // The status line shows a byte text the way it shows paths.
    SetStatus(PathDisplayText("No se pudo abrir " + folder + ": ") + why);
}

void TForm1::MenuKeyPressed() {
    MainMenu1->setActiveAction(Programa1->menuAction());
}

void TForm1::ConfirmContinue() {
    if (!AskToContinue(ReportedFailureText())) {
        close();
    }
}

void TForm1::Button1Click() {
    SearchCommands1->SearchListedFiles(SearchThreads);
}

void TForm1::Button2Click() {
    SearchCommands1->SearchSelectedFile(SearchThreads);
}

// Only raises a flag and returns at once; the search ends when its own code sees the flag.
void TForm1::Button3Click() {
    search::StopRequested = true;
}

// LongCommands1 calls this through the callback given to it in the class. Inputs and stop controls
// get opposite states, so Escape and F5 are never live together.
void TForm1::SetInputsEnabled(bool enabled) {
    for (QWidget* input : std::initializer_list<QWidget*>{Edit1, DriveComboBox1, DirectoryListBox1,
                                                          Button1, FilterComboBox1, FileListBox1,
                                                          Button2, CheckBox1, TrackBar1}) {
        input->setEnabled(enabled);
    }
    SearchOptionsMenu1->SetEnabled(enabled);
    for (QAction* command : {Excluye1, Abreunacarpeta1, Vaaunaruta1,
                             Carpetasrecientes1->menuAction(), Restablecelaconfiguracin1}) {
        command->setEnabled(enabled);
    }
    Button3->setEnabled(!enabled);  // "Detiene" only while a search runs
    StopShortcut->setEnabled(!enabled);
    RereadShortcut->setEnabled(enabled);
    ResultsActions1->SetExportAllowed(enabled);
    // Depends on the last search too: after one that read everything, the item stays disabled even
    // when idle.
    Lugaresnoledos1->setEnabled(enabled && !UnreadPlaces().empty());
}

// The grid's select handler: a cell without text refuses selection.
bool TForm1::StringGrid1SelectCell(int col, qint64 row) const {
    return !Model->CellText(col, row).isEmpty();
}

engine::PatternOptions TForm1::SearchOptions() const {
    return SearchOptionsMenu1->Options();
}

void TForm1::ShowUnreadPlaces() {
    if (!UnreadPlaces().empty()) {
        ShowSkippedPlaces(this, UnreadPlaces());
    }
}
