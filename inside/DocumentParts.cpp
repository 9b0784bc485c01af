/*
 * Carries the wanted parts of a document's zip from the container to a visitor, then joins the
 * texts gathered from them. A pass goes through the plain directory if one was opened, otherwise
 * through a fresh source and libarchive's headers. Visitors typically feed a part to an XML
 * handler that writes into a sink from PartTexts. There the order is Add, Done, then AppendTo:
 * Done sets the room left for the next sink, and the AppendTo calls fix the final order and
 * paragraph numbers.
 */
#include "inside/DocumentParts.h"

#include "inside/ArchiveErrors.h"
#include "inside/ArchiveReader.h"
#include "inside/MemberStream.h"

namespace inside {
namespace {

constexpr int MaxRetriesInARow = 64;
// Never shown: the document is then read again through libarchive.
constexpr const char* GaveUpReason = "dañado";

}  // namespace

DocumentZip::DocumentZip(SourceOpener open, bool plain) : open_(std::move(open)) {
    if (plain && open_) {
        plain_ = PlainZip::Open(open_());
    }
}

// Needs plain_ to be set. Each failing return also sets gaveUp_, which tells the caller to discard
// this reading and start again through libarchive.
std::string DocumentZip::ForEachPlainPart(const BombLimits& bomb, const PartFilter& wanted,
                                          const PartVisitor& visit) {
    for (std::size_t i = 0; i < plain_->Count(); ++i) {
        // Checked before the filter, so a bad local header gives up the pass even on a part nobody
        // wants.
        if (!plain_->CheckLocalHeader(i)) {
            gaveUp_ = true;
            return GaveUpReason;
        }
        const std::string& name = plain_->At(i).name;
        if (!wanted(name)) {
            continue;
        }
        if (!plain_->At(i).regular) {
            gaveUp_ = true;  // libarchive hands out no bytes of a folder or a device
            return GaveUpReason;
        }
        const std::unique_ptr<ByteSource> part = plain_->Read(i, bomb);
        std::string failure = visit(name, *part);
        // Damage is asked about even after a visitor that reported nothing, since a handler can be
        // satisfied before the part's problem is noticed. The visitor's own reason wins if there
        // is one.
        if (!failure.empty() || plain_->Damaged()) {
            gaveUp_ = true;
            return failure.empty() ? GaveUpReason : failure;
        }
    }
    return {};
}

std::string DocumentZip::ForEachPart(const BombLimits& bomb, const PartFilter& wanted,
                                     const PartVisitor& visit) {
    if (plain_ != nullptr) {
        // Once a pass has given up, later passes return at once: the result will be discarded
        // anyway.
        return gaveUp_ ? GaveUpReason : ForEachPlainPart(bomb, wanted, visit);
    }
    std::unique_ptr<ByteSource> source = open_ ? open_() : nullptr;
    if (source == nullptr) {
        return "no se puede abrir";
    }
    ArchiveReader reader(*source, false);
    if (!reader.Open()) {
        return reader.Error();
    }
    int retries = 0;
    for (;;) {
        switch (reader.NextHeader()) {
            case ArchiveReader::Header::End:
                return {};
            case ArchiveReader::Header::Failed:
                return reader.Error();
            case ArchiveReader::Header::Skip:
                // Bounds the loop on an archive that keeps failing: 64 skipped headers in a row
                // are tolerated, the 65th ends the pass, and an entry sets the count back to 0.
                if (++retries > MaxRetriesInARow) {
                    return reader.Error();
                }
                continue;
            case ArchiveReader::Header::Entry:
                retries = 0;
                break;
        }
        const std::string name = reader.EntryPath();
        if (!wanted(name)) {
            continue;
        }
        // Comes after the filter, so an encrypted part stops the pass only if it is wanted.
        if (archive_entry_is_encrypted(reader.Entry())) {
            return std::string(ReasonEncrypted);
        }
        MemberStream stream(reader, bomb);
        std::string failure = visit(name, stream);
        if (!failure.empty()) {
            return failure;
        }
    }
}

std::string FeedXml(ByteSource& bytes, XmlHandler& handler) {
    XmlReader reader(handler);
    switch (reader.FeedAll(bytes)) {
        case XmlReader::Fed::Read:
            return {};
        case XmlReader::Fed::ReadFailed:
            return bytes.Failure();
        case XmlReader::Fed::Stopped:
            break;
    }
    // A stopped parser is a failure only if the handler had not finished; a handler that has what
    // it needs stops the parsing on purpose.
    return handler.Done() ? std::string() : "dañado: " + reader.Error();
}

// On failure, returns the bytes gathered so far. `failure` is left untouched on success, so
// callers pass it in empty.
std::string ReadWhole(ByteSource& bytes, std::size_t limit, std::string& failure) {
    std::string whole;
    char piece[16 * 1024];
    for (;;) {
        const std::ptrdiff_t count = bytes.Read(piece, sizeof piece);
        if (count < 0) {
            failure = bytes.Failure();
            return whole;
        }
        if (count == 0) {
            return whole;
        }
        // Tested before appending, so `whole` never grows past the limit; a part of exactly
        // `limit` bytes still passes.
        if (whole.size() + static_cast<std::size_t>(count) > limit) {
            failure = "dañado: una parte del índice es demasiado grande";
            return whole;
        }
        whole.append(piece, static_cast<std::size_t>(count));
    }
}

// Adding a name again replaces its sink and ends the life of the earlier reference.
TextSink& PartTexts::Add(const std::string& name) {
    Part& part = parts_[name];
    part.sink = std::make_unique<TextSink>(remaining_);
    return *part.sink;
}

// The name must have been added, or at() throws. With a limit of 100, a first part of 70 bytes
// leaves the next sink 30; the min keeps the unsigned remainder from wrapping below 0.
void PartTexts::Done(const std::string& name, std::uint32_t paragraphs) {
    Part& part = parts_.at(name);
    part.paragraphs = paragraphs;
    remaining_ -= std::min(remaining_, part.sink->Size());
    truncated_ = truncated_ || part.sink->Full();
}

void StartLine(DocumentText& document) {
    if (!document.text.empty() && document.text.back() != '\n') {
        document.text += '\n';
    }
}

// A name that was never added appends nothing.
void PartTexts::AppendTo(DocumentText& document, const std::string& name) {
    const auto found = parts_.find(name);
    if (found == parts_.end() || !found->second.sink) {
        return;
    }
    const TextSink& sink = *found->second.sink;
    StartLine(document);
    // Taken after StartLine, whose newline shifts the part: after "abc" the base is 4, so a place
    // at offset 2 moves to 6.
    const std::uint64_t base = document.text.size();
    for (Place place : sink.Places()) {
        place.offset += base;
        if (place.kind == PlaceKind::Paragraph) {
            // Paragraph numbers restart in each part: if the parts appended before hold 10, this
            // part's paragraph 3 becomes 13. Other kinds of place keep their number.
            place.number += paragraphsBefore_;
        }
        document.locations.places.push_back(place);
    }
    document.text += sink.Text();
    paragraphsBefore_ += found->second.paragraphs;
}

}  // namespace inside
