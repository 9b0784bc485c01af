/*
 * Matches names against a ';'-separated list of wildcard masks, ignoring letter case. The
 * constructor trims and folds each mask once and keeps it as code points and, when the whole list
 * is printable ASCII, as bytes too; it also notes whether one mask accepts everything. Matches and
 * MatchesNative then answer at once, compare bytes in a stack buffer, or fall back to code points,
 * in that order. Both forms run through the same templates, so the wildcard rules do not depend on
 * the path taken.
 */
#include "ui/filesel/FileMask.h"

#include <QChar>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <span>

#include "ui/common/DisplayText.h"
#include "ui/filesel/NativeName.h"

namespace {

using Text = QList<uint>;

// Names longer than this take the general way.
constexpr std::size_t kAsciiNameMax = 255;

// Works on code points, so '?' stands for one character even where UTF-16 needs two units. Folding
// goes one to one and keeps the length: 'ß' does not become "ss".
Text Folded(QStringView text) {
    Text folded = text.toUcs4();
    for (uint& c : folded) {
        c = QChar::toCaseFolded(c);
    }
    return folded;
}

std::span<const uint> Span(const Text& text) {
    return {text.constData(), std::size_t(text.size())};
}

bool IsPrintableAscii(uint c) {
    return c >= 0x20 && c < 0x7F;
}

char FoldedAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Wildcard match by backtracking to the last '*': linear in practice, never exponential.
template <typename C>
bool MatchesOne(std::span<const C> name, std::span<const C> mask) {
    // n and m move together until a mismatch; then the last '*' takes one more character and the
    // mask resumes right after it. For "abbd" and "*bd", the star takes nothing, then "a"; "bd"
    // fails at the second 'b', the star takes "ab", and "bd" fits the rest.
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = 0;
    std::size_t starName = 0;
    bool star = false;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == C('?') || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == C('*')) {
            star = true;
            starMask = m++;
            starName = n;
        } else if (star) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == C('*')) {
        ++m;
    }
    return m == mask.size();
}

template <typename C>
bool EndsInAnyExtension(std::span<const C> mask) {
    const std::size_t size = mask.size();
    return size >= 2 && mask[size - 2] == C('.') && mask[size - 1] == C('*');
}

template <typename C>
bool IsOnlyStars(std::span<const C> mask) {
    return std::all_of(mask.begin(), mask.end(), [](C c) { return c == C('*'); });
}

// A mask ending in ".*" also matches a name without a dot by the part before it.
template <typename C, typename Masks>
bool MatchesAnyMask(std::span<const C> name, const Masks& masks) {
    for (const auto& kept : masks) {
        const std::span<const C> mask(kept.data(), std::size_t(kept.size()));
        if (MatchesOne(name, mask)) {
            return true;
        }
        // With "read*.*", the name "readme" fails the whole mask but matches "read*".
        if (EndsInAnyExtension(mask) && std::find(name.begin(), name.end(), C('.')) == name.end() &&
            MatchesOne(name, mask.first(mask.size() - 2))) {
            return true;
        }
    }
    return false;
}

}  // namespace

FileMask::FileMask(const QString& masks) {
    bool ascii = true;
    for (QStringView mask : QStringView(masks).split(u';')) {
        Text folded = Folded(mask.trimmed());
        if (folded.isEmpty()) {
            continue;
        }
        // "*" and "*.*" let every name through: no need to look at the names.
        const std::span<const uint> span = Span(folded);
        // The size test keeps ".*" out: what precedes its ending is empty, and an empty span
        // counts as only stars, so every name would pass.
        const bool all = IsOnlyStars(span) || (span.size() > 2 && EndsInAnyExtension(span) &&
                                               IsOnlyStars(span.first(span.size() - 2)));
        matchesAll_ = matchesAll_ || all;
        ascii = ascii && std::all_of(folded.begin(), folded.end(), IsPrintableAscii);
        asciiMasks_.emplace_back(folded.begin(), folded.end());
        masks_.push_back(std::move(folded));
    }
    asciiOnly_ = ascii;
    // Masks beyond ASCII were narrowed to char above and are useless as bytes, so one of them
    // turns the byte path off for the whole list.
    if (!ascii) {
        asciiMasks_.clear();
    }
}

// Printable ASCII names meet printable ASCII masks byte for byte, folded on the way: the
// general way, through code points, costs ten times as much, and lists and walks ask
// about every name.
bool FileMask::Matches(const QString& shownName) const {
    if (matchesAll_) {
        return true;
    }
    // The length test also bounds the stack buffer; the span carries the length, so no terminator
    // is needed.
    if (asciiOnly_ && std::size_t(shownName.size()) <= kAsciiNameMax &&
        std::all_of(shownName.begin(), shownName.end(),
                    [](QChar c) { return IsPrintableAscii(c.unicode()); })) {
        char folded[kAsciiNameMax];
        std::transform(shownName.begin(), shownName.end(), folded,
                       [](QChar c) { return FoldedAscii(char(c.unicode())); });
        return MatchesAnyMask(std::span<const char>(folded, std::size_t(shownName.size())),
                              asciiMasks_);
    }
    return MatchesAnyMask(Span(Folded(shownName)), masks_);
}

bool FileMask::MatchesNative(std::string_view nativeName) const {
    if (matchesAll_) {
        return true;
    }
    if (asciiOnly_ && nativeName.size() <= kAsciiNameMax &&
        std::all_of(nativeName.begin(), nativeName.end(),
                    [](char c) { return IsPrintableAscii(static_cast<unsigned char>(c)); })) {
        char folded[kAsciiNameMax];
        std::transform(nativeName.begin(), nativeName.end(), folded, FoldedAscii);
        return MatchesAnyMask(std::span<const char>(folded, nativeName.size()), asciiMasks_);
    }
    return Matches(
        ShownName(QByteArray::fromRawData(nativeName.data(), qsizetype(nativeName.size()))));
}

QString NormalizedMasks(const QString& typed) {
    QStringList kept;
    for (QStringView mask : QStringView(typed).split(u';')) {
        const QString trimmed = mask.trimmed().toString();
        // "*.txt; ;*.TXT;*.c" becomes "*.txt;*.c": the first spelling and the order stay.
        if (!trimmed.isEmpty() && !kept.contains(trimmed, Qt::CaseInsensitive)) {
            kept.append(trimmed);
        }
    }
    return kept.join(u';');
}

// Parses the masks on each call; for many names, a kept FileMask or MaskFilter parses them once.
bool MatchesMask(const QByteArray& name, const QString& masks) {
    return FileMask(masks).Matches(PathDisplayText(name));
}

walk::FileFilter MaskFilter(const QString& masks) {
    return [mask = FileMask(masks)](const std::string& name) { return mask.MatchesNative(name); };
}
