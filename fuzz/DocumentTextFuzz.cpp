// XML bytes through each reader of a document's parts, fed in pieces of a
// fuzzed size: nothing may crash or expand (entities are refused), the text
// stays within its bound and is UTF-8 cut between characters, and the places
// lie inside the text in order.
//
// Input: one byte choosing the reader, one byte choosing the size of the
// pieces, then the XML.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "inside/EpubParts.h"
#include "inside/Location.h"
#include "inside/OdfParts.h"
#include "inside/OfficeParts.h"
#include "inside/TextSink.h"
#include "inside/XmlReader.h"

namespace {

// The abort is what makes the fuzzer report the input as a crash.
void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "document text: %s\n", what);
        std::abort();
    }
}

constexpr std::size_t TextLimit = 64 * 1024;

// Checks that each lead byte is followed by its continuation bytes, which a cut inside a character
// would break: a text ending in a lone C3 fails the length test.
bool IsUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The length above counts 0x80 to 0xBF as two-byte leads; they are continuation bytes and
        // cannot start a character.
        if (lead >= 0x80 && lead < 0xC0) {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Every reader, each with what it writes into.
struct Readers {
    inside::TextSink sink{TextLimit};
    inside::SharedStringTable shared{"compartida", "ñ"};
    std::vector<std::string> sheetNames;
    std::map<std::string, std::string> targets;
    std::vector<inside::OrderedParts::Entry> entries;
    std::string packagePath;
    std::map<std::string, std::string> manifest;
    std::vector<std::string> spine;

    // The reader writes into this object's members, so the object must outlive it. The choice
    // wraps at 12: a byte of 15 picks case 3.
    std::unique_ptr<inside::XmlHandler> Make(std::uint8_t choice) {
        switch (choice % 12) {
            case 0:
                return std::make_unique<inside::WordPart>(sink, 1);
            case 1:
                // One input runs one reader, so the table is as it was constructed here, never
                // filled by case 2.
                return std::make_unique<inside::SheetPart>(sink, shared, 0);
            case 2:
                return std::make_unique<inside::SharedStrings>(shared, TextLimit);
            case 3:
                return std::make_unique<inside::SlidePart>(sink);
            case 4:
                return std::make_unique<inside::OdfContent>(sink, inside::DocumentFormat::OdfText,
                                                            sheetNames);
            case 5:
                return std::make_unique<inside::OdfContent>(sink, inside::DocumentFormat::OdfSheet,
                                                            sheetNames);
            case 6:
                return std::make_unique<inside::OdfContent>(sink, inside::DocumentFormat::OdfSlides,
                                                            sheetNames);
            case 7:
                return std::make_unique<inside::XhtmlPart>(sink, 1);
            case 8:
                // From here on the readers are not given the sink, so the later checks on text and
                // places see it untouched; these cases test for crashes and for a stop without a
                // reason.
                return std::make_unique<inside::Relationships>(targets);
            case 9:
                return std::make_unique<inside::OrderedParts>("sheet", entries);
            case 10:
                return std::make_unique<inside::EpubContainer>(packagePath);
            default:
                return std::make_unique<inside::EpubPackage>(manifest, spine);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two bytes are enough: the XML is then empty, and the reader is still fed once, with the end
    // flag set.
    if (size < 2) {
        return 0;
    }
    Readers readers;
    // Declared after readers, so it is destroyed before the members it writes into.
    const std::unique_ptr<inside::XmlHandler> handler = readers.Make(data[0]);
    // From 1 to 256. A size of 0 would never shrink xml, and the loop would not end.
    const std::size_t piece = 1 + data[1];
    std::string_view xml(reinterpret_cast<const char*>(data) + 2, size - 2);
    inside::XmlReader reader(*handler);
    while (true) {
        const std::string_view now = xml.substr(0, piece);
        // The piece is taken off before Feed so that xml.empty() tells whether it is the last. Ten
        // bytes in pieces of 4 go as 4, 4 and 2, with only the 2 flagged as the end.
        xml.remove_prefix(now.size());
        if (!reader.Feed(now, xml.empty())) {
            // Feed may stop early for two reasons: an error, which must have a text, or a handler
            // that has all it wants.
            Require(!reader.Error().empty() || handler->Done(), "stopped without a reason");
            break;
        }
        if (xml.empty()) {
            break;
        }
    }
    const inside::TextSink& sink = readers.sink;
    // The slack of 4 is the length of the longest UTF-8 character.
    Require(sink.Size() <= TextLimit + 4, "text past its bound");
    Require(IsUtf8(sink.Text()), "text that is no UTF-8");
    std::uint64_t last = 0;
    inside::LocationMap map;
    for (const inside::Place& place : sink.Places()) {
        // Two places may share an offset, and one may lie at the very end of the text.
        Require(place.offset >= last && place.offset <= sink.Size(), "a place out of order");
        last = place.offset;
        map.places.push_back(place);
    }
    map.sheetNames = readers.sheetNames;
    // The result is dropped, as only a crash or a hang counts here. Steps of 97 keep it to at most
    // 676 lookups for a full sink; an empty one gets none.
    for (std::size_t at = 0; at < sink.Size(); at += 97) {
        inside::LocationText(map, at);
    }
    return 0;
}
