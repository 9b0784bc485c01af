#pragma once
// A streaming XML reader over expat, owned: the parser is freed in the
// destructor. Elements and attributes reach the handler by their local names
// (the prefix before ':' dropped: documents name the same namespaces with
// different prefixes, and no format read here uses two elements of one local
// name whose meaning differs by namespace).
//
// Hostile XML is refused, not expanded: a document that declares any entity
// stops with an error (no format read here declares one), so neither nested
// expansion ("billion laughs") nor external entities can happen; expat reads
// no external DTD. XHTML's named characters ("&nbsp;", "&aacute;"), which
// books use without declaring them, are read as the characters they name
// (see HtmlEntity); other undeclared entities are dropped.

#include <expat.h>

#include <memory>
#include <string>
#include <string_view>

#include "inside/ByteSource.h"
#include "inside/TextSink.h"

namespace inside {

class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    // `attributes` alternate names and values, ending with a null.
    virtual void Start(std::string_view name, const char** attributes) = 0;
    virtual void End(std::string_view name) = 0;
    virtual void Text(std::string_view text) = 0;
    // Whether the handler wants no more (its text is full): parsing stops.
    // Asked after every element and every piece of text, so not virtual: a
    // virtual call there cost 2% of a spreadsheet's extraction.
    bool Done() const { return bound_ != nullptr && bound_->Full(); }

  protected:
    XmlHandler() = default;
    // A handler that writes its text into `sink` is done once it is full.
    explicit XmlHandler(const TextSink& sink) : bound_(&sink) {}

  private:
    const TextSink* bound_ = nullptr;
};

// The value of the attribute of this local name, or nothing.
const char* Attribute(const char** attributes, std::string_view name);

class XmlReader {
  public:
    explicit XmlReader(XmlHandler& handler);
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;
    ~XmlReader();

    // Feeds the next piece; `last` with the final one. False once the XML is
    // refused, broken or the handler is done; Error() then says why (empty
    // when the handler was done).
    bool Feed(std::string_view piece, bool last);
    // Feeds all that `bytes` holds, read straight into the parser's own
    // buffer: Feed copies each piece into it, a tenth of the time of a
    // spreadsheet's extraction. Read: to the end; Stopped: as Feed's false;
    // ReadFailed: bytes.Failure() says why.
    enum class Fed { Read, Stopped, ReadFailed };
    Fed FeedAll(ByteSource& bytes);
    const std::string& Error() const { return error_; }

  private:
    static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes);
    static void OnEnd(void* self, const XML_Char* name);
    static void OnText(void* self, const XML_Char* text, int length);
    static void OnSkippedEntity(void* self, const XML_Char* name, int parameter);
    static void OnEntityDeclaration(void* self, const XML_Char*, int, const XML_Char*, int,
                                    const XML_Char*, const XML_Char*, const XML_Char*,
                                    const XML_Char*);
    void StopIfDone();
    bool MayGoOn();
    void NoteParseError();

    struct Free {
        void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
    };

    XmlHandler& handler_;
    std::unique_ptr<XML_ParserStruct, Free> parser_;
    bool refused_ = false;
    bool stopped_ = false;
    std::string error_;
};

// The UTF-8 of an HTML named character ("nbsp" -> U+00A0), or nothing.
std::string_view HtmlEntity(std::string_view name);

// Feeds a whole text, for parts already in memory.
bool ReadXml(XmlHandler& handler, std::string_view xml, std::string* error = nullptr);

}  // namespace inside
