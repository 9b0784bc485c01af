#pragma once
// What the document readers share: passes through a document's zip that
// hand the wanted parts to a visitor, the feeding of a part to an XML
// handler, and the joining of parts' texts into the document's text.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "inside/ByteSource.h"
#include "inside/DocumentText.h"
#include "inside/PlainZip.h"
#include "inside/TextSink.h"
#include "inside/XmlReader.h"

namespace inside {

using PartFilter = std::function<bool(const std::string& name)>;
// Reads one wanted part; returns why it could not be read, or nothing.
using PartVisitor = std::function<std::string(const std::string& name, ByteSource& bytes)>;

// A document's zip as its reader goes through it, in passes: plainly where
// the zip allows it (see PlainZip.h: its directory is read once for all the
// passes, and parts nobody wants are never read), else through libarchive,
// from the opener, once a pass.
class DocumentZip {
  public:
    // With `plain`, the plain reading where the zip allows it (Plain()).
    DocumentZip(SourceOpener open, bool plain);
    bool Plain() const { return plain_ != nullptr; }

    // One pass through the zip, in its order. Stops at the first part that
    // fails; returns why (Spanish), or nothing when every wanted part was read.
    std::string ForEachPart(const BombLimits& bomb, const PartFilter& wanted,
                            const PartVisitor& visit);
    // Whether the plain reading met a part that failed: the document is to be
    // read again through libarchive, which alone says why a zip is damaged.
    bool GaveUp() const { return gaveUp_; }

  private:
    std::string ForEachPlainPart(const BombLimits& bomb, const PartFilter& wanted,
                                 const PartVisitor& visit);

    SourceOpener open_;
    std::unique_ptr<PlainZip> plain_;
    bool gaveUp_ = false;
};

// Feeds the whole part to the handler; returns why it stopped short, or
// nothing (also when the handler's text is full).
std::string FeedXml(ByteSource& bytes, XmlHandler& handler);

// A part's whole bytes, for the small index parts; fails past `limit`.
std::string ReadWhole(ByteSource& bytes, std::size_t limit, std::string& failure);

// The texts of a document's parts, kept apart while they are read in the
// zip's order, then joined in the document's order.
class PartTexts {
  public:
    explicit PartTexts(std::size_t limit) : remaining_(limit) {}

    // A new part's sink, bounded by what the parts before left.
    TextSink& Add(const std::string& name);
    // Call once a part is read: its text counts against the limit.
    void Done(const std::string& name, std::uint32_t paragraphs = 0);
    bool Has(const std::string& name) const { return parts_.count(name) != 0; }

    // Appends the part to the document, on a line of its own; its paragraphs
    // are renumbered after the ones before.
    void AppendTo(DocumentText& document, const std::string& name);
    bool Truncated() const { return truncated_; }

  private:
    struct Part {
        std::unique_ptr<TextSink> sink;
        std::uint32_t paragraphs = 0;
    };
    std::map<std::string, Part> parts_;
    std::size_t remaining_;
    std::uint32_t paragraphsBefore_ = 0;
    bool truncated_ = false;
};

// Starts a new line in the document unless it is at the start of one.
void StartLine(DocumentText& document);

}  // namespace inside
