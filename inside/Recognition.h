#pragma once
// What a file is, told from the bytes a search has already read from its
// start and from its name: plain bytes, an archive, a single compressed file,
// a document whose text a reader sees, or a PDF. It never reads: a plain file
// costs one look at its first bytes (a switch on the first byte, then a few
// comparisons), and the name is looked at only when the bytes say zip or
// could be an ISO 9660 image.
//
// The signatures:
//   zip (and jar) "PK\3\4" (or an empty zip's "PK\5\6"); 7z "7z\xBC\xAF\x27\x1C";
//   rar "Rar!\x1A\x07"; tar "ustar" at 257; cpio "070701", "070702", "070707" or
//   a binary header 0x71C7 either way round; gzip 1F 8B; bzip2 "BZh" and a digit;
//   xz FD "7zXZ" 00; zstd 28 B5 2F FD; lz4 04 22 4D 18; PDF "%PDF-" at the
//   start (or within the first 1 KiB of a ".pdf").
// ISO 9660 keeps its mark ("CD001") at offset 32769, far past the first bytes
// a search reads, and a second read for every large file would cost plain
// files: so an image is recognised only by its name (".iso") and a size that
// can hold the mark, and `certain` is false. libarchive's own check decides
// when the walk opens it; an image that is none is then searched as bytes.
//
// A zip is a document when its first member is `mimetype` holding an
// OpenDocument or EPUB type (that member is stored, so its text is in the
// first bytes whatever the file's name). Office Open XML has no such mark
// (its first member varies between writers), so for it, and for a document
// without its `mimetype`, the extension decides (.docx, .xlsx, .pptx, .odt,
// .ods, .odp, .epub and their macro and template variants); any other zip is
// an archive. A "PDF" whose "%PDF-" is not at its start (readers allow junk
// before it) is recognised only with the name ".pdf".

#include <cstdint>
#include <span>
#include <string_view>

namespace inside {

// How many first bytes recognition looks at; fewer are fine.
inline constexpr std::size_t RecognitionBytes = 4096;

enum class Kind {
    Plain,       // search the bytes themselves
    Archive,     // members to walk: zip, 7z, tar, cpio, ISO 9660, rar
    Compressed,  // one compressed stream (perhaps a tar inside): gzip, bzip2, xz, zstd, lz4
    Document,    // a zip whose text is extracted: see DocumentFormat
    Pdf,
};

enum class DocumentFormat {
    None,
    Word,          // .docx
    Spreadsheet,   // .xlsx
    Presentation,  // .pptx
    OdfText,       // .odt
    OdfSheet,      // .ods
    OdfSlides,     // .odp
    Epub,
};

struct Recognition {
    Kind kind = Kind::Plain;
    DocumentFormat document = DocumentFormat::None;
    // False only where the signature lies beyond the bytes in hand (ISO 9660).
    bool certain = true;
    bool operator==(const Recognition&) const = default;
};

// `head` is the file's first bytes (all of them for a smaller file), `name`
// its name or path, `size` its size in bytes.
Recognition Recognise(std::span<const char> head, std::string_view name, std::uint64_t size);

// Whether the walk opens such a file as a container of members.
inline bool IsContainer(Kind kind) {
    return kind == Kind::Archive || kind == Kind::Compressed;
}

}  // namespace inside
