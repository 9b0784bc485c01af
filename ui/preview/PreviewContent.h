#pragma once
// What the preview panel shows for one match: the lines around it decoded in the match's
// encoding, or a dump of the bytes around it when they are binary, with the match's range
// to highlight; and whether the file changed since the search. Only the bytes around the
// match are read, never the whole file, so a match deep in a huge file shows at once.
//
// Binary content: a NUL byte among the bytes of the lines that would be shown, or for a
// UTF-16 match a NUL unit (U+0000), which UTF-16 text never holds.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

#include "engine/Encoding.h"
#include "engine/FileStamp.h"

namespace preview {

// Lines shown before the match's first line and after its last, unless the request asks
// for more (a taller panel); also the fewest a panel shows, however low.
inline constexpr int ContextLines = 4;
// Bytes read on each side of the match at most for ContextLines lines, and as much again
// for each further ContextLines: longer lines show cut, with "…".
inline constexpr std::int64_t ContextReach = 4096;
// Of a longer match, only its first bytes are shown.
inline constexpr std::int64_t MaxMatchShown = 4096;
// The dump: bytes per row, and rows before and after the match's (as many as the
// request's context lines, when it asks for more).
inline constexpr int HexRowBytes = 16;
inline constexpr int HexContextRows = 4;

struct PreviewRequest {
    QByteArray path;            // the file system's exact bytes
    std::int64_t position = 0;  // 1-based, as the table shows it
    std::int64_t length = 0;    // bytes the match covered
    engine::Encoding encoding = engine::Encoding::Utf8;
    engine::FileStamp recorded;  // at the search; unknown: the file counts as unchanged
    // The matched bytes, when known: in a changed file, the match is highlighted only
    // where these bytes are still found at its position.
    QByteArray matched;
    // Lines (or dump rows) shown before and after the match's: the panel asks for as many
    // as its height shows, so that the text fills it wherever the match stands.
    int contextLines = ContextLines;
};

struct TextRange {
    int start = 0;
    int length = 0;

    bool operator==(const TextRange&) const = default;
};

struct PreviewContent {
    enum class Kind { Text, Binary, Unreadable };

    Kind kind = Kind::Unreadable;
    bool changed = false;  // size or time differ from those the search saw
    // Text: the lines, '\n' between them, a line cut by the reach begun or ended with "…".
    // Binary: rows of "offset  hex bytes  characters", the offset 1-based as the table's.
    QString text;
    // Where the match is in text: one range for text, two a row (bytes and characters)
    // for a dump; none when the match is no longer there.
    QList<TextRange> highlights;
    std::int64_t offset = 0;      // 0-based file offset the preview stands on
    int matchLine = 0;            // text: the shown line, from 0, where the match starts
    std::int64_t lineNumber = 0;  // text: the match's line from 1; 0 until counted
    std::int64_t column = 0;      // text: the match's column from 1; 0 until counted
    QString notice;               // why the file could not be shown, or that it changed

    // The number of the first line shown; 0 while the match's line is not counted.
    std::int64_t FirstLineNumber() const { return lineNumber > 0 ? lineNumber - matchLine : 0; }
};

PreviewContent BuildPreview(const PreviewRequest& request);

// "El archivo cambió desde la búsqueda".
QString ChangedNotice();

}  // namespace preview
