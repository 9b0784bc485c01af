#include "engine/RegexSyntax.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

namespace engine {

namespace {

using ByteSet = std::bitset<256>;

// One choice of anchors: every match holds one of these literals.
struct AnchorSet {
    std::vector<RegexAnchor> anchors;

    // Longer literals are rarer; more of them cost a search each.
    double Quality() const {
        std::int64_t shortest = std::numeric_limits<std::int64_t>::max();
        for (const RegexAnchor& anchor : anchors) {
            shortest = std::min(shortest, anchor.literal.Length());
        }
        return static_cast<double>(shortest) - std::log2(static_cast<double>(anchors.size()));
    }
};

// What one piece of a pattern (an item, a sequence, alternatives) may match.
struct Piece {
    ByteSet bytes;              // every byte its matches may hold
    std::int64_t minBytes = 0;  // the fewest bytes of a match
    bool needsAscii = false;    // every match holds an ASCII character
    std::optional<AnchorSet> anchors;
    // A single literal character: its bytes as a form's classes.
    std::optional<Form> literal;
};

ByteSet HighBytes() {
    ByteSet bytes;
    for (int b = 0x80; b < 0x100; ++b) {
        bytes.set(static_cast<std::size_t>(b));
    }
    return bytes;
}

ByteSet Range(int first, int last) {
    ByteSet bytes;
    for (int b = first; b <= last; ++b) {
        bytes.set(static_cast<std::size_t>(b));
    }
    return bytes;
}

ByteSet AsciiComplement(const ByteSet& ascii) {
    return (~ascii & Range(0, 0x7F)) | HighBytes();
}

bool IsAsciiLetter(int c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// ASCII letters whose other cases under Unicode folding are all ASCII: 'k'
// and 's' also fold with the Kelvin sign and the long s.
bool FoldsWithinAscii(int c) {
    return IsAsciiLetter(c) && (c | 0x20) != 'k' && (c | 0x20) != 's';
}

class Reader {
  public:
    Reader(std::string_view pattern, bool caseless) : text_(pattern), caseless_(caseless) {}

    // The whole pattern; nothing when it holds syntax this reader leaves to PCRE2.
    std::optional<Piece> Whole() {
        std::optional<Piece> piece = Alternatives();
        if (!piece || at_ != text_.size()) {
            return std::nullopt;
        }
        return piece;
    }

  private:
    bool AtEnd() const { return at_ >= text_.size(); }
    char Peek(std::size_t ahead = 0) const {
        return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
    }

    std::optional<Piece> Alternatives() {
        std::vector<Piece> branches;
        for (;;) {
            std::optional<Piece> branch = Sequence();
            if (!branch) {
                return std::nullopt;
            }
            branches.push_back(std::move(*branch));
            if (Peek() != '|' || AtEnd()) {
                break;
            }
            ++at_;
        }
        if (branches.size() == 1) {
            return std::move(branches.front());
        }
        Piece all;
        all.minBytes = std::numeric_limits<std::int64_t>::max();
        all.needsAscii = true;
        all.anchors = AnchorSet{};
        for (Piece& branch : branches) {
            all.bytes |= branch.bytes;
            all.minBytes = std::min(all.minBytes, branch.minBytes);
            all.needsAscii = all.needsAscii && branch.needsAscii;
            if (all.anchors && branch.anchors) {
                auto& list = all.anchors->anchors;
                list.insert(list.end(), branch.anchors->anchors.begin(),
                            branch.anchors->anchors.end());
            } else {
                all.anchors.reset();
            }
        }
        return all;
    }

    std::optional<Piece> Sequence() {
        Piece sequence;
        ByteSet before;              // bytes of the items so far
        std::int64_t beforeMin = 0;  // and their fewest
        Form run;                    // the literal run being read
        ByteSet runBefore;
        std::int64_t runBeforeMin = 0;
        const auto offer = [&sequence](AnchorSet set) {
            if (!sequence.anchors || set.Quality() > sequence.anchors->Quality()) {
                sequence.anchors = std::move(set);
            }
        };
        const auto closeRun = [&]() {
            if (run.Length() > 0) {
                offer(AnchorSet{{RegexAnchor{run, AnchorPrefix{runBefore, runBeforeMin}}}});
            }
            run = Form{};
        };
        while (!AtEnd() && Peek() != '|' && Peek() != ')') {
            std::optional<Piece> atom = Atom();
            if (!atom) {
                return std::nullopt;
            }
            std::int64_t least = 1;
            std::int64_t most = 1;
            if (!Quantifier(least, most)) {
                return std::nullopt;
            }
            if (atom->literal && least >= 1) {
                if (run.Length() == 0) {
                    runBefore = before;
                    runBeforeMin = beforeMin;
                }
                run.values += atom->literal->values;
                run.masks += atom->literal->masks;
                if (most != 1 || least != 1) {
                    closeRun();
                }
            } else {
                closeRun();
                if (atom->anchors && least >= 1) {
                    AnchorSet set = std::move(*atom->anchors);
                    for (RegexAnchor& anchor : set.anchors) {
                        anchor.prefix.bytes |= before;
                        anchor.prefix.minBytes += beforeMin;
                    }
                    offer(std::move(set));
                }
            }
            const std::int64_t itemMin = least == 0 ? 0 : atom->minBytes * least;
            before |= atom->bytes;
            beforeMin += itemMin;
            sequence.bytes |= atom->bytes;
            sequence.minBytes += itemMin;
            sequence.needsAscii = sequence.needsAscii || (least >= 1 && atom->needsAscii);
        }
        closeRun();
        return sequence;
    }

    // After an atom: ?, *, +, {n}, {n,}, {n,m}, each maybe lazy or possessive.
    bool Quantifier(std::int64_t& least, std::int64_t& most) {
        constexpr std::int64_t Many = std::numeric_limits<std::int64_t>::max();
        switch (Peek()) {
            case '?':
                least = 0;
                most = 1;
                break;
            case '*':
                least = 0;
                most = Many;
                break;
            case '+':
                least = 1;
                most = Many;
                break;
            case '{': {
                std::size_t i = at_ + 1;
                const auto number = [this, &i]() -> std::optional<std::int64_t> {
                    const std::size_t start = i;
                    std::int64_t value = 0;
                    while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9' &&
                           i - start < 6) {
                        value = value * 10 + (text_[i++] - '0');
                    }
                    return i > start ? std::optional(value) : std::nullopt;
                };
                const auto first = number();
                if (!first) {
                    return false;  // a '{' that is no quantifier: left to PCRE2
                }
                least = *first;
                most = *first;
                if (i < text_.size() && text_[i] == ',') {
                    ++i;
                    most = number().value_or(Many);
                }
                if (i >= text_.size() || text_[i] != '}') {
                    return false;
                }
                at_ = i;
                break;
            }
            default:
                return true;
        }
        ++at_;
        if (Peek() == '?' || Peek() == '+') {
            ++at_;
        }
        return true;
    }

    std::optional<Piece> Atom() {
        const char c = Peek();
        switch (c) {
            case '(':
                return Group();
            case '[':
                return Class();
            case '.': {
                ++at_;
                Piece any;
                any.bytes = ~ByteSet();
                any.bytes.reset('\n');
                any.bytes.reset('\r');
                any.minBytes = 1;
                return any;
            }
            case '^':
            case '$':
                ++at_;
                return Piece{};
            case '\\':
                return Escape();
            case '*':
            case '+':
            case '?':
            case '{':
            case ']':
            case '}':
                return std::nullopt;
            default:
                return Literal(NextCharacter());
        }
    }

    // The UTF-8 character at the reading position, as a code point.
    char32_t NextCharacter() {
        const auto lead = static_cast<unsigned char>(text_[at_++]);
        if (lead < 0x80) {
            return lead;
        }
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        char32_t c = lead & (0x3F >> extra);
        for (int k = 0; k < extra && !AtEnd(); ++k) {
            c = c << 6 | (static_cast<unsigned char>(text_[at_++]) & 0x3F);
        }
        return c;
    }

    Piece Literal(char32_t c) {
        Piece piece;
        piece.minBytes = 1;
        if (c < 0x80) {
            const auto byte = static_cast<unsigned char>(c);
            piece.bytes.set(byte);
            piece.needsAscii = true;
            if (caseless_ && IsAsciiLetter(byte)) {
                piece.bytes.set(byte ^ 0x20);
                if (!FoldsWithinAscii(byte)) {
                    piece.bytes |= HighBytes();
                    piece.needsAscii = false;
                    return piece;  // no literal: its other cases are not all ASCII
                }
                piece.literal = Form{Encoding::Utf8, std::string(1, static_cast<char>(byte | 0x20)),
                                     std::string(1, '\x20'), false};
                return piece;
            }
            piece.literal = Form{Encoding::Utf8, std::string(1, static_cast<char>(byte)),
                                 std::string(1, '\0'), false};
            return piece;
        }
        piece.bytes = HighBytes();
        if (caseless_) {
            // Its other cases may be ASCII letters: the Kelvin sign is a 'k'.
            piece.bytes |= Range('A', 'Z') | Range('a', 'z');
            return piece;
        }
        std::string utf8;
        if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | c >> 6);
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | c >> 18);
            utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        }
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
        piece.minBytes = static_cast<std::int64_t>(utf8.size());
        piece.literal = Form{Encoding::Utf8, utf8, std::string(utf8.size(), '\0'), false};
        return piece;
    }

    // The ASCII bytes of \d, \w, \s, \h, \v (upper case: their complements);
    // every one also matches characters beyond ASCII.
    static std::optional<ByteSet> ClassEscape(char letter, bool& negated) {
        ByteSet ascii;
        switch (letter | 0x20) {
            case 'd':
                ascii = Range('0', '9');
                break;
            case 'w':
                ascii = Range('0', '9') | Range('A', 'Z') | Range('a', 'z');
                ascii.set('_');
                break;
            case 's':
                ascii = Range('\t', '\r');
                ascii.set(' ');
                break;
            case 'h':
                ascii.set('\t');
                ascii.set(' ');
                break;
            case 'v':
                ascii = Range('\n', '\r');
                break;
            default:
                return std::nullopt;
        }
        negated = letter >= 'A' && letter <= 'Z';
        return ascii;
    }

    static std::optional<unsigned char> ControlEscape(char letter) {
        switch (letter) {
            case 't':
                return '\t';
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 'f':
                return '\f';
            case 'e':
                return 0x1B;
            case 'a':
                return 0x07;
            default:
                return std::nullopt;
        }
    }

    std::optional<Piece> Escape() {
        if (at_ + 1 >= text_.size()) {
            return std::nullopt;
        }
        const char letter = text_[at_ + 1];
        bool negated = false;
        if (const auto ascii = ClassEscape(letter, negated)) {
            at_ += 2;
            Piece piece;
            piece.bytes = negated ? AsciiComplement(*ascii) : (*ascii | HighBytes());
            piece.minBytes = 1;
            return piece;
        }
        if (letter == 'b' || letter == 'B' || letter == 'A' || letter == 'z' || letter == 'Z' ||
            letter == 'G') {
            at_ += 2;
            return Piece{};  // consumes nothing
        }
        if (const auto control = ControlEscape(letter)) {
            at_ += 2;
            return Literal(*control);
        }
        if (static_cast<unsigned char>(letter) < 0x80 &&
            std::isalnum(static_cast<unsigned char>(letter))) {
            return std::nullopt;  // \Q, \K, \x, \p, references... left to PCRE2
        }
        ++at_;
        return Literal(NextCharacter());  // an escaped sign stands for itself
    }

    std::optional<Piece> Group() {
        // PCRE2 nests groups 250 deep at most; a text it refused may be deeper.
        if (++depth_ > 250) {
            return std::nullopt;
        }
        const struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        ++at_;  // '('
        bool zeroWidth = false;
        if (Peek() == '?') {
            const char kind = Peek(1);
            if (kind == ':' || kind == '>' || kind == '|') {
                at_ += 2;
            } else if (kind == '=' || kind == '!') {
                at_ += 2;
                zeroWidth = true;
            } else if (kind == '<' && (Peek(2) == '=' || Peek(2) == '!')) {
                at_ += 3;
                zeroWidth = true;
            } else if (kind == '<' || kind == '\'' || (kind == 'P' && Peek(2) == '<')) {
                const char close = kind == '\'' ? '\'' : '>';
                const std::size_t end = text_.find(close, at_ + 2);
                if (end == std::string_view::npos) {
                    return std::nullopt;
                }
                at_ = end + 1;
            } else {
                return std::nullopt;  // options, recursion, conditions, comments
            }
        } else if (Peek() == '*') {
            return std::nullopt;  // verbs
        }
        std::optional<Piece> inner = Alternatives();
        if (!inner || Peek() != ')') {
            return std::nullopt;
        }
        ++at_;
        return zeroWidth ? Piece{} : inner;
    }

    // The ASCII members of a class as two bounds: those it surely holds, and
    // those it may hold. A class's own bytes take the upper bound; its
    // negation can only be bounded through the lower one, so a member the
    // reader cannot pin down (a named class, a caseless letter beyond ASCII)
    // widens the one and leaves the other.
    struct ClassMembers {
        ByteSet sure;
        ByteSet maybe;
        bool beyond = false;  // may hold characters beyond ASCII

        void Add(const ByteSet& exact) {
            sure |= exact;
            maybe |= exact;
        }
    };

    std::optional<Piece> Class() {
        ++at_;  // '['
        const bool negated = Peek() == '^';
        if (negated) {
            ++at_;
        }
        ClassMembers members;
        bool first = true;
        while (!AtEnd() && (Peek() != ']' || first)) {
            first = false;
            if (Peek() == '[' && (Peek(1) == ':' || Peek(1) == '.' || Peek(1) == '=')) {
                if (!NamedClass(members)) {
                    return std::nullopt;
                }
                continue;
            }
            std::optional<char32_t> low = ClassMember(members);
            if (!low) {
                if (Failed()) {
                    return std::nullopt;
                }
                continue;  // a class escape: already added
            }
            if (Peek() == '-' && Peek(1) != ']' && Peek(1) != '\0') {
                ++at_;
                const std::optional<char32_t> high = ClassMember(members);
                if (!high || *high < *low) {
                    return std::nullopt;
                }
                if (*low < 0x80) {
                    members.Add(Range(static_cast<int>(*low),
                                      static_cast<int>(std::min<char32_t>(*high, 0x7F))));
                }
                members.beyond = members.beyond || *high >= 0x80;
                continue;
            }
            if (*low < 0x80) {
                members.Add(ByteSet().set(*low));
            } else {
                members.beyond = true;
            }
        }
        if (Peek() != ']') {
            return std::nullopt;
        }
        ++at_;
        if (caseless_) {
            FoldClassCase(members);
        }
        Piece piece;
        piece.minBytes = 1;
        if (negated) {
            piece.bytes = AsciiComplement(members.sure);
        } else {
            piece.bytes = members.maybe | (members.beyond ? HighBytes() : ByteSet());
            piece.needsAscii = !members.beyond;
        }
        return piece;
    }

    // A "[:name:]" inside a class: false for any other bracket, whose end
    // PCRE2 finds by rules of its own. Every named class may hold any ASCII
    // byte and more; none is taken as surely held.
    bool NamedClass(ClassMembers& members) {
        const std::size_t end = text_.find(":]", at_ + 2);
        if (Peek(1) != ':' || end == std::string_view::npos ||
            !std::all_of(text_.begin() + std::ptrdiff_t(at_ + 2),
                         text_.begin() + std::ptrdiff_t(end),
                         [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); })) {
            return false;
        }
        members.maybe |= Range(0, 0x7F);
        members.beyond = true;
        at_ = end + 2;
        return true;
    }

    // Caseless: a letter held is held in both cases. Its other cases beyond
    // ASCII (the Kelvin sign for 'k') and a member beyond ASCII whose other
    // case may be an ASCII letter widen only what the class may hold.
    static void FoldClassCase(ClassMembers& members) {
        for (int c = 'A'; c <= 'Z'; ++c) {
            const auto upper = static_cast<std::size_t>(c);
            const auto lower = static_cast<std::size_t>(c | 0x20);
            if (members.sure.test(upper) || members.sure.test(lower)) {
                members.sure.set(upper).set(lower);
            }
            if (members.maybe.test(upper) || members.maybe.test(lower)) {
                members.beyond = members.beyond || !FoldsWithinAscii(c);
                members.maybe.set(upper).set(lower);
            }
        }
        if (members.beyond) {
            members.maybe |= Range('A', 'Z') | Range('a', 'z');  // the Kelvin sign is a 'k'
        }
    }

    // One member of a class: its character, or nothing for a class escape
    // (whose bytes it adds) and for syntax left to PCRE2 (Failed()).
    std::optional<char32_t> ClassMember(ClassMembers& members) {
        failed_ = false;
        if (Peek() != '\\') {
            return NextCharacter();
        }
        if (at_ + 1 >= text_.size()) {
            failed_ = true;
            return std::nullopt;
        }
        const char letter = text_[at_ + 1];
        bool negated = false;
        if (const auto set = ClassEscape(letter, negated)) {
            at_ += 2;
            // Its ASCII members are exact; it also holds characters beyond.
            members.Add(negated ? AsciiComplement(*set) & Range(0, 0x7F) : *set);
            members.beyond = true;
            return std::nullopt;
        }
        if (const auto control = ControlEscape(letter)) {
            at_ += 2;
            return *control;
        }
        if (letter == 'b') {
            at_ += 2;
            return 0x08;
        }
        if (static_cast<unsigned char>(letter) < 0x80 &&
            std::isalnum(static_cast<unsigned char>(letter))) {
            failed_ = true;
            return std::nullopt;
        }
        ++at_;
        return NextCharacter();
    }

    bool Failed() const { return failed_; }

    std::string_view text_;
    bool caseless_;
    std::size_t at_ = 0;
    bool failed_ = false;
    int depth_ = 0;
};

}  // namespace

RegexPlan PlanRegex(std::string_view pattern, bool caseless) {
    Reader reader(pattern, caseless);
    const std::optional<Piece> whole = reader.Whole();
    RegexPlan plan;
    if (!whole) {
        return plan;
    }
    plan.needsAscii = whole->needsAscii;
    if (whole->anchors) {
        plan.anchors = std::move(whole->anchors->anchors);
    }
    return plan;
}

}  // namespace engine
