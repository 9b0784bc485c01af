/*
 * Turns a document's zip into text with places, choosing a reader by format. ExtractDocument tries
 * the plain zip reading first and repeats the whole extraction through libarchive if that gave up.
 * OpenDocument needs one pass, with a single sink for content.xml. EPUB needs two: the first finds
 * the package document and the reading order, the second reads the texts in the zip's order, which
 * are then joined in reading order. A failure travels in the result beside whatever text was
 * gathered before it.
 */
#include "inside/DocumentText.h"

#include <map>
#include <set>
#include <vector>

#include "inside/DocumentParts.h"
#include "inside/EpubParts.h"
#include "inside/OdfParts.h"
#include "inside/OfficeDocuments.h"

namespace inside {
namespace {

// An index part (an EPUB's package document) larger than this is hostile.
constexpr std::size_t IndexLimit = 16 << 20;

}  // namespace

DocumentText ReadOpenDocument(DocumentZip& zip, DocumentFormat format,
                              const DocumentLimits& limits) {
    DocumentText document;
    TextSink sink(limits.maxText);
    bool found = false;
    document.failure = zip.ForEachPart(
        limits.bomb, [](const std::string& name) { return name == "content.xml"; },
        [&](const std::string&, ByteSource& bytes) {
            found = true;
            OdfContent content(sink, format, document.locations.sheetNames);
            return FeedXml(bytes, content);
        });
    // Only a pass that ended well can show the part to be missing; after a failure, the pass's own
    // reason stands.
    if (document.failure.empty() && !found) {
        document.failure = "dañado: le falta content.xml";
    }
    document.text = std::move(sink.MutableText());
    document.locations.places = std::move(sink.MutablePlaces());
    document.truncated = sink.Full();
    return document;
}

namespace {

struct EpubIndex {
    std::string packagePath;
    std::vector<std::string> spine;  // paths inside the zip, in reading order
    std::string failure;
};

// Collects everything in one pass. The zip may store a .opf before the container.xml that names
// it, so the bytes of each .opf are kept until the pass ends and the right one can be picked.
EpubIndex ReadEpubIndex(DocumentZip& zip, const DocumentLimits& limits) {
    EpubIndex index;
    std::map<std::string, std::string> packages;  // path -> bytes: any .opf, kept
    index.failure = zip.ForEachPart(
        limits.bomb,
        [](const std::string& name) {
            return name == "META-INF/container.xml" || name.ends_with(".opf");
        },
        [&](const std::string& name, ByteSource& bytes) {
            if (name == "META-INF/container.xml") {
                EpubContainer container(index.packagePath);
                return FeedXml(bytes, container);
            }
            std::string failure;
            packages[name] = ReadWhole(bytes, IndexLimit, failure);
            return failure;
        });
    // Without a path from container.xml, a lone .opf is taken as the package. With two or more
    // there is no telling which, so the path stays empty and the lookup below fails.
    if (index.packagePath.empty() && packages.size() == 1) {
        index.packagePath = packages.begin()->first;
    }
    const auto package = packages.find(index.packagePath);
    if (package == packages.end()) {
        if (index.failure.empty()) {
            index.failure = "dañado: le falta el documento del paquete (.opf)";
        }
        return index;
    }
    std::map<std::string, std::string> manifest;
    std::vector<std::string> ids;
    EpubPackage reader(manifest, ids);
    std::string failure;
    // The first failure is the one kept: an error from the pass is not overwritten by one from
    // parsing the package.
    if (!ReadXml(reader, package->second, &failure) && index.failure.empty()) {
        index.failure = "dañado: " + failure;
    }
    for (const std::string& id : ids) {
        const auto item = manifest.find(id);
        // A spine id that the manifest doesn't list is dropped without failing the document.
        if (item != manifest.end()) {
            index.spine.push_back(ResolvePath(index.packagePath, item->second));
        }
    }
    return index;
}

}  // namespace

// If the spine is b, a and the zip stores a, b, then a is read first but b's text comes first. If
// b has 5 paragraphs, a's paragraph 1 becomes 6.
DocumentText ReadEpub(DocumentZip& zip, const DocumentLimits& limits) {
    DocumentText document;
    const EpubIndex index = ReadEpubIndex(zip, limits);
    document.failure = index.failure;
    // As a set, a path repeated in the spine is still one wanted part; the joining loop below goes
    // through the spine itself, repeats included.
    const std::set<std::string> wanted(index.spine.begin(), index.spine.end());
    PartTexts texts(limits.maxText);
    if (document.failure.empty()) {
        document.failure = zip.ForEachPart(
            limits.bomb, [&](const std::string& name) { return wanted.count(name) != 0; },
            [&](const std::string& name, ByteSource& bytes) {
                XhtmlPart part(texts.Add(name), 1);
                std::string failure = FeedXml(bytes, part);
                // Called even when the feeding failed, so that the text read up to there counts
                // against the limit and is joined with the rest.
                texts.Done(name, part.LastParagraph());
                return failure;
            });
    }
    // A spine path with no part in the zip is passed over by AppendTo and sets no failure.
    for (const std::string& path : index.spine) {
        texts.AppendTo(document, path);
    }
    document.truncated = texts.Truncated();
    return document;
}

namespace {

DocumentText ReadFormat(DocumentZip& zip, DocumentFormat format, const DocumentLimits& limits) {
    switch (format) {
        case DocumentFormat::Word:
            return ReadWord(zip, limits);
        case DocumentFormat::Spreadsheet:
            return ReadWorkbook(zip, limits);
        case DocumentFormat::Presentation:
            return ReadPresentation(zip, limits);
        case DocumentFormat::OdfText:
        case DocumentFormat::OdfSheet:
        case DocumentFormat::OdfSlides:
            return ReadOpenDocument(zip, format, limits);
        case DocumentFormat::Epub:
            return ReadEpub(zip, limits);
        case DocumentFormat::None:
            break;
    }
    DocumentText none;
    none.failure = "no es un documento";
    return none;
}

}  // namespace

// A plain reading that gave up is dropped whole, text and reason alike. A failure found without
// giving up, such as a missing content.xml, is returned as it is, with no second reading.
DocumentText ExtractDocument(const SourceOpener& open, DocumentFormat format,
                             const DocumentLimits& limits) {
    if (format != DocumentFormat::None) {
        DocumentZip plain(open, true);
        if (plain.Plain()) {
            DocumentText document = ReadFormat(plain, format, limits);
            if (!plain.GaveUp()) {
                return document;
            }
        }
    }
    DocumentZip zip(open, false);
    return ReadFormat(zip, format, limits);
}

}  // namespace inside
