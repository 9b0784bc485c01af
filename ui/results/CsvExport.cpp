/*
 * Turns the match rows of the results into CSV text. ExportCsv hands a CsvLines to WriteExport,
 * which asks it for the header once and then for each match row, and writes the buffer out. In a
 * row, text the user typed takes the place of the model's value, and text fields pass through the
 * formula guard and the quoting. The path, size and member fields are kept from one row to the
 * next while the file row stays the same.
 */
#include "ui/results/CsvExport.h"

#include <QLocale>
#include <charconv>
#include <string>
#include <string_view>

#include "ui/common/DisplayText.h"
#include "ui/results/ResultsModel.h"

namespace {

// RFC 4180: a field with the separator, a quote or a line break goes in
// quotes, its quotes doubled.
void AppendQuotedBody(std::string& out, std::string_view field) {
    // The caller writes the enclosing quotes.
    for (const char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
}

// The answer depends on the separator: 1,5 needs quotes when fields are split at a comma, but not
// at a semicolon.
bool NeedsQuotes(std::string_view field, char separator) {
    for (const char c : field) {
        if (c == separator || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

// What a spreadsheet reads as the start of a formula.
bool StartsFormula(std::string_view field) {
    if (field.empty()) {
        return false;
    }
    const char first = field.front();
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' ||
           first == '\r';
}

// A text field, guarded against formulas, then quoted where it needs it.
void AppendField(std::string& out, std::string_view field, char separator) {
    // A guarded field is quoted whatever else it holds, which also covers a leading carriage
    // return. The text =A"1 comes out as "'=A""1".
    if (StartsFormula(field)) {
        out += '"';
        out += '\'';
        AppendQuotedBody(out, field);
        out += '"';
        return;
    }
    if (!NeedsQuotes(field, separator)) {
        out.append(field);
        return;
    }
    out += '"';
    AppendQuotedBody(out, field);
    out += '"';
}

void AppendNumber(std::string& out, qint64 number) {
    // Room for the longest qint64, 19 digits and a sign. to_chars ignores the locale, so no
    // grouping mark can clash with the separator, and it writes no terminating NUL, hence the
    // length from its end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

class CsvLines final : public ExportLines {
  public:
    CsvLines(const ResultsModel& model, char separator, MatchLines* matchLines)
        : model_(model),
          anyTyped_(model.HasTypedText()),
          members_(model.HasMembers()),
          separator_(separator),
          matchLines_(matchLines) {}

    void AppendHeader(std::string& out) override {
        out += "\xEF\xBB\xBF";
        // Each name leaves a separator behind it; the last one is either followed by the member
        // column or taken off again.
        for (const char* name : {"Ruta", "Posición", "Línea", "Columna", "Cita", "Tamaño"}) {
            out += name;
            out += separator_;
        }
        // Only a table with rows inside archives has members to show.
        if (members_) {
            out += "Miembro";
        } else {
            out.pop_back();
        }
        out += "\r\n";
    }

    void AppendRow(std::string& out, qint64 gridRow, const ResultsModel::Match& match) override {
        // Both pointers serve the helpers below during this call only; the buffer and the match
        // belong to the caller.
        out_ = &out;
        match_ = &match;
        AppendCells(gridRow);
    }

    // Asked after each row; a true answer makes the writer cancel the export.
    bool Stopped() const override { return matchLines_ != nullptr && matchLines_->Stopped(); }

  private:
    void AppendCells(qint64 gridRow) {
        std::string& out = *out_;
        // Consecutive rows of one file reuse the fields made at its first row, so path, size and
        // member are taken from that row's match.
        if (fileRow_ != match_->fileGridRow) {
            ReadFile();
        }
        // The numbers given to AppendTyped are the grid's columns, not the CSV's: the quote is 2
        // there but the fifth field here, because line and column come between.
        if (!AppendTyped(0, gridRow)) {
            out += pathField_;
        }
        out += separator_;
        if (!AppendTyped(1, gridRow)) {
            AppendNumber(out, match_->position);
        }
        out += separator_;
        AppendLine();
        out += separator_;
        if (!AppendTyped(2, gridRow)) {
            AppendQuote();
        }
        out += separator_;
        if (!AppendTyped(3, gridRow)) {
            out += sizeField_;
        }
        if (members_) {
            out += separator_;
            out += memberField_;
        }
        out += "\r\n";
    }

    // Line and column, two fields; both empty where they are not known.
    void AppendLine() {
        std::string& out = *out_;
        const std::optional<MatchLine> line =
            matchLines_ != nullptr ? matchLines_->LineOf(*match_) : std::nullopt;
        if (line) {
            AppendNumber(out, line->line);
        }
        // Written even when the line is unknown, so that later fields keep their place: position
        // 120 and quote foo then give 120;;;foo.
        out += separator_;
        if (line) {
            AppendNumber(out, line->column);
        }
    }

    // Decoded straight into the buffer; the rare quote that needs quoting or
    // guarding is moved out and put back so.
    void AppendQuote() {
        std::string& out = *out_;
        const std::size_t start = out.size();
        AppendQuoteDisplayUtf8(out,
                               std::string_view(match_->quote.constData(), match_->quote.size()),
                               match_->encoding, match_->shape);
        const std::string_view text(out.data() + start, out.size() - start);
        if (StartsFormula(text) || NeedsQuotes(text, separator_)) {
            // The text is a view into the buffer itself, so it must be copied before the buffer is
            // cut back and written over. field_ is a member so that its memory is reused.
            field_.assign(text);
            out.resize(start);
            AppendField(out, field_, separator_);
        }
    }

    // A file's path and size fields, made once for all its rows.
    void ReadFile() {
        fileRow_ = match_->fileGridRow;
        pathField_.clear();
        sizeField_.clear();
        if (fileRow_ < 0) {
            return;
        }
        const QByteArray path = PathDisplayText(match_->path).toUtf8();
        AppendField(pathField_, std::string_view(path.constData(), path.size()), separator_);
        AppendNumber(sizeField_, match_->size);
        memberField_.clear();
        if (members_ && !match_->member.isEmpty()) {
            QStringList member;
            for (const QByteArray& component : match_->member) {
                member << PathDisplayText(component);
            }
            // The parts are joined first and guarded as one field, so at most one apostrophe is
            // added, at the front.
            const QByteArray joined =
                member.join(QString::fromUtf16(ResultsModel::MemberSeparator)).toUtf8();
            AppendField(memberField_, std::string_view(joined.constData(), joined.size()),
                        separator_);
        }
    }

    // False means nothing was written and the caller must add its own value. A typed empty text
    // still counts as typed and leaves the field empty.
    bool AppendTyped(int col, qint64 gridRow) {
        const QString* typed = anyTyped_ ? model_.TypedText(col, gridRow) : nullptr;
        if (typed == nullptr) {
            return false;
        }
        const QByteArray utf8 = typed->toUtf8();
        // Typed text is guarded in the number columns too: a typed -5 is written as "'-5".
        AppendField(*out_, std::string_view(utf8.constData(), utf8.size()), separator_);
        return true;
    }

    const ResultsModel& model_;
    const bool anyTyped_;
    const bool members_;
    const char separator_;
    MatchLines* const matchLines_;
    std::string* out_ = nullptr;
    const ResultsModel::Match* match_ = nullptr;
    std::string field_;
    qint64 fileRow_ = -1;
    std::string pathField_;
    std::string sizeField_;
    std::string memberField_;
};

}  // namespace

char CsvSeparator(const QLocale& locale) {
    return locale.decimalPoint() == QStringLiteral(",") ? ';' : ',';
}

ExportResult ExportCsv(const ResultsModel& model, const QString& path, const ExportStep& step,
                       MatchLines* matchLines) {
    // QLocale() is the application's default locale, so the separator follows QLocale::setDefault
    // where that is used.
    CsvLines lines(model, CsvSeparator(QLocale()), matchLines);
    return WriteExport(model, path, lines, step);
}
