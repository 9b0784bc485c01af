/*
 * Builds a column of file-choosing widgets and links them, so that a choice in one reaches the
 * next. The constructor creates the children, lays them out, sets their hints and names, and links
 * the lists last. The filter box acts on the file list directly, and its MasksApplied signal comes
 * back here to renew the box's hint.
 */
#include "ui/forms/FileSelectionColumn.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ui/common/DesignLayout.h"
#include "ui/common/DesignScale.h"
#include "ui/common/LabelledAccessible.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/filesel/StartPath.h"

namespace {

// Names and masks alternate, parted by '|', with ';' between the masks of one entry: "Textos"
// stands for *.txt, *.doc, *.html and *.htm. The '|' ending the first literal parts the two joined
// pieces.
const char* const FileFilter =
    "Todos|*.*|Textos|*.txt;*.doc;*.html;*.htm|Programas|*.pas;*.asm;*.c;*.bas|"
    "Ejecutables|*.exe;*.com;*.bat;*.pif";

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

// The children are created in the order the header declares them, which is also Qt's default Tab
// order; moving a member there changes it.
FileSelectionColumn::FileSelectionColumn(QWidget* parent)
    : QWidget(parent),
      Volumes(Named(new DriveComboBox(this), "DriveComboBox1")),
      Directories(Named(new DirectoryListBox(this), "DirectoryListBox1")),
      SearchListedButton(Named(BoldButton("&Busca aquí", this), "Button1")),
      Filter(Named(new FilterComboBox(this), "FilterComboBox1")),
      Files(Named(new FileListBox(this), "FileListBox1")),
      SearchSelectedButton(Named(BoldButton("&Revisa este", this), "Button2")) {
    setObjectName("FileSelectionColumn");
    LayOut();
    SetHintsAndNames();
    ConnectLists();
}

void FileSelectionColumn::LayOut() {
    setMinimumWidth(DesignPx(DesignWidth));
    QBoxLayout* layout = TightColumn(this);
    SetElidingBoxSize(Volumes, DesignWidth, 22);
    layout->addWidget(Volumes);
    layout->addSpacing(DesignPx(10));
    Directories->setMinimumHeight(DesignPx(97));
    // Only the two lists have a stretch factor, so the boxes and buttons keep their height when
    // the column grows.
    layout->addWidget(Directories, 1);
    layout->addSpacing(DesignPx(7));
    AddCentredButton(layout, SearchListedButton, 113, 25);
    layout->addSpacing(DesignPx(7));
    SetElidingBoxSize(Filter, DesignWidth, 24);
    layout->addWidget(Filter);
    layout->addSpacing(DesignPx(8));
    Files->setMinimumHeight(DesignPx(97));
    layout->addWidget(Files, 1);
    layout->addSpacing(DesignPx(7));
    AddCentredButton(layout, SearchSelectedButton, 113, 25);
}

void FileSelectionColumn::SetHintsAndNames() {
    Directories->setToolTip("Presione doble para seleccionar el directorio");
    SearchListedButton->setToolTip("Busca en los archivos mostrados");
    Files->setToolTip("Presione doble para abrir el archivo");
    SearchSelectedButton->setToolTip("Busca en el archivo seleccionado");
    Volumes->setAccessibleName("Volumen");
    Directories->setAccessibleName("Carpetas");
    Filter->setAccessibleName("Tipos de archivo");
    Files->setAccessibleName("Archivos");
}

void FileSelectionColumn::ConnectLists() {
    // The links and the filter come before ShowWorkingFolder, so that the first folder shown finds
    // its file list and masks in place.
    Volumes->SetDirList(Directories);
    Directories->SetFileList(Files);
    Filter->SetFileList(Files);
    Filter->SetFilter(FileFilter);
    ShowWorkingFolder(*Directories, *Volumes);
    Filter->AllowTypedMasks();
    // A combo box has a line edit only while it is editable, so AllowTypedMasks has to come first.
    Filter->lineEdit()->setPlaceholderText("*.c;*.h");
    // MasksApplied is not connected yet, so the first hint is set by hand.
    ShowFilterMasksAsHint();
    // Named by what they are, not by what they show (which is their value).
    NameComboBoxByItsLabel(Volumes);
    NameComboBoxByItsLabel(Filter);
    connect(Filter, &FilterComboBox::MasksApplied, this,
            &FileSelectionColumn::ShowFilterMasksAsHint);
}

// The box shows an entry's name; its hint says which masks that name stands for.
void FileSelectionColumn::ShowFilterMasksAsHint() {
    Filter->setToolTip("Tipos de archivo: " + Filter->Mask() +
                       "\nEscriba sus máscaras separadas por ';', como *.c;*.h");
}
