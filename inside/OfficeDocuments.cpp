// The Office Open XML readers behind ExtractDocument: .docx, .xlsx, .pptx.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "inside/DocumentParts.h"
#include "inside/EpubParts.h"
#include "inside/OfficeDocuments.h"
#include "inside/OfficeParts.h"

namespace inside {
namespace {

// The order of a Word part: the body, then headers, footers, footnotes and
// endnotes, each kind by its number (header2 before header10). Negative for
// parts that hold no text of the document.
std::pair<int, long> WordPartOrder(const std::string& name) {
    // Each kind's rank is its place in the joined text; the two kinds ranked 1 and 2 may also
    // carry a number in their names.
    static const std::pair<const char*, int> kinds[] = {
        {"word/document", 0},  {"word/header", 1},   {"word/footer", 2},
        {"word/footnotes", 3}, {"word/endnotes", 4},
    };
    // None of the prefixes contains a dot, so a name that passes this check and starts with one
    // has at least four more characters, and the length computed below cannot wrap around.
    if (!name.ends_with(".xml")) {
        return {-1, 0};
    }
    for (const auto& [prefix, rank] : kinds) {
        const std::string_view start(prefix);
        if (!name.starts_with(start)) {
            continue;
        }
        // What stands between the prefix and ".xml": "word/header12.xml" gives "12",
        // "word/document.xml" gives nothing.
        const std::string middle = name.substr(start.size(), name.size() - start.size() - 4);
        if (middle.empty()) {
            return {rank, 0};
        }
        // Other leftovers, such as "word/document2.xml" or "word/headerA.xml", fall through to -1
        // and are not read. Fewer than nine digits keeps std::stol within a long, so it cannot
        // throw.
        if (rank == 1 || rank == 2) {
            if (middle.find_first_not_of("0123456789") == std::string::npos && middle.size() < 9) {
                return {rank, std::stol(middle)};
            }
        }
    }
    return {-1, 0};
}

}  // namespace

// Parts are read in whatever order ForEachPart hands them over, kept under their names, and joined
// only once all of them are in and sorted.
DocumentText ReadWord(DocumentZip& zip, const DocumentLimits& limits) {
    DocumentText document;
    PartTexts texts(limits.maxText);
    std::vector<std::string> names;
    document.failure = zip.ForEachPart(
        limits.bomb, [](const std::string& name) { return WordPartOrder(name).first >= 0; },
        [&](const std::string& name, ByteSource& bytes) {
            WordPart part(texts.Add(name), 1);
            // The part is closed and its name kept even when its XML fails, so the text read up to
            // that point still reaches the document beside the failure.
            std::string failure = FeedXml(bytes, part);
            texts.Done(name, part.LastParagraph());
            names.push_back(name);
            return failure;
        });
    // Pairs compare by rank first and number second: header2 is {1, 2}, header10 is {1, 10} and
    // footer1 is {2, 1}, in that order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return WordPartOrder(a) < WordPartOrder(b);
    });
    for (const std::string& name : names) {
        texts.AppendTo(document, name);
    }
    // A missing body is reported only when nothing failed earlier, so the first cause is the one
    // kept.
    if (document.failure.empty() && !texts.Has("word/document.xml")) {
        document.failure = "dañado: le falta word/document.xml";
    }
    document.truncated = texts.Truncated();
    return document;
}

namespace {

// The parts an index lists, in its order, as paths inside the zip: `index`
// names the index part, `element` the element of each entry.
struct IndexedParts {
    std::vector<OrderedParts::Entry> entries;
    std::vector<std::string> paths;  // one for each entry
    std::string failure;
};

// Reads the index, its relationships and, if `shared` is given, the shared strings in a single
// pass. Ids are resolved to paths only afterwards, so the order of these parts in the zip does not
// matter.
IndexedParts ReadIndex(DocumentZip& zip, const DocumentLimits& limits, const std::string& index,
                       const std::string& element, const std::string& sharedStringsPart,
                       SharedStringTable* shared) {
    IndexedParts parts;
    std::map<std::string, std::string> targets;
    // For "xl/workbook.xml" this builds "xl/_rels/workbook.xml.rels".
    const std::string relationships = index.substr(0, index.rfind('/') + 1) + "_rels/" +
                                      index.substr(index.rfind('/') + 1) + ".rels";
    parts.failure = zip.ForEachPart(
        limits.bomb,
        [&](const std::string& name) {
            return name == index || name == relationships ||
                   (shared != nullptr && name == sharedStringsPart);
        },
        [&](const std::string& name, ByteSource& bytes) {
            if (name == index) {
                OrderedParts handler(element, parts.entries);
                return FeedXml(bytes, handler);
            }
            if (name == relationships) {
                Relationships handler(targets);
                return FeedXml(bytes, handler);
            }
            // Only the shared strings part gets this far, and the filter admits it only when
            // `shared` is not null.
            SharedStrings handler(*shared, limits.maxText);
            return FeedXml(bytes, handler);
        });
    for (const OrderedParts::Entry& entry : parts.entries) {
        const auto target = targets.find(entry.relationship);
        // An id without a target still adds an empty path, which keeps paths and entries aligned
        // by index.
        parts.paths.push_back(target == targets.end() ? std::string()
                                                      : ResolvePath(index, target->second));
    }
    if (parts.failure.empty() && parts.entries.empty()) {
        parts.failure = "dañado: le falta " + index;
    }
    return parts;
}

// Drops the empty paths of unresolved entries, so that no part is asked for on their behalf.
std::set<std::string> PathSet(const std::vector<std::string>& paths) {
    std::set<std::string> set(paths.begin(), paths.end());
    set.erase(std::string());
    return set;
}

}  // namespace

// Takes two passes over the zip: cells refer to shared strings by index, so the whole table has to
// be filled before the first sheet is read.
DocumentText ReadWorkbook(DocumentZip& zip, const DocumentLimits& limits) {
    DocumentText document;
    SharedStringTable shared;
    const IndexedParts sheets =
        ReadIndex(zip, limits, "xl/workbook.xml", "sheet", "xl/sharedStrings.xml", &shared);
    document.failure = sheets.failure;
    const std::set<std::string> wanted = PathSet(sheets.paths);
    PartTexts texts(limits.maxText);
    if (document.failure.empty()) {
        document.failure = zip.ForEachPart(
            limits.bomb, [&](const std::string& name) { return wanted.count(name) != 0; },
            [&](const std::string& name, ByteSource& bytes) {
                // The name is always found, since `wanted` was made from these same paths. Its
                // position is the sheet number that the cells' places carry.
                const auto at = std::find(sheets.paths.begin(), sheets.paths.end(), name);
                SheetPart part(texts.Add(name), shared,
                               static_cast<std::uint32_t>(at - sheets.paths.begin()));
                std::string failure = FeedXml(bytes, part);
                texts.Done(name);
                return failure;
            });
    }
    // Every listed sheet adds its name and a place, even one whose part was not read; otherwise
    // the later sheet numbers would no longer match sheetNames.
    for (std::size_t i = 0; i < sheets.entries.size(); ++i) {
        document.locations.sheetNames.push_back(sheets.entries[i].name);
        StartLine(document);
        // Taken before the name is added, so the place begins at the name itself; row and column
        // are 0 because this line is no cell.
        document.locations.places.push_back(
            {document.text.size(), PlaceKind::Cell, 0, 0, static_cast<std::uint32_t>(i)});
        document.text += sheets.entries[i].name + "\n";
        texts.AppendTo(document, sheets.paths[i]);
    }
    document.truncated = texts.Truncated();
    return document;
}

// Follows the same steps as ReadWorkbook, but slides hold their own text, so no shared strings are
// asked for.
DocumentText ReadPresentation(DocumentZip& zip, const DocumentLimits& limits) {
    DocumentText document;
    const IndexedParts slides =
        ReadIndex(zip, limits, "ppt/presentation.xml", "sldId", {}, nullptr);
    document.failure = slides.failure;
    const std::set<std::string> wanted = PathSet(slides.paths);
    PartTexts texts(limits.maxText);
    if (document.failure.empty()) {
        document.failure = zip.ForEachPart(
            limits.bomb, [&](const std::string& name) { return wanted.count(name) != 0; },
            [&](const std::string& name, ByteSource& bytes) {
                SlidePart part(texts.Add(name));
                std::string failure = FeedXml(bytes, part);
                texts.Done(name);
                return failure;
            });
    }
    // A slide's number is its position in the index, from 1, and not the number in its file name.
    // Slides without text get a place too, so the count stays true.
    for (std::size_t i = 0; i < slides.paths.size(); ++i) {
        StartLine(document);
        document.locations.places.push_back(
            {document.text.size(), PlaceKind::Slide, static_cast<std::uint32_t>(i + 1), 0, 0});
        texts.AppendTo(document, slides.paths[i]);
    }
    document.truncated = texts.Truncated();
    return document;
}

}  // namespace inside
