// Reaching a folder: the desktop's folder dialog, a typed or pasted path, a
// drop from a file manager, and the recent folders. Each shows its path as
// `tivoza PATH` does, and a path that cannot be shown leaves the window where
// it was.
#include <QAction>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/common/DisplayText.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/FileListBox.h"
#include "ui/forms/StartPath.h"
#include "ui/forms/Unit1.h"
#include "ui/settings/AppSettings.h"
#include "walk/JoinPath.h"

namespace {

// A typed path as bytes: "~" stands for the home folder, and a relative path
// is taken from the folder shown.
QByteArray TypedPath(const QString& typed, const QByteArray& shownFolder) {
    QString text = typed.trimmed();
    // Only "~" alone or before a slash is replaced: with home /home/u, "~/src" keeps "/src" and
    // becomes "/home/u/src". A text such as "~x/src" stays as typed and counts as relative.
    if (text == u"~" || text.startsWith(u"~/")) {
        text = QDir::homePath() + text.mid(1);
    }
    const QByteArray path = QFile::encodeName(text);
    // An empty text is returned as it is, before the join, so that the caller can tell "nothing
    // typed" from the folder shown.
    if (path.isEmpty() || QDir::isAbsolutePath(text)) {
        return path;
    }
    // The join works on bytes, so a shown folder whose name is not valid UTF-8 reaches the result
    // without passing through a QString.
    return QByteArray::fromStdString(walk::JoinPath(shownFolder.toStdString(), path.toStdString()));
}

// The dropped file's exact bytes: a file manager percent-encodes a name that
// is not UTF-8, and QUrl::toLocalFile would turn those bytes into U+FFFD.
QByteArray DroppedPath(const QUrl& url) {
#ifdef Q_OS_WIN
    return QFile::encodeName(url.toLocalFile());
#else
    // The fully encoded form is plain ASCII, so toLatin1 loses nothing, and decoding then restores
    // the raw bytes: "a%F1o" gives the single byte F1 between "a" and "o".
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
#endif
}

// Null data, data without URLs and web links alone all give an empty list, which both drag
// handlers take as nothing to show.
QList<QUrl> LocalUrls(const QMimeData* data) {
    QList<QUrl> local;
    if (data != nullptr && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                local.append(url);
            }
        }
    }
    return local;
}

// A field for a path, with the names of folders completed as one types.
QDialog* PathDialog(QWidget* parent, const QString& folder) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName("PathDialog");
    dialog->setWindowTitle("Va a una ruta");
    // The dialog deletes itself once closed, so a caller must not keep the pointer. The caller
    // finds the text field by its object name, "PathEdit".
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel("&Carpeta o archivo:", dialog);
    auto* field = new QLineEdit(folder, dialog);
    field->setObjectName("PathEdit");
    // QLineEdit otherwise stops at 32767 characters and would cut a longer path.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->selectAll();
    label->setBuddy(field);
    auto* folders = new QFileSystemModel(dialog);
    // Hidden folders are included so that paths such as ~/.config complete too.
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives | QDir::Hidden);
    // The model reads nothing until a root path is set; the empty one covers the whole file
    // system, with its drives.
    folders->setRootPath(QString());
    auto* completer = new QCompleter(folders, dialog);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    field->setCompleter(completer);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(buttons);
    // At least 480 pixels wide, to leave room for a path; the 0 leaves the height at the layout's
    // own.
    dialog->resize(dialog->sizeHint().expandedTo(QSize(480, 0)));
    return dialog;
}

}  // namespace

void TForm1::CreateFolderCommands() {
    Abreunacarpeta1 = new QAction("&Abre una carpeta...", Programa1);
    Abreunacarpeta1->setObjectName("Abreunacarpeta1");
    Abreunacarpeta1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Vaaunaruta1 = new QAction("&Va a una ruta...", Programa1);
    Vaaunaruta1->setObjectName("Vaaunaruta1");
    Vaaunaruta1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    Carpetasrecientes1 = new QMenu("Carpetas &recientes", Programa1);
    Carpetasrecientes1->setObjectName("Carpetasrecientes1");
    // Null when the menu is still empty, and Qt then appends instead. Inserting everything before
    // this same action keeps the order of the calls: open, go to, recent folders, separator.
    QAction* first = Programa1->actions().value(0);
    Programa1->insertActions(first, {Abreunacarpeta1, Vaaunaruta1});
    Programa1->insertMenu(first, Carpetasrecientes1);
    Programa1->insertSeparator(first);
    FillRecentFoldersMenu();

    ChooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, "Abre una carpeta",
                                                 QFile::decodeName(FileListBox1->Directory()));
    };
    ConnectReporting(Abreunacarpeta1, &QAction::triggered, this, &TForm1::Abreunacarpeta1Click);
    ConnectReporting(Vaaunaruta1, &QAction::triggered, this, &TForm1::Vaaunaruta1Click);
    setAcceptDrops(true);
}

// The dialog, the typed path, drops and the recent folders all come through here, so the check for
// a running search holds even if one started after their own check.
bool TForm1::ShowPath(const QByteArray& path) {
    if (SearchRunning) {
        return false;
    }
    if (!ShowStartPath(*this, path)) {
        return false;
    }
    SetStatus(QString());
    // The path may name a file, so what is remembered is the folder the list now shows. A failed
    // path has already returned and leaves the recent folders alone.
    AddRecentFolder(FileListBox1->Directory());
    return true;
}

void TForm1::Abreunacarpeta1Click() {
    if (SearchRunning || !ChooseFolder) {
        return;
    }
    const QString folder = ChooseFolder();
    // A cancelled folder dialog gives an empty string.
    if (!folder.isEmpty()) {
        ShowPath(QFile::encodeName(folder));
    }
}

void TForm1::Vaaunaruta1Click() {
    if (SearchRunning) {
        return;
    }
    QDialog* dialog = PathDialog(this, PathDisplayText(FileListBox1->Directory()));
    auto* field = dialog->findChild<QLineEdit*>("PathEdit");
    // Qt defers the deletion of a dialog that deletes itself on close, so the field can still be
    // read when accepted arrives.
    connect(dialog, &QDialog::accepted, this, [this, field] {
        const QByteArray path = TypedPath(field->text(), FileListBox1->Directory());
        if (!path.isEmpty()) {
            ReportingFailures([&] { ShowPath(path); });
        }
    });
    // open() returns at once, so the answer is handled in the connection above, not after this
    // line.
    dialog->open();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends the drop only if the drag was accepted on entering, so both handlers use the same
    // test.
    if (!SearchRunning && !LocalUrls(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

// Of several dropped at once, the first is shown.
void TForm1::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = LocalUrls(event->mimeData());
    if (SearchRunning || urls.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    ReportingFailures([&] { ShowPath(DroppedPath(urls.first())); });
}

void TForm1::AddRecentFolder(const QByteArray& folder) {
    if (folder.isEmpty()) {
        return;
    }
    // Removing before prepending moves a known folder to the front instead of listing it twice:
    // adding B to A, B, C gives B, A, C. Folders are compared byte for byte.
    RecentFolderList.removeAll(folder);
    RecentFolderList.prepend(folder);
    // A loop rather than a single test, so a list that is over the limit by several entries is cut
    // down too.
    while (RecentFolderList.size() > AppSettings::MaxRecentFolders) {
        RecentFolderList.removeLast();
    }
    FillRecentFoldersMenu();
}

void TForm1::FillRecentFoldersMenu() {
    Carpetasrecientes1->clear();
    for (const QByteArray& folder : RecentFolderList) {
        QAction* item = Carpetasrecientes1->addAction(PathDisplayText(folder));
        // The lambda holds its own copy of the folder, since showing it reorders RecentFolderList
        // and a reference into the list would not survive. It opens the stored bytes, not the
        // label, which is display text.
        connect(item, &QAction::triggered, this,
                [this, folder] { ReportingFailures([&] { ShowPath(folder); }); });
    }
    if (RecentFolderList.isEmpty()) {
        Carpetasrecientes1->addAction("Ninguna todavía")->setEnabled(false);
    }
}
