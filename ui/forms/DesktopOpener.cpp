#include "ui/forms/DesktopOpener.h"

#include <QDesktopServices>
#include <QProcess>

#include "ui/common/UnexpectedError.h"

namespace {

void Report(const std::function<void()>& failed) {
    if (failed) {
        ReportingFailures(failed);
    }
}

}  // namespace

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

DesktopOpener::DesktopOpener(QString launcher, QObject* parent)
    : QObject(parent), launcher_(std::move(launcher)) {}

void DesktopOpener::Open(const QByteArray& path, std::function<void()> failed) {
    const QUrl url = LocalFileUrl(path);
    if (launcher_.isEmpty()) {
        if (!QDesktopServices::openUrl(url)) {
            Report(failed);
        }
        return;
    }
    auto* process = new QProcess(this);
    process->setProgram(launcher_);
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::finished, this,
            [this, process, failed](int exitCode, QProcess::ExitStatus status) {
                Ended(process, status == QProcess::NormalExit && exitCode == 0, failed);
            });
    // A launcher that started ends with finished, also when it crashes.
    connect(process, &QProcess::errorOccurred, this,
            [this, process, failed](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart) {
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
    --running_;
    process->disconnect(this);
    process->deleteLater();
    if (!succeeded) {
        Report(failed);
    }
}
