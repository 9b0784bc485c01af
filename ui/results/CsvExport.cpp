#include "ui/results/CsvExport.h"

#include <QDir>
#include <QSaveFile>
#include <charconv>
#include <string>
#include <string_view>

#include "ui/common/DisplayText.h"
#include "ui/results/ResultsModel.h"

namespace {

// Text is gathered in one buffer and written in large pieces.
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

// RFC 4180: a field with a comma, a quote or a line break goes in quotes,
// its quotes doubled.
bool NeedsQuotes(std::string_view field) {
    for (const char c : field) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

void AppendField(std::string& out, std::string_view field) {
    if (!NeedsQuotes(field)) {
        out.append(field);
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

void AppendNumber(std::string& out, qint64 number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

class CsvWriter {
  public:
    CsvWriter(const ResultsModel& model, const QString& path) : model_(model), file_(path) {
        out_.reserve(kFlushBytes + (std::size_t{64} << 10));
    }

    CsvExportResult Run(const CsvExportStep& step) {
        if (!file_.open(QIODevice::WriteOnly)) {
            return Failure();
        }
        out_ =
            "\xEF\xBB\xBF"
            "Ruta,Posición,Cita,Tamaño\r\n";
        const qint64 total = model_.MatchRowCount();
        anyTyped_ = model_.HasTypedText();
        qint64 written = 0;
        for (qint64 gridRow = 1; gridRow < model_.GridRowCount(); ++gridRow) {
            if (!model_.ReadMatch(gridRow, match_)) {
                continue;
            }
            AppendRow(gridRow);
            if (out_.size() >= kFlushBytes && !Flush()) {
                return Failure();
            }
            if (++written % kCsvExportStepRows == 0 && step && !step(written, total)) {
                file_.cancelWriting();
                return {CsvExportOutcome::Canceled, {}};
            }
        }
        // Flushed apart: Qt 6.4's commit() misses a failure of its own flush.
        if (!Flush() || !file_.flush() || !file_.commit()) {
            return Failure();
        }
        return {CsvExportOutcome::Saved, {}};
    }

  private:
    void AppendRow(qint64 gridRow) {
        if (fileRow_ != match_.fileGridRow) {
            ReadFile();
        }
        if (!AppendTyped(0, gridRow)) {
            out_ += pathField_;
        }
        out_ += ',';
        if (!AppendTyped(1, gridRow)) {
            AppendNumber(out_, match_.position);
        }
        out_ += ',';
        if (!AppendTyped(2, gridRow)) {
            AppendQuote();
        }
        out_ += ',';
        if (!AppendTyped(3, gridRow)) {
            out_ += sizeField_;
        }
        out_ += "\r\n";
    }

    // Decoded straight into the buffer; the rare quote that needs quoting is
    // moved out and put back quoted.
    void AppendQuote() {
        const std::size_t start = out_.size();
        AppendQuoteDisplayUtf8(out_,
                               std::string_view(match_.quote.constData(), match_.quote.size()),
                               match_.encoding, match_.shape);
        const std::string_view text(out_.data() + start, out_.size() - start);
        if (NeedsQuotes(text)) {
            field_.assign(text);
            out_.resize(start);
            AppendField(out_, field_);
        }
    }

    // A file's path and size fields, made once for all its rows.
    void ReadFile() {
        fileRow_ = match_.fileGridRow;
        pathField_.clear();
        sizeField_.clear();
        if (fileRow_ < 0) {
            return;
        }
        const QByteArray path = PathDisplayText(match_.path).toUtf8();
        AppendField(pathField_, std::string_view(path.constData(), path.size()));
        AppendNumber(sizeField_, match_.size);
    }

    bool AppendTyped(int col, qint64 gridRow) {
        const QString* typed = anyTyped_ ? model_.TypedText(col, gridRow) : nullptr;
        if (typed == nullptr) {
            return false;
        }
        const QByteArray utf8 = typed->toUtf8();
        AppendField(out_, std::string_view(utf8.constData(), utf8.size()));
        return true;
    }

    bool Flush() {
        const auto size = static_cast<qint64>(out_.size());
        if (file_.write(out_.data(), size) != size) {
            return false;
        }
        out_.clear();
        return true;
    }

    CsvExportResult Failure() {
        file_.cancelWriting();
        return {CsvExportOutcome::Failed,
                QStringLiteral("No se pudo guardar %1: %2")
                    .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString())};
    }

    const ResultsModel& model_;
    QSaveFile file_;
    ResultsModel::Match match_;
    std::string out_;
    std::string field_;
    qint64 fileRow_ = -1;
    bool anyTyped_ = true;
    std::string pathField_;
    std::string sizeField_;
};

}  // namespace

CsvExportResult ExportCsv(const ResultsModel& model, const QString& path,
                          const CsvExportStep& step) {
    return CsvWriter(model, path).Run(step);
}
