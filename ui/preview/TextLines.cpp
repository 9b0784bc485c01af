#include "ui/preview/TextLines.h"

#include <QChar>
#include <algorithm>

#include "ui/common/CharDecoding.h"
#include "ui/preview/LineIndex.h"

namespace preview {

namespace {

bool IsUtf16(engine::Encoding encoding) {
    return encoding == engine::Encoding::Utf16LE || encoding == engine::Encoding::Utf16BE;
}

// The bytes read, in the units of the match's encoding: a byte, or a 16-bit unit that
// starts at an even offset.
class Units {
  public:
    Units(const QByteArray& bytes, engine::Encoding encoding)
        : p_(reinterpret_cast<const unsigned char*>(bytes.constData())),
          size_(bytes.size()),
          step_(IsUtf16(encoding) ? 2 : 1),
          bigEndian_(encoding == engine::Encoding::Utf16BE) {}

    std::int64_t Size() const { return size_; }
    int Step() const { return step_; }
    // The unit at i, a multiple of Step; i + Step must not pass Size.
    char32_t At(std::int64_t i) const {
        if (step_ == 1) {
            return p_[i];
        }
        return bigEndian_ ? char32_t(p_[i] << 8 | p_[i + 1]) : char32_t(p_[i] | p_[i + 1] << 8);
    }
    bool Whole(std::int64_t i) const { return i + step_ <= size_; }
    bool IsBreak(std::int64_t i) const { return Whole(i) && At(i) == u'\n'; }
    // The last break before i, or -1.
    std::int64_t BreakBefore(std::int64_t i) const {
        for (std::int64_t j = i - step_; j >= 0; j -= step_) {
            if (IsBreak(j)) {
                return j;
            }
        }
        return -1;
    }
    const unsigned char* Bytes() const { return p_; }

  private:
    const unsigned char* p_;
    std::int64_t size_;
    int step_;
    bool bigEndian_;
};

// The character at i and the bytes it takes, as the preview shows it: tabs stay, other
// controls become visible symbols.
std::pair<char32_t, int> CharAt(const Units& units, std::int64_t i, std::int64_t end,
                                engine::Encoding encoding) {
    char32_t c = 0;
    int length = units.Step();
    switch (encoding) {
        case engine::Encoding::Utf8:
            length = chars::Utf8Sequence(units.Bytes() + i, end - i, &c);
            if (length == 0) {
                c = engine::Windows1252Char(units.Bytes()[i]);
                length = 1;
            }
            break;
        case engine::Encoding::Windows1252:
            c = engine::Windows1252Char(units.Bytes()[i]);
            break;
        case engine::Encoding::Utf16LE:
        case engine::Encoding::Utf16BE:
            c = units.At(i);
            if (QChar::isHighSurrogate(c) && i + 4 <= end &&
                QChar::isLowSurrogate(units.At(i + 2))) {
                c = QChar::surrogateToUcs4(char16_t(c), char16_t(units.At(i + 2)));
                length = 4;
            } else if (QChar::isSurrogate(c)) {
                c = chars::kReplacement;
            }
            break;
    }
    return {c == u'\t' ? c : chars::Visible(c), length};
}

void Append(QString& out, char32_t c) {
    if (c > 0xFFFF) {
        out.append(QChar::highSurrogate(c));
        out.append(QChar::lowSurrogate(c));
    } else {
        out.append(QChar(char16_t(c)));
    }
}

// A byte offset whose place in the text is wanted: the first character at or after it.
struct Mark {
    std::int64_t byte;
    qsizetype text = -1;

    void Reach(std::int64_t at, qsizetype textSize) {
        if (text < 0 && byte <= at) {
            text = textSize;
        }
    }
};

qsizetype CodePoints(QStringView text) {
    return text.size() -
           std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

constexpr char16_t kCut = u'\u2026';  // "…"

}  // namespace

LineLayout LayOutLines(const QByteArray& bytes, std::int64_t match, std::int64_t matchEnd,
                       engine::Encoding encoding, bool fileStart, bool fileEnd, int contextLines) {
    const Units units(bytes, encoding);
    const int step = units.Step();
    LineLayout layout;

    // Back from the match to the start of its line, then contextLines lines more.
    std::int64_t before = units.BreakBefore(match);
    std::int64_t first = before + step;
    for (int lines = 0; lines < contextLines && before >= 0; ++lines) {
        before = units.BreakBefore(before);
        first = before + step;
    }
    if (before < 0) {
        first = 0;
        layout.cutBefore = !fileStart;
    }

    // Forward, line by line, to contextLines lines past the match's last line.
    const std::int64_t last = matchEnd > match ? matchEnd - step : match;
    int lastMatchLine = -1;
    layout.matchLine = -1;
    std::int64_t begin = first;
    for (std::int64_t j = first;; j += step) {
        const bool atEnd = !units.Whole(j);
        if (!atEnd && !units.IsBreak(j)) {
            continue;
        }
        layout.lines.push_back({begin, j});
        const int index = int(layout.lines.size()) - 1;
        if (layout.matchLine < 0 && match <= j) {
            layout.matchLine = index;
        }
        if (lastMatchLine < 0 && last <= j) {
            lastMatchLine = index;
        }
        if (atEnd) {
            layout.cutAfter = !fileEnd;
            break;
        }
        begin = j + step;
        // After a last line break there is no line to show; nor past what was read.
        if ((lastMatchLine >= 0 && index - lastMatchLine == contextLines) || !units.Whole(begin)) {
            break;
        }
    }
    layout.matchLine = std::max(layout.matchLine, 0);
    return layout;
}

bool HasNul(const QByteArray& bytes, const LineLayout& layout, engine::Encoding encoding) {
    const Units units(bytes, encoding);
    for (const LineSpan& line : layout.lines) {
        for (std::int64_t i = line.begin; i < line.end; i += units.Step()) {
            if (units.At(i) == 0) {
                return true;
            }
        }
    }
    return false;
}

void DecodeLines(const QByteArray& bytes, const LineLayout& layout, std::int64_t match,
                 std::int64_t matchEnd, engine::Encoding encoding, bool highlight, int skip,
                 PreviewContent& content) {
    const Units units(bytes, encoding);
    QString& out = content.text;
    out.clear();
    out.reserve(bytes.size() + 2);
    Mark start{match};
    Mark end{std::max(match, matchEnd)};
    qsizetype matchLineText = -1;
    for (std::size_t k = 0; k < layout.lines.size(); ++k) {
        const LineSpan& line = layout.lines[k];
        if (k > 0) {
            out.append(u'\n');
        }
        const qsizetype lineText = out.size();
        if (k == 0 && layout.cutBefore) {
            out.append(kCut);
        }
        std::int64_t shownEnd = line.end;
        if (shownEnd - line.begin >= units.Step() && units.At(shownEnd - units.Step()) == u'\r') {
            shownEnd -= units.Step();
        }
        for (std::int64_t i = k == 0 ? std::min(line.begin + skip, shownEnd) : line.begin;
             i < shownEnd;) {
            start.Reach(i, out.size());
            end.Reach(i, out.size());
            const auto [c, length] = CharAt(units, i, shownEnd, encoding);
            Append(out, c);
            i += length;
        }
        // What lies between this line's text and the next line's: a carriage return, the
        // line break, or the rest of what was read.
        const bool lastLine = k + 1 == layout.lines.size();
        const std::int64_t next = lastLine ? INT64_MAX : layout.lines[k + 1].begin - 1;
        start.Reach(next, out.size());
        end.Reach(next, out.size());
        if (lastLine && layout.cutAfter) {
            out.append(kCut);
        }
        if (int(k) == layout.matchLine) {
            matchLineText = (k == 0 && layout.cutBefore) ? -1 : lineText;
        }
    }
    content.matchLine = layout.matchLine;
    if (highlight && start.text >= 0 && end.text > start.text) {
        content.highlights = {{int(start.text), int(end.text - start.text)}};
    }
    if (matchLineText >= 0 && start.text >= matchLineText) {
        content.column =
            CodePoints(QStringView(out).sliced(matchLineText, start.text - matchLineText)) + 1;
    }
}

std::int64_t LineBreaksBefore(const QByteArray& bytes, std::int64_t end,
                              engine::Encoding encoding) {
    return CountNewlines(reinterpret_cast<const unsigned char*>(bytes.constData()), end,
                         NewlineKindOf(encoding))
        .count;
}

}  // namespace preview
