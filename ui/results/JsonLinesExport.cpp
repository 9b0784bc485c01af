/*
 * Supplies the line format that WriteExport drives, building one JSON object per match row
 * directly in the caller's buffer. What a file's rows share is made by ReadFile when fileGridRow
 * changes and reused as two ready pieces of text, so the saving depends on a file's rows arriving
 * together. AppendData chooses text or base64 for each path, member component and quote. The
 * optional MatchLines adds line and column and can end the export through Stopped.
 */
#include "ui/results/JsonLinesExport.h"

#include <QByteArrayView>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "engine/Encoding.h"
#include "engine/Engine.h"
#include "ui/results/ResultsModel.h"

namespace {

void AppendNumber(std::string& out, qint64 number) {
    // The longest qint64 takes 20 characters with its sign, so the conversion cannot run out of
    // room. No terminator is written, hence the explicit length.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// Bytes a JSON string cannot hold as they are.
constexpr std::array<bool, 256> kNeedsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) {
        table[c] = true;
    }
    table['"'] = table['\\'] = true;
    return table;
}();

// The body of a JSON string: quotes, backslashes and control characters
// escaped, every other byte as it is (the text is valid UTF-8).
void AppendJsonText(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Start of the run not yet copied; runs between escapes are appended whole. For a"b, the quote
    // at index 1 flushes a and moves this to 2, and the final append adds b.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!kNeedsEscape[c]) {
            continue;
        }
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(text.substr(plain));
}

// Standard base64 (RFC 4648), with padding.
void AppendBase64(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Read as unsigned, since a negative char would spread its sign bits over the whole group when
    // shifted and combined.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    // Adding to i instead of subtracting from the size avoids unsigned wraparound on inputs
    // shorter than three bytes.
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned group = p[i] << 16 | p[i + 1] << 8 | p[i + 2];
        const char four[] = {kDigits[group >> 18], kDigits[group >> 12 & 63],
                             kDigits[group >> 6 & 63], kDigits[group & 63]};
        out.append(four, 4);
    }
    if (const std::size_t left = bytes.size() - i; left > 0) {
        // Absent bytes count as zero bits and their digits become padding. A single 0xFF gives
        // 0xFF0000, so digits 63 and 48, written /w==.
        const unsigned group = p[i] << 16 | (left == 2 ? p[i + 1] << 8 : 0);
        out += kDigits[group >> 18];
        out += kDigits[group >> 12 & 63];
        out += left == 2 ? kDigits[group >> 6 & 63] : '=';
        out += '=';
    }
}

// ASCII that a JSON string holds as it is: most quotes and paths.
bool IsPlainAscii(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || kNeedsEscape[byte]) {
            return false;
        }
    }
    return true;
}

void AppendData(std::string& out, std::string_view bytes) {
    // The quick test comes first because plain ASCII, the empty string included, can be copied
    // without validation or escaping. Validity must be settled before AppendJsonText, which passes
    // high bytes through untouched. Each branch leaves its string open for the shared ending
    // below.
    if (IsPlainAscii(bytes)) {
        out += "{\"text\":\"";
        out += bytes;
    } else if (QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8()) {
        out += "{\"text\":\"";
        AppendJsonText(out, bytes);
    } else {
        out += "{\"bytes\":\"";
        AppendBase64(out, bytes);
    }
    out += "\"}";
}

std::string_view EncodingValue(engine::Encoding encoding) {
    // Each piece already ends with the key of the quote, so the caller must append the quote's
    // object straight after it.
    switch (encoding) {
        case engine::Encoding::Windows1252:
            return R"(,"encoding":"Windows-1252","quote":)";
        case engine::Encoding::Utf16LE:
            return R"(,"encoding":"UTF-16LE","quote":)";
        case engine::Encoding::Utf16BE:
            return R"(,"encoding":"UTF-16BE","quote":)";
        case engine::Encoding::Utf8:
            break;
    }
    return R"(,"encoding":"UTF-8","quote":)";
}

class JsonLines final : public ExportLines {
  public:
    explicit JsonLines(MatchLines* matchLines) : matchLines_(matchLines) {}

    void AppendHeader(std::string&) override {}

    bool Stopped() const override { return matchLines_ != nullptr && matchLines_->Stopped(); }

    void AppendRow(std::string& out, qint64, const ResultsModel::Match& match) override {
        // Compares with the previous row only; a file whose rows were split by another file's
        // would simply be prepared again.
        if (fileRow_ != match.fileGridRow) {
            ReadFile(match);
        }
        out += beforePosition_;
        AppendNumber(out, match.position);
        if (const auto line = matchLines_ != nullptr ? matchLines_->LineOf(match) : std::nullopt) {
            out += R"(,"line":)";
            AppendNumber(out, line->line);
            out += R"(,"column":)";
            AppendNumber(out, line->column);
        }
        out += beforeEncoding_;
        out += EncodingValue(match.encoding);
        // The quote's bytes, the brackets left out.
        const engine::QuoteShape shape = match.shape.value_or(engine::QuoteShape{});
        const std::string_view quote(match.quote.constData(),
                                     static_cast<std::size_t>(match.quote.size()));
        const auto before = static_cast<std::size_t>(shape.before);
        const auto after = static_cast<std::size_t>(shape.after);
        // Stays 0 when there is no usable shape; the quote is then written whole, with match_start
        // 0 as well.
        qint64 matchLength = 0;
        // The 2 stands for the brackets. The size is checked before subtracting because it is
        // unsigned. For say [hola]. the size is 11, before 4 and after 1, leaving 4: the pieces
        // are "say ", "hola" and ".".
        if (match.shape && quote.size() >= before + after + 2) {
            matchLength = static_cast<qint64>(quote.size() - before - after - 2);
            bytes_.assign(quote.substr(0, before));
            bytes_.append(quote.substr(before + 1, static_cast<std::size_t>(matchLength)));
            bytes_.append(quote.substr(quote.size() - after));
        } else {
            bytes_.assign(quote);
        }
        AppendData(out, bytes_);
        out += R"(,"match_start":)";
        // With the opening bracket gone, the match begins right after the context before it, so
        // that count is also its offset.
        AppendNumber(out, matchLength > 0 ? shape.before : 0);
        out += R"(,"match_length":)";
        AppendNumber(out, matchLength);
        if (match.page > 0) {
            out += R"(,"page":)";
            AppendNumber(out, match.page);
        }
        // Line breaks inside strings were escaped, so this is the record's only raw newline and
        // readers can split on it.
        out += "}\n";
    }

  private:
    // What a file's rows share, made once for all of them: the text before
    // the position, and from the position to the encoding.
    void ReadFile(const ResultsModel::Match& match) {
        // The pieces come from the first row met, so rows with the same fileGridRow must agree on
        // path, size, member and inText. Both strings are assigned afresh, which drops the
        // previous file's text.
        fileRow_ = match.fileGridRow;
        beforePosition_ = R"({"path":)";
        beforeEncoding_ = R"(,"size":)";
        // A negative row means no file: path and size become null, and member and text marks are
        // left out.
        if (fileRow_ < 0) {
            beforePosition_ += "null";
            beforeEncoding_ += "null";
        } else {
            AppendData(beforePosition_,
                       std::string_view(match.path.constData(), std::size_t(match.path.size())));
            AppendNumber(beforeEncoding_, match.size);
            // Must run before the position key is added below, since it extends the same piece.
            AppendInside(beforePosition_, match);
        }
        beforePosition_ += R"(,"position":)";
    }

    // A member's path, outermost first, and whether positions count bytes of
    // a document's text.
    static void AppendInside(std::string& out, const ResultsModel::Match& match) {
        if (!match.member.isEmpty()) {
            out += R"(,"member":[)";
            for (const QByteArray& component : match.member) {
                // Compares addresses, not contents: in a path such as a, a the second component
                // equals the first but still needs its comma.
                if (&component != &match.member.front()) {
                    out += ',';
                }
                AppendData(out, std::string_view(component.constData(),
                                                 static_cast<std::size_t>(component.size())));
            }
            out += ']';
        }
        if (match.inText) {
            out += R"(,"in":"text")";
        }
    }

    // Borrowed and possibly null; it must outlive the export.
    MatchLines* const matchLines_;
    // The first row's fileGridRow must differ from this, or ReadFile is skipped and the line lacks
    // its opening brace and path.
    qint64 fileRow_ = -2;
    std::string beforePosition_;
    std::string beforeEncoding_;
    // Scratch space for the quote without brackets, kept between rows so its storage can be
    // reused.
    std::string bytes_;
};

}  // namespace

ExportResult ExportJsonLines(const ResultsModel& model, const QString& path, const ExportStep& step,
                             MatchLines* matchLines) {
    // A new object for each export, so no prepared file text carries over from an earlier one.
    JsonLines lines(matchLines);
    return WriteExport(model, path, lines, step);
}
