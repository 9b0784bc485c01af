#pragma once
// The lines around a match within bytes read from a file, and their decoding; for
// PreviewContent.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "engine/Encoding.h"
#include "ui/preview/PreviewContent.h"

namespace preview {

// Byte ranges relative to the bytes read.
struct LineSpan {
    std::int64_t begin = 0;
    std::int64_t end = 0;  // the line break left out
};

struct LineLayout {
    std::vector<LineSpan> lines;
    int matchLine = 0;
    bool cutBefore = false;  // the first line starts before the bytes read
    bool cutAfter = false;   // the last line goes on past them
};

// The match's lines, with up to `contextLines` lines before and after, in `bytes` (which
// start at an even file offset); match and matchEnd are relative offsets within them.
// `fileStart`/`fileEnd`: the bytes begin or end where the file does.
LineLayout LayOutLines(const QByteArray& bytes, std::int64_t match, std::int64_t matchEnd,
                       engine::Encoding encoding, bool fileStart, bool fileEnd,
                       int contextLines = ContextLines);

// Whether the bytes of the lines hold a NUL (a NUL unit for UTF-16).
bool HasNul(const QByteArray& bytes, const LineLayout& layout, engine::Encoding encoding);

// Decodes the lines into content.text, with the match between `match` and `matchEnd`
// (relative offsets) as a highlight when `highlight`; sets matchLine and, where the
// match's line starts within the bytes, its column. The first `skip` bytes of the first
// line (a byte-order mark) are not shown.
void DecodeLines(const QByteArray& bytes, const LineLayout& layout, std::int64_t match,
                 std::int64_t matchEnd, engine::Encoding encoding, bool highlight, int skip,
                 PreviewContent& content);

// Line breaks in bytes[0, end).
std::int64_t LineBreaksBefore(const QByteArray& bytes, std::int64_t end, engine::Encoding encoding);

}  // namespace preview
