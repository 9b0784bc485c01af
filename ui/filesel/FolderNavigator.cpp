/*
 * Brings a path from a dialog, a text field, a drop or the recent-folders menu to ShowPath as
 * bytes. ShowPath refuses during a search, has ShowStartPath move the two lists, and on success
 * clears the status line and records the folder, which rebuilds the menu. Text is turned into
 * bytes at the edge, by TypedPath, DroppedPath or NativeBytes, so everything after that handles
 * bytes only. The typed-path dialog answers later through a signal, so Searching is tested both
 * when it opens and when its path arrives.
 */
#include "ui/filesel/FolderNavigator.h"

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
#include <limits>

#include "ui/common/DisplayText.h"
#include "ui/common/NativeBytes.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/StartPath.h"
#include "walk/JoinPath.h"

namespace {

// A typed path as bytes: "~" stands for the home folder, and a relative path
// is taken from the folder shown.
QByteArray TypedPath(const QString& typed, const QByteArray& shownFolder) {
    QString text = typed.trimmed();
    if (text == u"~" || text.startsWith(u"~/")) {
        // mid(1) drops only the "~" and keeps the slash: with the home folder /home/u, "~/docs"
        // becomes "/home/u/docs".
        text = QDir::homePath() + text.mid(1);
    }
    const QByteArray path = NativeBytes(text);
    // An empty text comes back empty, which Vaaunaruta1Click takes as nothing to show.
    if (path.isEmpty() || QDir::isAbsolutePath(text)) {
        return path;
    }
    return QByteArray::fromStdString(walk::JoinPath(shownFolder.toStdString(), path.toStdString()));
}

// The dropped file's exact bytes: a file manager percent-encodes a name that
// is not UTF-8, and QUrl::toLocalFile would turn those bytes into U+FFFD. On
// Windows, with the '\\' that the status line shows if it cannot be opened.
QByteArray DroppedPath(const QUrl& url) {
#ifdef Q_OS_WIN
    return NativeBytes(QDir::toNativeSeparators(url.toLocalFile()));
#else
    // FullyEncoded leaves the path in plain ASCII, so toLatin1 loses nothing, and decoding then
    // restores the bytes: "%E9" becomes the single byte 0xE9.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
#endif
}

// Keeps the order of the drop, so the first entry is the first local one: a web link followed by a
// file gives just the file. Null data gives an empty list.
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
    // The dialog is opened without blocking and no one keeps a pointer to it, so it deletes
    // itself; otherwise each one would stay until its parent goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel("&Carpeta o archivo:", dialog);
    auto* field = new QLineEdit(folder, dialog);
    field->setObjectName("PathEdit");
    // QLineEdit's default limit of 32767 characters would cut a longer path.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->selectAll();
    label->setBuddy(field);
    auto* folders = new QFileSystemModel(dialog);
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives | QDir::Hidden);
    // QFileSystemModel reads no folders until a root path is set, and the completer would have
    // nothing to offer.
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
    // At least 480 pixels wide; the height stays that of the size hint.
    dialog->resize(dialog->sizeHint().expandedTo(QSize(480, 0)));
    return dialog;
}

}  // namespace

FolderNavigator::FolderNavigator(FolderHost& host, const FolderControls& controls,
                                 int mostRecentFolders, QObject* parent)
    : QObject(parent), host_(host), controls_(controls), mostRecentFolders_(mostRecentFolders) {
    FillRecentFoldersMenu();
    // The folder is read when the function is called, so the dialog starts at the one shown then,
    // not at the one shown during construction.
    ChooseFolder = [window = controls.window, files = controls.files] {
        return QFileDialog::getExistingDirectory(window, "Abre una carpeta",
                                                 FromNativeBytes(files->Directory()));
    };
    ConnectReporting(controls_.openFolderItem, &QAction::triggered, this,
                     &FolderNavigator::Abreunacarpeta1Click);
    ConnectReporting(controls_.goToPathItem, &QAction::triggered, this,
                     &FolderNavigator::Vaaunaruta1Click);
    // Both calls are needed: the first makes Qt deliver drags to the window, the second brings
    // them to eventFilter.
    controls_.window->setAcceptDrops(true);
    controls_.window->installEventFilter(this);
}

bool FolderNavigator::ShowPath(const QByteArray& path) {
    // The search is tested first, so that a refused path touches neither the lists nor the status
    // line.
    if (host_.Searching() || !ShowStartPath(path)) {
        return false;
    }
    host_.SetStatus(QString());
    // The folder is taken from the file list, not from the path, which may name a file: for
    // /a/b.txt, /a is recorded.
    AddRecentFolder(controls_.files->Directory());
    return true;
}

bool FolderNavigator::ShowStartPath(const QByteArray& path) {
    if (ShowPathInLists(*controls_.directories, *controls_.files, path)) {
        return true;
    }
    // The status line shows a byte text the way it shows paths.
    host_.SetStatus(PathDisplayText("No se pudo abrir " + path + ": " +
                                    QByteArray::fromStdString(WhyPathNotShown(path))));
    return false;
}

void FolderNavigator::ShowStartFolder(const std::optional<QByteArray>& commandLinePath,
                                      const QByteArray& lastFolder) {
    // A path given that cannot be shown says so, and the last folder shows.
    if (!commandLinePath || !ShowPath(*commandLinePath)) {
        // Not through ShowPath: that would put a message about the last folder over the one about
        // the given path, and would count the folder as recent.
        ShowFolderIfReadable(*controls_.directories, lastFolder);
    }
}

void FolderNavigator::Abreunacarpeta1Click() {
    // Calling an empty std::function would throw, so an unset ChooseFolder does nothing.
    if (host_.Searching() || !ChooseFolder) {
        return;
    }
    const QString folder = ChooseFolder();
    if (!folder.isEmpty()) {
        ShowPath(NativeBytes(folder));
    }
}

void FolderNavigator::Vaaunaruta1Click() {
    if (host_.Searching()) {
        return;
    }
    QDialog* dialog = PathDialog(controls_.window, PathDisplayText(controls_.files->Directory()));
    auto* field = dialog->findChild<QLineEdit*>("PathEdit");
    // Runs after this method has returned. The field is the dialog's child and still exists when
    // accepted is emitted. A relative path is joined to the folder shown at that moment, not when
    // the dialog opened.
    connect(dialog, &QDialog::accepted, this, [this, field] {
        const QByteArray path = TypedPath(field->text(), controls_.files->Directory());
        if (!path.isEmpty()) {
            ReportingFailures([&] { ShowPath(path); });
        }
    });
    dialog->open();
}

// Of several dropped at once, the first is shown.
bool FolderNavigator::eventFilter(QObject* watched, QEvent* event) {
    if (watched != controls_.window ||
        (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop)) {
        return QObject::eventFilter(watched, event);
    }
    // QDragEnterEvent derives from QDropEvent, so one cast serves both event types.
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<QUrl> urls = LocalUrls(drop->mimeData());
    if (host_.Searching() || urls.isEmpty()) {
        // Left unaccepted, the drag is refused; returning true also keeps it from the window's own
        // handlers.
        return true;
    }
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        ReportingFailures([&] { ShowPath(DroppedPath(urls.first())); });
    }
    return true;
}

void FolderNavigator::SetRecentFolders(const QList<QByteArray>& folders) {
    recentFolders_ = folders;
    FillRecentFoldersMenu();
}

void FolderNavigator::AddRecentFolder(const QByteArray& folder) {
    if (folder.isEmpty()) {
        return;
    }
    // Removing before prepending moves a known folder to the front instead of repeating it. With a
    // limit of 3, adding c to a, b, c gives c, a, b; adding d to a, b, c gives d, a, b. Folders
    // are compared byte for byte.
    recentFolders_.removeAll(folder);
    recentFolders_.prepend(folder);
    while (recentFolders_.size() > mostRecentFolders_) {
        recentFolders_.removeLast();
    }
    FillRecentFoldersMenu();
}

void FolderNavigator::FillRecentFoldersMenu() {
    QMenu* menu = controls_.recentFoldersMenu;
    menu->clear();
    for (const QByteArray& folder : recentFolders_) {
        QAction* item = menu->addAction(PathDisplayText(folder));
        // The action captures its own copy of the bytes, because the shown text may not turn back
        // into the same path.
        connect(item, &QAction::triggered, this,
                [this, folder] { ReportingFailures([&] { ShowPath(folder); }); });
    }
    if (recentFolders_.isEmpty()) {
        // A disabled entry keeps the menu from opening empty.
        menu->addAction("Ninguna todavía")->setEnabled(false);
    }
}
