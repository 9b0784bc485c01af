#include "ui/results/ExportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <memory>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char kNoFolder[] = "no existe la carpeta";
constexpr char kNotAFolder[] = "una parte de la ruta no es una carpeta";

// Whether the nearest part of the path that exists is a file. Windows tells
// only that the folder of such a path is not found, where POSIX tells that a
// part of it is not a folder.
bool BelowAFile(const QString& path) {
    QString above = QFileInfo(path).path();
    while (!QFileInfo::exists(above) && QFileInfo(above).path() != above) {
        above = QFileInfo(above).path();
    }
    return QFileInfo(above).isFile();
}

constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

// What the chosen name stands for. A regular file, or a name that does not
// exist yet, is saved beside it and renamed into place. A FIFO or a
// character device (a terminal, /dev/null) is written straight into: a
// rename would replace it, and its reader would get nothing. Any other kind
// of file is left alone.
enum class TargetKind { File, Stream, Other };

#if defined(_WIN32)
TargetKind KindOf(const QString& /*path*/) {
    return TargetKind::File;
}
#else
TargetKind KindOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode) ||
        S_ISDIR(info.st_mode)) {
        return TargetKind::File;  // the save reports what is wrong with it
    }
    return S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) ? TargetKind::Stream : TargetKind::Other;
}
#endif

class ExportFile {
  public:
    explicit ExportFile(const QString& path) : path_(path) {
        out_.reserve(kFlushBytes + (std::size_t{64} << 10));
    }

    ExportResult Run(const ResultsModel& model, ExportLines& lines, const ExportStep& step) {
        const TargetKind kind = KindOf(path_);
        if (kind == TargetKind::Other) {
            return Failure(QStringLiteral("no es un archivo normal"));
        }
        if (!(kind == TargetKind::Stream ? OpenStream() : OpenSave())) {
            return Failure();
        }
        lines.AppendHeader(out_);
        const qint64 total = model.MatchRowCount();
        ResultsModel::Match match;
        qint64 written = 0;
        for (qint64 gridRow = 1; gridRow < model.GridRowCount(); ++gridRow) {
            if (!model.ReadMatch(gridRow, match)) {
                continue;
            }
            lines.AppendRow(out_, gridRow, match);
            if (lines.Stopped()) {
                Cancel();
                return {ExportOutcome::Canceled, {}};
            }
            if (out_.size() >= kFlushBytes && !Flush()) {
                return Failure();
            }
            if (++written % kExportStepRows == 0 && step && !step(written, total)) {
                Cancel();
                return {ExportOutcome::Canceled, {}};
            }
        }
        if (!Flush() || !Commit()) {
            return Failure();
        }
        return {ExportOutcome::Saved, {}};
    }

  private:
    bool OpenSave() {
        save_ = std::make_unique<QSaveFile>(path_);
        file_ = save_.get();
        return save_->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

#if defined(_WIN32)
    bool OpenStream() {
        return OpenSave();
    }
#else
    // Opened without waiting: a FIFO that nobody reads would otherwise hold
    // the window until somebody does. Written with waits, as any writer's.
    bool OpenStream() {
        stream_ = std::make_unique<QFile>(path_);
        file_ = stream_.get();
        const int fd =
            ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            streamError_ = errno == ENXIO ? QStringLiteral("ningún programa lee de la tubería")
                                          : qt_error_string(errno);
            return false;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (!stream_->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                           QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return false;
        }
        return true;
    }
#endif

    bool Commit() {
        if (save_) {
            return save_->commit();
        }
        stream_->close();
        return stream_->error() == QFileDevice::NoError;
    }

    // What went to a stream stays there; a save leaves nothing behind.
    void Cancel() {
        if (save_) {
            save_->cancelWriting();
        } else if (stream_) {
            stream_->close();
        }
    }

    // The file is unbuffered, so each write reaches the system: a write that
    // comes up short (Qt keeps no cause for it) is followed by one for the
    // rest, which fails with the cause.
    bool Flush() {
        std::size_t done = 0;
        while (done < out_.size()) {
            const qint64 wrote =
                file_->write(out_.data() + done, static_cast<qint64>(out_.size() - done));
            if (wrote <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(wrote);
        }
        out_.clear();
        return true;
    }

    // The error is read first: cancelling the write puts its own text in
    // its place.
    ExportResult Failure(QString reason = {}) {
        if (reason.isEmpty()) {
            reason = !streamError_.isEmpty() ? streamError_
                     : file_ != nullptr      ? FileErrorReason(file_->errorString())
                                             : QString();
        }
        if (reason == QLatin1String(kNoFolder) && BelowAFile(path_)) {
            reason = QString::fromUtf8(kNotAFolder);
        }
        Cancel();
        return {ExportOutcome::Failed, QStringLiteral("No se pudo guardar %1: %2")
                                           .arg(QDir::toNativeSeparators(path_), reason)};
    }

    QString path_;
    std::unique_ptr<QSaveFile> save_;  // one of these two, or neither
    std::unique_ptr<QFile> stream_;
    QFileDevice* file_ = nullptr;  // the one open
    QString streamError_;          // why the stream did not open, where Qt cannot say
    std::string out_;
};

// The system's error codes of the common causes. Qt words a failed file
// operation as qt_error_string() words its code.
struct KnownError {
    int code;
    const char* reason;
};

#if defined(_WIN32)
constexpr KnownError kKnownErrors[] = {
    {ERROR_DISK_FULL, "no queda espacio en el dispositivo"},
    {ERROR_HANDLE_DISK_FULL, "no queda espacio en el dispositivo"},
    {ERROR_ACCESS_DENIED, "permiso denegado"},
    {ERROR_WRITE_PROTECT, "el dispositivo está protegido contra escritura"},
    {ERROR_PATH_NOT_FOUND, kNoFolder},
    {ERROR_FILENAME_EXCED_RANGE, "el nombre es demasiado largo"},
    {ERROR_SHARING_VIOLATION, "otro programa está usando el archivo"},
    {ERROR_NOT_READY, "el dispositivo no está listo"},
};
#else
constexpr KnownError kKnownErrors[] = {
    {ENOSPC, "no queda espacio en el dispositivo"},
    {EDQUOT, "se ha superado la cuota de disco"},
    {EACCES, "permiso denegado"},
    {EPERM, "operación no permitida"},
    {EROFS, "el sistema de archivos es de solo lectura"},
    {EFBIG, "el archivo es demasiado grande"},
    {EIO, "error de entrada/salida"},
    {ENOENT, kNoFolder},
    {ENOTDIR, kNotAFolder},
    {EISDIR, "es una carpeta"},
    {ENAMETOOLONG, "el nombre es demasiado largo"},
    {EMFILE, "hay demasiados archivos abiertos"},
    {ENOMEM, "no queda memoria"},
};
#endif

}  // namespace

ExportResult WriteExport(const ResultsModel& model, const QString& path, ExportLines& lines,
                         const ExportStep& step) {
    const ShownRowsHold hold(model);  // events run at each step
    return ExportFile(path).Run(model, lines, step);
}

QString FileErrorReason(const QString& errorText) {
    for (const KnownError& known : kKnownErrors) {
        if (errorText == qt_error_string(known.code)) {
            return QString::fromUtf8(known.reason);
        }
    }
    // QSaveFile's own words, translated or not, for a name that is a folder.
    if (errorText == QSaveFile::tr("Filename refers to a directory")) {
        return QStringLiteral("es una carpeta");
    }
    return errorText;
}
