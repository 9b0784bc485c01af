/*
 * Turns the parts of an EPUB into paths, ids and text as their XML elements arrive. EpubContainer
 * yields the package's path, EpubPackage fills the caller's manifest and spine, and XhtmlPart
 * writes text to the sink. The handlers keep references to what they fill, so those must outlive
 * them. Hrefs are stored as written; ResolvePath makes them paths inside the zip.
 */
#include "inside/EpubParts.h"

#include <array>
#include <charconv>
#include <vector>

namespace inside {
namespace {

// The cells td and th are not here: Start separates them by tabs, and tr ends their line.
constexpr std::array<std::string_view, 24> BlockElements{
    "p",  "div",   "h1",         "h2",         "h3",     "h4",      "h5",      "h6",
    "li", "dt",    "dd",         "blockquote", "pre",    "section", "article", "aside",
    "tr", "table", "figcaption", "header",     "footer", "nav",     "ul",      "ol",
};

bool IsBlock(std::string_view name) {
    for (std::string_view block : BlockElements) {
        if (name == block) {
            return true;
        }
    }
    return false;
}

bool IsHidden(std::string_view name) {
    return name == "head" || name == "script" || name == "style";
}

// A path from an href: "%20" and the like are the bytes they stand for.
std::string Unescaped(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        unsigned value = 0;
        const char* digits = path.data() + i + 1;
        // The length is checked before from_chars reads, and both digits must be used: "%41" gives
        // A, while "%4z" and a "%4" at the end stay as they are.
        if (path[i] == '%' && i + 2 < path.size() &&
            std::from_chars(digits, digits + 2, value, 16).ptr == digits + 2) {
            out += static_cast<char>(value);
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

}  // namespace

void EpubContainer::Start(std::string_view name, const char** attributes) {
    const char* path = Attribute(attributes, "full-path");
    // The first rootfile with a path wins; later ones find packagePath_ filled.
    if (name == "rootfile" && path != nullptr && packagePath_.empty()) {
        packagePath_ = path;
    }
}

void EpubPackage::Start(std::string_view name, const char** attributes) {
    if (name == "item") {
        const char* id = Attribute(attributes, "id");
        const char* href = Attribute(attributes, "href");
        if (id != nullptr && href != nullptr) {
            manifest_[id] = href;
        }
    } else if (name == "itemref") {
        const char* id = Attribute(attributes, "idref");
        if (id != nullptr) {
            spine_.emplace_back(id);
        }
    }
}

void XhtmlPart::Start(std::string_view name, const char** /*attributes*/) {
    // Counts depth: a title inside head takes hidden_ to 2, and the two End calls bring it back to
    // 0, where text shows again.
    if (hidden_ > 0 || IsHidden(name)) {
        ++hidden_;
        return;
    }
    if (name == "br") {
        sink_.Append("\n");
    } else if (name == "td" || name == "th") {
        sink_.Separate('\t');
    } else if (IsBlock(name)) {
        sink_.EndLine();
        sink_.Mark(PlaceKind::Paragraph, ++paragraph_);
    }
}

void XhtmlPart::End(std::string_view name) {
    if (hidden_ > 0) {
        --hidden_;
        return;
    }
    if (IsBlock(name)) {
        sink_.EndLine();
    }
}

// As a browser shows it: each run of white space one space, none at the
// start of a line or after another space.
void XhtmlPart::Text(std::string_view text) {
    if (hidden_ > 0) {
        return;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t space = text.find_first_of(" \t\r\n", start);
        sink_.Append(text.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos) {
            return;
        }
        // Judged by the sink's last character, not by this piece, so a run of white space split
        // between two calls still gives one space.
        const std::string& shown = sink_.Text();
        if (!shown.empty() && shown.back() != '\n' && shown.back() != ' ' && shown.back() != '\t') {
            sink_.Append(" ");
        }
        start = text.find_first_not_of(" \t\r\n", space);
        if (start == std::string_view::npos) {
            return;
        }
    }
}

std::string ResolvePath(const std::string& base, const std::string& relative) {
    // The fragment is cut before unescaping, so that a "%23" in a file name stays part of it.
    std::string target = Unescaped(relative.substr(0, relative.find('#')));
    std::string joined;
    if (!target.empty() && target[0] == '/') {
        joined = target.substr(1);
    } else {
        const std::size_t slash = base.rfind('/');
        joined = (slash == std::string::npos ? std::string() : base.substr(0, slash + 1)) + target;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        const std::string part = joined.substr(start, end - start);
        // With base "OEBPS/a.opf", "../img/b%20c.xhtml#x" leaves "img/b c.xhtml". A ".." with no
        // folder left is ignored, so the path never climbs above the zip's root.
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string path;
    for (const std::string& part : parts) {
        path += (path.empty() ? "" : "/") + part;
    }
    return path;
}

}  // namespace inside
