#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// Hands a file or a folder, named by its exact bytes, to the program the desktop
// associates with it, and tells when that did not work.
//
// On the Unix desktops QDesktopServices only tells whether xdg-open could be started, not
// whether anything opened the file. So there the opener runs the launcher itself, never
// through a shell, with a file URL that percent-encodes every byte of the path (names
// that are not UTF-8 included), and takes its exit status for the outcome. Elsewhere
// QDesktopServices answers for the platform's own opener; on Windows, ShellExecuteW
// (WindowsShell.h).
//
// A folder is never handed to this program itself: where the desktop's opener of
// folders is Tivoza (a user may have chosen it), opening a folder fails instead of
// starting another window.
class DesktopOpener final : public QObject {
    Q_OBJECT
  public:
    // "xdg-open" on the Unix desktops; empty where QDesktopServices is asked.
    static QString DefaultLauncher();
    // "xdg-mime" on the Unix desktops: asked with "query default inode/directory" which
    // program opens folders. Empty where nobody is asked.
    static QString DefaultFolderQuery();
    // The desktop entry that names this program.
    static constexpr const char* OwnDesktopEntry = "tivoza.desktop";

    // The launcher is the program run with the URL as its only argument; an empty one
    // means QDesktopServices.
    explicit DesktopOpener(QString launcher = DefaultLauncher(), QObject* parent = nullptr,
                           QString folderQuery = DefaultFolderQuery());
    // Starts opening the path; failed runs when that did not work: later, from the event
    // loop, when the launcher could not start or ended with an error, or before Open
    // returns when the platform said no at once. Nothing is reported once the
    // opener is gone: the launchers' signals reach it only while it lives.
    void Open(const QByteArray& path, std::function<void()> failed);
    // Whether a launcher started by Open has not told its outcome yet.
    bool Busy() const;
    // Why the last failure reported happened, in a few Spanish words ("no hay ningún
    // programa para este tipo de archivo"); set before `failed` runs.
    QString LastFailure() const { return lastFailure_; }

  private:
    void Launch(const QByteArray& path, std::function<void()> failed);
    // Launches the folder unless the desktop would hand it to this program.
    void OpenFolder(const QByteArray& path, std::function<void()> failed);
    void Ended(QObject* process, bool succeeded, std::function<void()> failed);
    void Fail(const QString& why, const std::function<void()>& failed);

    QString launcher_;
    QString folderQuery_;
    int running_ = 0;
    QString lastFailure_;
};

// What the launcher's exit code (xdg-open's codes) says went wrong.
QString LauncherFailureText(int exitCode);

// The file URL of a path, every byte of it kept.
QUrl LocalFileUrl(const QByteArray& path);
