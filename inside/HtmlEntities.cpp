// The named characters of HTML that books use without declaring them: the
// Latin-1 letters and signs and the common typographic ones.
#include <algorithm>
#include <array>

#include "inside/XmlReader.h"

namespace inside {
namespace {

// Both views point at string literals, so the one HtmlEntity returns stays valid for the whole
// run. The table's size must equal its number of entries: a spare one would have an empty name at
// the end and break the order.
struct Entity {
    std::string_view name;
    std::string_view utf8;
};

// Sorted by name, for a binary search.
constexpr std::array<Entity, 83> Entities{{
    {"AElig", "Æ"},    {"Aacute", "Á"}, {"Acirc", "Â"},     {"Agrave", "À"}, {"Aring", "Å"},
    {"Atilde", "Ã"},   {"Auml", "Ä"},   {"Ccedil", "Ç"},    {"Eacute", "É"}, {"Ecirc", "Ê"},
    {"Egrave", "È"},   {"Euml", "Ë"},   {"Iacute", "Í"},    {"Icirc", "Î"},  {"Igrave", "Ì"},
    {"Iuml", "Ï"},     {"Ntilde", "Ñ"}, {"Oacute", "Ó"},    {"Ocirc", "Ô"},  {"Ograve", "Ò"},
    {"Oslash", "Ø"},   {"Otilde", "Õ"}, {"Ouml", "Ö"},      {"Uacute", "Ú"}, {"Ucirc", "Û"},
    {"Ugrave", "Ù"},   {"Uuml", "Ü"},   {"Yacute", "Ý"},    {"aacute", "á"}, {"acirc", "â"},
    {"aelig", "æ"},    {"agrave", "à"}, {"aring", "å"},     {"atilde", "ã"}, {"auml", "ä"},
    {"bull", "•"},     {"ccedil", "ç"}, {"cent", "¢"},      {"copy", "©"},   {"deg", "°"},
    {"eacute", "é"},   {"ecirc", "ê"},  {"egrave", "è"},    {"euml", "ë"},   {"euro", "€"},
    {"hellip", "…"},   {"iacute", "í"}, {"icirc", "î"},     {"iexcl", "¡"},  {"igrave", "ì"},
    {"iquest", "¿"},   {"iuml", "ï"},   {"laquo", "«"},     {"ldquo", "“"},  {"lsquo", "‘"},
    {"mdash", "—"},    {"middot", "·"}, {"nbsp", "\u00A0"}, {"ndash", "–"},  {"ntilde", "ñ"},
    {"oacute", "ó"},   {"ocirc", "ô"},  {"ograve", "ò"},    {"ordf", "ª"},   {"ordm", "º"},
    {"oslash", "ø"},   {"otilde", "õ"}, {"ouml", "ö"},      {"para", "¶"},   {"pound", "£"},
    {"raquo", "»"},    {"rdquo", "”"},  {"reg", "®"},       {"rsquo", "’"},  {"sect", "§"},
    {"shy", "\u00AD"}, {"szlig", "ß"},  {"trade", "™"},     {"uacute", "ú"}, {"ucirc", "û"},
    {"ugrave", "ù"},   {"uuml", "ü"},   {"yacute", "ý"},
}};

}  // namespace

// The name comes without "&" and ";", and case counts: "Aacute" and "aacute" are two entries, and
// in byte order the capitals come first. A name not in the table gives an empty view.
std::string_view HtmlEntity(std::string_view name) {
    const auto found =
        std::lower_bound(Entities.begin(), Entities.end(), name,
                         [](const Entity& e, std::string_view n) { return e.name < n; });
    // lower_bound gives the first name not less than the one sought, so both checks are needed:
    // "eth" lands on "euml", which differs, and "zeta" lands past the end, where nothing may be
    // read.
    return found != Entities.end() && found->name == name ? found->utf8 : std::string_view();
}

}  // namespace inside
