/*
 * Decides what a file is by a fixed order of tests on bytes already in memory. Recognise switches
 * on the first byte; a case whose full signature does not match breaks out to the tests that
 * follow the switch: tar, cpio, then the two that also need the name. A zip goes to RecogniseZip,
 * which asks the first member's content before the outer name. The helpers keep no state, and the
 * views they pass around point into `head` or `name`, so they last only as long as those do.
 */
#include "inside/Recognition.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace inside {
namespace {

// The size test must stay on the left of the &&, as it keeps memcmp inside `head`: "ustar" at 257
// needs 262 bytes, and a shorter head simply does not match.
bool StartsWith(std::span<const char> head, std::size_t offset, std::string_view mark) {
    return head.size() >= offset + mark.size() &&
           std::memcmp(head.data() + offset, mark.data(), mark.size()) == 0;
}

// Folds ASCII letters only, whatever the locale; the bytes of a UTF-8 character pass unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `name` is folded, so `suffix` must be given in lower case: "A.DOCX" ends with ".docx", but
// nothing ends with ".DOCX".
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(),
                      [](char a, char b) { return Lower(a) == b; });
}

struct ExtensionFormat {
    std::string_view extension;
    DocumentFormat format;
};

// Extensions are written in lower case, as EndsWithNoCase needs, and with their dot, so that
// "mydocx" is no match. None is the ending of another, so the order of the rows does not matter.
constexpr std::array<ExtensionFormat, 16> DocumentExtensions{{
    {".docx", DocumentFormat::Word},
    {".docm", DocumentFormat::Word},
    {".dotx", DocumentFormat::Word},
    {".dotm", DocumentFormat::Word},
    {".xlsx", DocumentFormat::Spreadsheet},
    {".xlsm", DocumentFormat::Spreadsheet},
    {".xltx", DocumentFormat::Spreadsheet},
    {".pptx", DocumentFormat::Presentation},
    {".pptm", DocumentFormat::Presentation},
    {".potx", DocumentFormat::Presentation},
    {".odt", DocumentFormat::OdfText},
    {".ott", DocumentFormat::OdfText},
    {".ods", DocumentFormat::OdfSheet},
    {".ots", DocumentFormat::OdfSheet},
    {".odp", DocumentFormat::OdfSlides},
    {".epub", DocumentFormat::Epub},
}};

DocumentFormat FormatByExtension(std::string_view name) {
    for (const ExtensionFormat& entry : DocumentExtensions) {
        if (EndsWithNoCase(name, entry.extension)) {
            return entry.format;
        }
    }
    return DocumentFormat::None;
}

// The first member of a zip: its name (offset 30, length at 26) and, when
// stored, the start of its data.
struct FirstMember {
    std::string_view name;
    std::string_view data;
};

// Expects the caller to have matched the local header's signature. With a name of 8 bytes and no
// extra field, the data starts at 30 + 8 + 0 = 38.
FirstMember ReadFirstMember(std::span<const char> head) {
    if (head.size() < 30) {
        return {};
    }
    // Through unsigned char, since a plain char may be signed and a length byte of 0x80 or more
    // would then turn negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    const std::size_t nameLength = byte(26) | (byte(27) << 8);
    const std::size_t extraLength = byte(28) | (byte(29) << 8);
    // A name longer than the bytes in hand is cut at their end; dataStart then lies at or past
    // that end too, and `data` stays empty.
    const std::size_t nameEnd = std::min(head.size(), 30 + nameLength);
    FirstMember member{std::string_view(head.data() + 30, nameEnd - 30), {}};
    const std::size_t dataStart = nameEnd + extraLength;
    // Method 0 means stored. Compressed data could not be compared as text, so it is left out.
    const bool stored = byte(8) == 0 && byte(9) == 0;
    if (stored && dataStart < head.size()) {
        // The view runs to the end of `head`, not of the member, so its readers may compare only
        // how it begins.
        member.data = std::string_view(head.data() + dataStart, head.size() - dataStart);
    }
    return member;
}

// OpenDocument and EPUB name their type in a stored `mimetype` member, first.
DocumentFormat FormatByMimetype(std::string_view data) {
    constexpr std::string_view odf = "application/vnd.oasis.opendocument.";
    if (data.starts_with("application/epub+zip")) {
        return DocumentFormat::Epub;
    }
    if (!data.starts_with(odf)) {
        return DocumentFormat::None;
    }
    const std::string_view rest = data.substr(odf.size());
    // A prefix is enough, and takes in the template types: "text-template" is read as OdfText.
    if (rest.starts_with("text")) {
        return DocumentFormat::OdfText;
    }
    if (rest.starts_with("spreadsheet")) {
        return DocumentFormat::OdfSheet;
    }
    if (rest.starts_with("presentation")) {
        return DocumentFormat::OdfSlides;
    }
    return DocumentFormat::None;
}

Recognition RecogniseZip(std::span<const char> head, std::string_view name) {
    const FirstMember first = ReadFirstMember(head);
    if (first.name == "mimetype") {
        const DocumentFormat format = FormatByMimetype(first.data);
        // A `mimetype` of some other type proves nothing here, so the name still gets its say
        // below.
        if (format != DocumentFormat::None) {
            return {Kind::Document, format, true};
        }
    }
    const DocumentFormat byName = FormatByExtension(name);
    if (byName == DocumentFormat::None) {
        return {Kind::Archive, DocumentFormat::None, true};
    }
    // A zip that merely carries such a name but holds something else is still
    // read as that document, and reported where it is not one.
    return {Kind::Document, byName, true};
}

bool IsCpio(std::span<const char> head) {
    if (StartsWith(head, 0, "070701") || StartsWith(head, 0, "070702") ||
        StartsWith(head, 0, "070707")) {
        return true;
    }
    // The binary header holds octal 070707 as a 16-bit number, which is 0x71C7, in the byte order
    // of the machine that wrote it.
    return StartsWith(head, 0, "\xC7\x71") || StartsWith(head, 0, "\x71\xC7");
}

// The whole mark must lie in the first 1024 bytes, so it can start at offset 1019 at the latest.
bool HasPdfMark(std::span<const char> head) {
    const std::string_view text(head.data(), std::min<std::size_t>(head.size(), 1024));
    return text.find("%PDF-") != std::string_view::npos;
}

// The smallest size that can hold the ISO mark: 32769 bytes before it and 5 of its own, 32774.
constexpr std::uint64_t IsoMarkEnd = 32769 + 5;

}  // namespace

Recognition Recognise(std::span<const char> head, std::string_view name, std::uint64_t size) {
    constexpr Recognition archive{Kind::Archive, DocumentFormat::None, true};
    constexpr Recognition compressed{Kind::Compressed, DocumentFormat::None, true};
    // An empty file has no head[0] to switch on; it falls through the tests below, which cope with
    // an empty head.
    if (!head.empty()) {
        // Without the cast, 0xFD would be negative where char is signed and its case would not be
        // reached.
        switch (static_cast<unsigned char>(head[0])) {
            case 'P':
                if (StartsWith(head, 0, "PK\x03\x04")) {
                    return RecogniseZip(head, name);
                }
                if (StartsWith(head, 0, "PK\x05\x06")) {
                    return archive;
                }
                // Break and not return: a tar begins with its first member's name, so one starting
                // with "Program.txt" comes through here and is told by its mark at 257.
                break;
            case '7':
                if (StartsWith(head, 0, "7z\xBC\xAF\x27\x1C")) {
                    return archive;
                }
                break;
            case 'R':
                if (StartsWith(head, 0, "Rar!\x1A\x07")) {
                    return archive;
                }
                break;
            case 0x1F:
                if (StartsWith(head, 0, "\x1F\x8B")) {
                    return compressed;
                }
                break;
            case 'B':
                // The size is tested before head[3] is read. "BZh9" passes; "BZh0" and a bare
                // "BZh" do not.
                if (StartsWith(head, 0, "BZh") && head.size() > 3 && head[3] >= '1' &&
                    head[3] <= '9') {
                    return compressed;
                }
                break;
            case 0xFD:
                // The length is given because the mark ends in a zero byte, where a view made from
                // the literal alone would stop at 5. The literal is split since "\xFD7" would read
                // the 7 as part of the escape.
                if (StartsWith(head, 0,
                               std::string_view("\xFD"
                                                "7zXZ\x00",
                                                6))) {
                    return compressed;
                }
                break;
            case 0x28:
                if (StartsWith(head, 0, "\x28\xB5\x2F\xFD")) {
                    return compressed;
                }
                break;
            case 0x04:
                if (StartsWith(head, 0, "\x04\x22\x4D\x18")) {
                    return compressed;
                }
                break;
            case '%':
                if (StartsWith(head, 0, "%PDF-")) {
                    return {Kind::Pdf, DocumentFormat::None, true};
                }
                break;
            default:
                break;
        }
    }
    if (StartsWith(head, 257, "ustar")) {
        return archive;
    }
    if (IsCpio(head)) {
        return archive;
    }
    // The name goes first, so that only files called ".pdf" pay for the search through the first
    // KiB.
    if (EndsWithNoCase(name, ".pdf") && HasPdfMark(head)) {
        return {Kind::Pdf, DocumentFormat::None, true};
    }
    if (size >= IsoMarkEnd && EndsWithNoCase(name, ".iso")) {
        return {Kind::Archive, DocumentFormat::None, false};
    }
    return {};
}

}  // namespace inside
