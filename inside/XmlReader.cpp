/*
 * Runs an expat parser and hands its events to an XmlHandler. Text comes in through Feed, from
 * memory, or FeedAll, from a ByteSource; both ask MayGoOn before parsing and leave a failed parse
 * to NoteParseError. Stopping the parser makes the parse call return an error, so two flags tell
 * the causes apart: refused_ for a declared entity, stopped_ for a handler that is done, and
 * neither for broken XML. A reader that has stopped takes no more input.
 */
#include "inside/XmlReader.h"

#include <climits>
#include <cstring>

namespace inside {
namespace {

// One pass over the name, which is short: a strlen call for each element
// and attribute, then a search for the colon, cost a tenth of a spreadsheet's
// extraction.
std::string_view LocalName(const char* name) {
    // The last colon counts: "w:t" gives "t", and a name without a colon is given whole. The view
    // points into `name` and lasts as long as it does.
    const char* local = name;
    const char* end = name;
    for (; *end != 0; ++end) {
        if (*end == ':') {
            local = end + 1;
        }
    }
    return {local, static_cast<std::size_t>(end - local)};
}

}  // namespace

const char* Attribute(const char** attributes, std::string_view name) {
    for (; attributes != nullptr && attributes[0] != nullptr; attributes += 2) {
        // The first match wins, so where an element has both "r:id" and "id", the one written
        // earlier is returned.
        if (LocalName(attributes[0]) == name) {
            return attributes[1];
        }
    }
    return nullptr;
}

// Naming the encoding overrides what the document declares. If the parser cannot be created,
// parser_ stays null and the first feed reports it.
XmlReader::XmlReader(XmlHandler& handler) : handler_(handler), parser_(XML_ParserCreate("UTF-8")) {
    XML_Parser parser = parser_.get();
    if (parser == nullptr) {
        return;
    }
    // The callbacks get this address back as `self`, so the reader must stay where it was built.
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser, &OnText);
    XML_SetEntityDeclHandler(parser, &OnEntityDeclaration);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // As if a DTD outside the document (never read) might declare what it
    // names: an undeclared entity is then skipped, not an error.
    XML_UseForeignDTD(parser, XML_TRUE);
    XML_SetSkippedEntityHandler(parser, &OnSkippedEntity);
}

void XmlReader::OnSkippedEntity(void* self, const XML_Char* name, int parameter) {
    auto& reader = *static_cast<XmlReader*>(self);
    const std::string_view text = parameter ? std::string_view() : HtmlEntity(name);
    if (!text.empty()) {
        reader.handler_.Text(text);
        reader.StopIfDone();
    }
}

XmlReader::~XmlReader() = default;

void XmlReader::OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
    auto& reader = *static_cast<XmlReader*>(self);
    reader.handler_.Start(LocalName(name), attributes);
    reader.StopIfDone();
}

void XmlReader::OnEnd(void* self, const XML_Char* name) {
    auto& reader = *static_cast<XmlReader*>(self);
    reader.handler_.End(LocalName(name));
    reader.StopIfDone();
}

void XmlReader::OnText(void* self, const XML_Char* text, int length) {
    auto& reader = *static_cast<XmlReader*>(self);
    // The text has no terminating null, and expat may split one run into several calls, so a
    // handler has to join the pieces itself.
    reader.handler_.Text(std::string_view(text, static_cast<std::size_t>(length)));
    reader.StopIfDone();
}

void XmlReader::OnEntityDeclaration(void* self, const XML_Char*, int, const XML_Char*, int,
                                    const XML_Char*, const XML_Char*, const XML_Char*,
                                    const XML_Char*) {
    auto& reader = *static_cast<XmlReader*>(self);
    reader.refused_ = true;
    // XML_FALSE makes the stop final: the parse cannot be resumed.
    XML_StopParser(reader.parser_.get(), XML_FALSE);
}

void XmlReader::StopIfDone() {
    // Expat may still deliver an event or two after a stop; testing stopped_ first keeps this to a
    // single stop.
    if (!stopped_ && handler_.Done()) {
        stopped_ = true;
        XML_StopParser(parser_.get(), XML_FALSE);
    }
}

bool XmlReader::MayGoOn() {
    if (parser_ == nullptr) {
        error_ = "no hay memoria suficiente para leerlo";
        return false;
    }
    return !refused_ && !stopped_ && error_.empty();
}

void XmlReader::NoteParseError() {
    // The order matters: a stop asked for by the handler leaves error_ empty, which is how callers
    // tell it from a failure.
    if (refused_) {
        error_ = "el XML declara entidades, que no se expanden";
    } else if (!stopped_) {
        error_ = std::string("XML no válido: ") + XML_ErrorString(XML_GetErrorCode(parser_.get()));
    }
}

bool XmlReader::Feed(std::string_view piece, bool last) {
    if (!MayGoOn()) {
        return false;
    }
    while (true) {
        // XML_Parse takes its length as an int, so a longer text goes in slices: 3 GiB takes four
        // calls, the last of 3 bytes.
        const std::size_t now = std::min<std::size_t>(piece.size(), INT_MAX / 2);
        // Only the last slice may be final, or expat would end the document early. An empty piece
        // still makes one call, so Feed("", true) closes the document.
        const bool final = last && now == piece.size();
        if (XML_Parse(parser_.get(), piece.data(), static_cast<int>(now), final) ==
            XML_STATUS_ERROR) {
            NoteParseError();
            return false;
        }
        piece.remove_prefix(now);
        if (piece.empty()) {
            return true;
        }
    }
}

XmlReader::Fed XmlReader::FeedAll(ByteSource& bytes) {
    constexpr int Piece = 64 * 1024;
    for (;;) {
        if (!MayGoOn()) {
            return Fed::Stopped;
        }
        // The buffer is asked for again on each round, as XML_ParseBuffer uses up the one before.
        void* buffer = XML_GetBuffer(parser_.get(), Piece);
        if (buffer == nullptr) {
            error_ = "no hay memoria suficiente para leerlo";
            return Fed::Stopped;
        }
        const std::ptrdiff_t count = bytes.Read(static_cast<char*>(buffer), Piece);
        if (count < 0) {
            return Fed::ReadFailed;
        }
        // The end of the source still goes to the parser, as a final call of 0 bytes: that is
        // where an unclosed element is found.
        const bool last = count == 0;
        if (XML_ParseBuffer(parser_.get(), static_cast<int>(count), last) == XML_STATUS_ERROR) {
            NoteParseError();
            return Fed::Stopped;
        }
        if (last) {
            return Fed::Read;
        }
    }
}

bool ReadXml(XmlHandler& handler, std::string_view xml, std::string* error) {
    XmlReader reader(handler);
    // False with an empty error means that the handler had enough, not that the XML is bad.
    const bool read = reader.Feed(xml, true);
    if (error != nullptr) {
        *error = reader.Error();
    }
    return read;
}

}  // namespace inside
