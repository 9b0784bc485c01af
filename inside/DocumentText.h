#pragma once
// The text a reader sees in an office document or a book, as UTF-8, with a
// map of where each byte lies in the document (see Location.h):
//  - .docx: the body, then the headers, footers, footnotes and endnotes;
//  - .xlsx and .ods: each sheet in the workbook's order, its name on a line
//    first, then its rows: cells separated by a tab, rows ending a line;
//  - .pptx and .odp: each slide's text in the presentation's order;
//  - .odt: its text; .epub: its XHTML files in reading order.
// Paragraphs end lines; a part never runs into the next one's line.
//
// The container is a zip, read in passes (a workbook's index and shared
// strings first, its sheets then): plainly where it is plain (PlainZip.h),
// else through libarchive, from sources the opener gives. Each part read counts against the
// decompression bomb limits as an archive member does, and the text stops at `maxText` bytes
// (`truncated`). A document that cannot be read whole has `failure` set, in
// Spanish; its text then holds what was read before.

#include <cstdint>
#include <string>

#include "inside/BombLimits.h"
#include "inside/ByteSource.h"
#include "inside/Location.h"
#include "inside/Recognition.h"

namespace inside {

inline constexpr std::size_t MaxTextBytes = std::size_t{256} << 20;

struct DocumentLimits {
    std::size_t maxText = MaxTextBytes;
    BombLimits bomb{};
};

struct DocumentText {
    std::string text;
    LocationMap locations;
    bool truncated = false;
    std::string failure;
};

DocumentText ExtractDocument(const SourceOpener& open, DocumentFormat format,
                             const DocumentLimits& limits = {});

}  // namespace inside
