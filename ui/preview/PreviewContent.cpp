/*
 * Reads a window of bytes around one match and turns it into decoded lines or a hex dump, with the
 * ranges to highlight. BuildPreview opens the file, compares its stamp with the recorded one, fits
 * the window to the file's present size and lays it out in lines; a NUL in those lines sends the
 * bytes to DumpBytes instead of DecodeLines. Offsets change base on the way: 1-based in the
 * request, 0-based in the file, and relative to the window's start for the layout. Nothing is kept
 * between calls.
 */
#include "ui/preview/PreviewContent.h"

#include <algorithm>

#include "engine/FileAccess.h"
#include "ui/common/DisplayText.h"
#include "ui/preview/LineIndex.h"
#include "ui/preview/TextLines.h"

namespace preview {

namespace {

bool IsUtf16(engine::Encoding encoding) {
    return encoding == engine::Encoding::Utf16LE || encoding == engine::Encoding::Utf16BE;
}

// Where a byte's two hex digits and its character stand in a dump row.
struct HexColumns {
    // Must agree with the spacing DumpBytes writes: with offsetWidth 4, byte 0 stands at column 6,
    // byte 8 at 31 after the extra gap, and the characters begin at 56.
    int offsetWidth;
    int Hex(int byteInRow) const { return offsetWidth + 2 + byteInRow * 3 + (byteInRow >= 8); }
    int Chars(int byteInRow) const { return Hex(HexRowBytes) + 1 + byteInRow; }
};

// Rows of HexRowBytes bytes from file offset `first` (a multiple of HexRowBytes) to
// `last`, each "offset  xx xx ... xx  chars", the offset 1-based and aligned right; the
// match's bytes [match, matchEnd) highlighted on each row they touch.
void DumpBytes(const QByteArray& bytes, std::int64_t bytesStart, std::int64_t first,
               std::int64_t last, std::int64_t match, std::int64_t matchEnd, bool highlight,
               PreviewContent& content) {
    static const char kDigits[] = "0123456789abcdef";
    // The width comes from the last byte's 1-based offset, which no row's offset exceeds, so every
    // row has its columns in the same place.
    const HexColumns columns{int(QString::number(std::max(first, last - 1) + 1).size())};
    QString& out = content.text;
    out.clear();
    for (std::int64_t row = first; row < last; row += HexRowBytes) {
        if (row > first) {
            out.append(u'\n');
        }
        const qsizetype rowText = out.size();
        out.append(QString::number(row + 1).rightJustified(columns.offsetWidth, u' '));
        out.append(QStringLiteral("  "));
        QString characters;
        for (int i = 0; i < HexRowBytes; ++i) {
            if (i == 8) {
                out.append(u' ');
            }
            // Bytes past the end leave three blanks, so that the characters of a short last row
            // still line up with those above.
            if (row + i >= last) {
                out.append(QStringLiteral("   "));
                continue;
            }
            const auto byte = static_cast<unsigned char>(bytes[qsizetype(row + i - bytesStart)]);
            out.append(QChar(kDigits[byte >> 4])).append(QChar(kDigits[byte & 15])).append(u' ');
            characters.append(byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar(u'.'));
        }
        out.append(u' ').append(characters);
        const std::int64_t from = std::max(match, row);
        // The part of the match on this row: a match at [20, 40) gives bytes 4 to 15 of the row at
        // 16 and bytes 0 to 7 of the row at 32.
        const std::int64_t to = std::min({matchEnd, row + HexRowBytes, last});
        if (highlight && from < to) {
            const int a = int(from - row);
            const int b = int(to - row);
            // Runs from the first digit of byte a to the last digit of byte b - 1, so it covers
            // the middle gap but no trailing space.
            content.highlights.append(
                {int(rowText) + columns.Hex(a), columns.Hex(b - 1) + 2 - columns.Hex(a)});
            content.highlights.append({int(rowText) + columns.Chars(a), b - a});
        }
    }
}

}  // namespace

QString ChangedNotice() {
    return QStringLiteral("El archivo cambió desde la búsqueda");
}

PreviewContent BuildPreview(const PreviewRequest& request) {
    PreviewContent content;
    engine::ScanHandle file;
    if (!file.Open(request.path.toStdString())) {
        content.notice = QStringLiteral("No se pudo abrir ") + PathDisplayText(request.path);
        return content;
    }
    const engine::FileStamp now = engine::StampOf(file);
    content.changed = request.recorded.Known() && now.Known() && now != request.recorded;
    // Without a known stamp the file counts as unchanged, and its size is the one seen on opening.
    const std::int64_t size = now.Known() ? now.size : file.SizeAtOpen();
    const bool utf16 = IsUtf16(request.encoding);
    // Clears the lowest bit for UTF-16, so that the window and the match start on a whole unit;
    // for other encodings it changes nothing.
    const std::int64_t align = utf16 ? ~std::int64_t{1} : ~std::int64_t{0};

    // The bytes around the match; in a file that shrank, around its end.
    const std::int64_t center = std::clamp<std::int64_t>(request.position - 1, 0, size) & align;
    const std::int64_t length = std::clamp<std::int64_t>(request.length, 0, MaxMatchShown);
    const int contextLines = std::max(request.contextLines, 0);
    // Rounds up to whole groups of ContextLines: 4 lines reach 4096 bytes, 5 lines reach 8192, and
    // 0 lines still reach 4096.
    const std::int64_t reach =
        ContextReach * std::max<std::int64_t>(1, (contextLines + ContextLines - 1) / ContextLines);
    const std::int64_t from = std::max<std::int64_t>(center - reach, 0) & align;
    const std::int64_t to = std::min(size, center + length + reach);
    QByteArray bytes(to - from, Qt::Uninitialized);
    const std::int64_t got = file.ReadAt(bytes.data(), bytes.size(), from);
    if (got < 0) {
        content.notice = QStringLiteral("No se pudo leer ") + PathDisplayText(request.path);
        return content;
    }
    // A read may give fewer bytes than asked, so from here on the bounds come from got, not from
    // the planned end.
    bytes.resize(got);
    const bool fileEnd = from + got >= size;
    const std::int64_t match = std::min(center - from, got);
    const std::int64_t matchEnd = std::min(match + length, got);
    content.offset = from + match;
    // The test for empty matters: an empty matched would equal an empty mid and highlight a place
    // nobody checked.
    const bool highlight =
        !content.changed ||
        (!request.matched.isEmpty() && bytes.mid(match, request.matched.size()) == request.matched);
    if (content.changed) {
        content.notice = ChangedNotice();
    }

    const LineLayout layout =
        LayOutLines(bytes, match, matchEnd, request.encoding, from == 0, fileEnd, contextLines);
    if (!HasNul(bytes, layout, request.encoding)) {
        content.kind = PreviewContent::Kind::Text;
        // The mark is looked for only when the first line shown starts the file; elsewhere the
        // same bytes are ordinary content.
        const int mark =
            from == 0 && layout.lines.front().begin == 0
                ? ByteOrderMarkLength(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                      bytes.size(), request.encoding)
                : 0;
        DecodeLines(bytes, layout, match, matchEnd, request.encoding, highlight, mark, content);
        // Breaks can be counted here only when the window starts the file. Otherwise lineNumber
        // stays 0, which tells the panel to ask its locator.
        if (from == 0) {
            content.lineNumber =
                LineBreaksBefore(bytes, layout.lines[layout.matchLine].begin, request.encoding) + 1;
        }
        return content;
    }
    content.kind = PreviewContent::Kind::Binary;
    const std::int64_t matchRow = (from + match) / HexRowBytes * HexRowBytes;
    // An empty match counts as one byte. At file offset 32 that gives row 2; with matchEnd alone,
    // 31 / 16 would give row 1, before the match.
    const std::int64_t lastRow = (from + std::max(matchEnd, match + 1) - 1) / HexRowBytes;
    // Rows start at multiples of HexRowBytes within the bytes read.
    const std::int64_t firstRead = (from + HexRowBytes - 1) / HexRowBytes * HexRowBytes;
    const std::int64_t rows = std::max(HexContextRows, contextLines);
    // Near the start of the window the subtraction can go below the first whole row read, or below
    // zero, so it stops at firstRead.
    const std::int64_t first = std::max(matchRow - rows * HexRowBytes, firstRead);
    const std::int64_t last = std::min((lastRow + 1 + rows) * HexRowBytes, from + got);
    DumpBytes(bytes, from, first, last, from + match, from + matchEnd, highlight, content);
    return content;
}

}  // namespace preview
