#include "ui/results/ExportFile.h"

#include <QDir>
#include <QSaveFile>
#include <cerrno>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

class ExportFile {
  public:
    explicit ExportFile(const QString& path) : file_(path) {
        out_.reserve(kFlushBytes + (std::size_t{64} << 10));
    }

    ExportResult Run(const ResultsModel& model, ExportLines& lines, const ExportStep& step) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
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
            if (out_.size() >= kFlushBytes && !Flush()) {
                return Failure();
            }
            if (++written % kExportStepRows == 0 && step && !step(written, total)) {
                file_.cancelWriting();
                return {ExportOutcome::Canceled, {}};
            }
        }
        if (!Flush() || !file_.commit()) {
            return Failure();
        }
        return {ExportOutcome::Saved, {}};
    }

  private:
    // The file is unbuffered, so each write reaches the system: a write that
    // comes up short (Qt keeps no cause for it) is followed by one for the
    // rest, which fails with the cause.
    bool Flush() {
        std::size_t done = 0;
        while (done < out_.size()) {
            const qint64 wrote =
                file_.write(out_.data() + done, static_cast<qint64>(out_.size() - done));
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
    ExportResult Failure() {
        const QString reason = FileErrorReason(file_.errorString());
        file_.cancelWriting();
        return {ExportOutcome::Failed,
                QStringLiteral("No se pudo guardar %1: %2")
                    .arg(QDir::toNativeSeparators(file_.fileName()), reason)};
    }

    QSaveFile file_;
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
    {ERROR_PATH_NOT_FOUND, "no existe la carpeta"},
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
    {ENOENT, "no existe la carpeta"},
    {ENOTDIR, "una parte de la ruta no es una carpeta"},
    {EISDIR, "es una carpeta"},
    {ENAMETOOLONG, "el nombre es demasiado largo"},
    {EMFILE, "hay demasiados archivos abiertos"},
    {ENOMEM, "no queda memoria"},
};
#endif

}  // namespace

ExportResult WriteExport(const ResultsModel& model, const QString& path, ExportLines& lines,
                         const ExportStep& step) {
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
