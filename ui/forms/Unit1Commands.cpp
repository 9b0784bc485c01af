// The main window's small commands: the character count, the radius, opening
// files, the keys, the About box, closing and the error question.
#include "ui/forms/Unit1.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <memory>

#include "ui/common/DisplayText.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/forms/SearchText.h"
#include "ui/forms/Unit2.h"

void TForm1::Cierra1Click() {
    close();
}

void TForm1::Acercade1Click() {
    Form2->ShowOver(this);
}

void TForm1::Edit1Change() {
    const qsizetype length = CharacterCount(Edit1->text());
    SetCaption(Label2, length == 0 ? QString() : "Caracteres: " + QString::number(length));
}

void TForm1::TrackBar1Change() {
    // During an action the slider already holds the new position, its value
    // not yet.
    SetCaption(Label3, "Radio de citas: " + QString::number(TrackBar1->sliderPosition()));
}

void TForm1::FileListBox1DblClick() {
    OpenFile(FileListBox1->FileName());
}

void TForm1::OpenFile(const QByteArray& path) {
    OpenOnDesktop(path, "Abriendo el archivo " + PathDisplayText(path) + "...",
                  OpenWithAssociatedProgram);
}

void TForm1::OpenOnDesktop(const QByteArray& path, const QString& opening, const Opener& open) {
    SetStatus(opening);
    // A failure reported at once stays on the status line, as does a later one.
    const auto failed = std::make_shared<bool>(false);
    if (!path.isEmpty() && open) {
        open(path, [window = QPointer<TForm1>(this), path, failed] {
            *failed = true;
            if (window != nullptr) {
                window->SetStatus("No se pudo abrir " + PathDisplayText(path));
            }
        });
    }
    if (!*failed) {
        SetStatus(QString());
    }
}

void TForm1::Edit1Enter() {
    if (!Searching()) {
        Button1Click();
    }
}

void TForm1::StopKeyPressed() {
    if (Searching()) {
        Button3Click();
    }
}

void TForm1::RereadLists() {
    if (!Searching()) {
        DirectoryListBox1->Reread();
    }
}

void TForm1::MenuKeyPressed() {
    MainMenu1->setActiveAction(Programa1->menuAction());
}

void TForm1::ConfirmContinue() {
    if (!AskToContinue()) {
        close();
    }
}
