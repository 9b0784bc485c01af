/*
 * Opens a file or folder with the desktop's program for it and reports a failure through a
 * callback. Without a launcher, Open asks the system directly and knows the result before it
 * returns; with one, it starts a child process and the result arrives later through the event
 * loop. A folder may first pass through OpenFolder, which stops when this same program is the
 * desktop's folder handler. The count of running processes answers Busy, and failures end in Fail,
 * which stores the text before it runs the callback.
 */
#include "ui/forms/DesktopOpener.h"

#include <QDesktopServices>
#include <QProcess>

#include "ui/common/UnexpectedError.h"
#include "ui/forms/WindowsShell.h"

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

// stat follows links, so a link to a folder counts as one. A path that cannot be looked up is no
// folder here and goes to the launcher, whose exit code then tells why.
bool IsFolder(const QByteArray& path) {
#if defined(Q_OS_UNIX)
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
#else
    Q_UNUSED(path);
    return false;
#endif
}

constexpr const char* NoProgram = "no hay ningún programa para este tipo de archivo";

}  // namespace

QString LauncherFailureText(int exitCode) {
    switch (exitCode) {
        case 2:
            return "no existe";
        // 3: xdg-open found no way to open it; 4: the desktop's own opener (gio,
        // kde-open) failed, which is mostly for want of a program for the type.
        case 3:
        case 4:
            return NoProgram;
        // Also reached with -1, which Launch passes for a launcher that crashed.
        default:
            return "el programa que lo abre terminó con un error";
    }
}

QUrl LocalFileUrl(const QByteArray& path) {
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

QString DesktopOpener::DefaultLauncher() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return QStringLiteral("xdg-open");
#else
    return QString();
#endif
}

QString DesktopOpener::DefaultFolderQuery() {
    return DefaultLauncher().isEmpty() ? QString() : QStringLiteral("xdg-mime");
}

DesktopOpener::DesktopOpener(QString launcher, QObject* parent, QString folderQuery)
    : QObject(parent), launcher_(std::move(launcher)), folderQuery_(std::move(folderQuery)) {}

void DesktopOpener::Open(const QByteArray& path, std::function<void()> failed) {
    if (launcher_.isEmpty()) {
#ifdef _WIN32
        const bool opened = windowsshell::Open(path);
#else
        const bool opened = QDesktopServices::openUrl(LocalFileUrl(path));
#endif
        if (!opened) {
            Fail(NoProgram, failed);
        }
        return;
    }
    if (!folderQuery_.isEmpty() && IsFolder(path)) {
        OpenFolder(path, std::move(failed));
    } else {
        Launch(path, std::move(failed));
    }
}

void DesktopOpener::OpenFolder(const QByteArray& path, std::function<void()> failed) {
    auto* query = new QProcess(this);
    query->setProgram(folderQuery_);
    query->setArguments(
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    query->setStandardInputFile(QProcess::nullDevice());
    query->setStandardErrorFile(QProcess::nullDevice());
    // The answer decides; a query that cannot run leaves the launcher to decide.
    const auto answered = [this, query, path, failed](bool ran) {
        // Lowered before Launch raises it again for its own process.
        --running_;
        // No later signal may answer a second time. The query is sending a signal right now, so it
        // is deleted later, which also leaves its output readable below.
        query->disconnect(this);
        query->deleteLater();
        const QByteArray handler = ran ? query->readAllStandardOutput().trimmed() : QByteArray();
        if (handler == OwnDesktopEntry) {
            Fail("las carpetas se abren con este mismo programa", failed);
        } else {
            Launch(path, failed);
        }
    };
    connect(query, &QProcess::finished, this,
            [answered](int exitCode, QProcess::ExitStatus status) {
                answered(status == QProcess::NormalExit && exitCode == 0);
            });
    connect(query, &QProcess::errorOccurred, this, [answered](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished; answering them here too would
        // lower the count twice.
        if (error == QProcess::FailedToStart) {
            answered(false);
        }
    });
    // Raised before the start, because start may report a failure before it returns.
    ++running_;
    query->start();
}

void DesktopOpener::Launch(const QByteArray& path, std::function<void()> failed) {
    const QUrl url = LocalFileUrl(path);
    auto* process = new QProcess(this);
    process->setProgram(launcher_);
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    // The launcher's own messages go to this program's output, and no pipe has to be read.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::finished, this,
            [this, process, failed](int exitCode, QProcess::ExitStatus status) {
                const bool succeeded = status == QProcess::NormalExit && exitCode == 0;
                if (!succeeded) {
                    // The exit code of a crashed process means nothing, so -1 selects the general
                    // text.
                    lastFailure_ =
                        LauncherFailureText(status == QProcess::NormalExit ? exitCode : -1);
                }
                Ended(process, succeeded, failed);
            });
    // A launcher that started ends with finished, also when it crashes.
    connect(process, &QProcess::errorOccurred, this,
            [this, process, failed](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart) {
                    lastFailure_ = "no se pudo iniciar " + launcher_;
                    Ended(process, false, failed);
                }
            });
    ++running_;
    process->start();
}

bool DesktopOpener::Busy() const {
    return running_ > 0;
}

void DesktopOpener::Ended(QObject* process, bool succeeded, std::function<void()> failed) {
    // Lowered before the callback runs, so a callback that asks Busy no longer counts this
    // process.
    --running_;
    process->disconnect(this);
    process->deleteLater();
    if (!succeeded) {
        Fail(lastFailure_, failed);
    }
}

void DesktopOpener::Fail(const QString& why, const std::function<void()>& failed) {
    lastFailure_ = why;
    // The callback may be empty; the reason is kept in either case.
    if (failed) {
        ReportingFailures(failed);
    }
}
