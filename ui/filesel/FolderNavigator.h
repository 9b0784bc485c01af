#pragma once
// Reaching a folder: the path the program starts on, the desktop's folder dialog
// ("Abre una carpeta...", Ctrl+O), a typed or pasted path ("Va a una ruta...",
// Ctrl+L), a drop from a file manager, and "Carpetas recientes". Each shows its
// path in the directory and file lists as `tivoza PATH` does, and a path that
// cannot be shown leaves the lists where they were and says why on the status
// line. The window creates the menu items; this drives them, and reaches the
// window only through FolderHost.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;
class DirectoryListBox;
class FileListBox;

// What reaching a folder needs of the window that holds the lists.
class FolderHost {
  public:
    virtual ~FolderHost() = default;
    // No folder is shown while a search runs.
    virtual bool Searching() const = 0;
    virtual void SetStatus(const QString& text) = 0;
};

// The widgets the navigator drives.
struct FolderControls {
    // Takes the drops; the parent of the dialogs.
    QWidget* window = nullptr;
    DirectoryListBox* directories = nullptr;
    FileListBox* files = nullptr;
    QAction* openFolderItem = nullptr;   // "Abre una carpeta..."
    QAction* goToPathItem = nullptr;     // "Va a una ruta..."
    QMenu* recentFoldersMenu = nullptr;  // "Carpetas recientes"
};

class FolderNavigator final : public QObject {
    Q_OBJECT

  public:
    // Keeps at most mostRecentFolders recent folders.
    FolderNavigator(FolderHost& host, const FolderControls& controls, int mostRecentFolders,
                    QObject* parent);

    // Shows a folder, or a file in its folder, and counts it as a recent
    // folder. A path that cannot be shown, or any path while a search runs,
    // leaves the lists where they were; false then.
    bool ShowPath(const QByteArray& path);
    // As ShowPath, during a search too, and with no recent folder counted.
    bool ShowStartPath(const QByteArray& path);
    // What the window shows at start: the path given on the command line wins;
    // without one, or when it cannot be shown, the last folder shown, if it
    // can still be shown; else the start-up directory stays. Only the path
    // given is said to be missing, on the status line.
    void ShowStartFolder(const std::optional<QByteArray>& commandLinePath,
                         const QByteArray& lastFolder);

    void Abreunacarpeta1Click();
    // A field for typing or pasting a path, with folder names completed; it
    // opens without blocking, and Enter shows the path.
    void Vaaunaruta1Click();
    // The folder chosen in the desktop's dialog; empty on Cancel. Tests
    // replace it.
    std::function<QString()> ChooseFolder;

    // Newest first.
    const QList<QByteArray>& RecentFolders() const { return recentFolders_; }
    void SetRecentFolders(const QList<QByteArray>& folders);
    void AddRecentFolder(const QByteArray& folder);

  protected:
    // A folder or a file dropped on the window is shown as ShowPath does.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FillRecentFoldersMenu();

    FolderHost& host_;
    FolderControls controls_;
    int mostRecentFolders_;
    QList<QByteArray> recentFolders_;
};
