// The pattern front ends: which texts each kind refuses and the status line
// that says why; byte sequences with wildcards; whole words in literal text;
// and the word characters, which must be PCRE2's \w.

#include <gtest/gtest.h>

// Must come before pcre2.h, which needs it to map the generic names, such as pcre2_compile, to the
// functions for 8-bit code units.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/HexBytes.h"
#include "engine/PatternError.h"
#include "engine/PreparedPattern.h"
#include "engine/RegexErrors.h"
#include "engine/WordChars.h"

using namespace std::string_literals;
using engine::Encoding;
using engine::PatternKind;
using engine::PatternOptions;
using enginetest::Filled;
using enginetest::TempDir;

namespace {

constexpr std::int64_t B = engine::BlockSize;
// Members not named keep their defaults, so these differ from a plain literal search in the kind
// alone.
constexpr PatternOptions Regex{.kind = PatternKind::Regex};
constexpr PatternOptions Bytes{.kind = PatternKind::Bytes};

std::string Le(std::string_view latin1) {
    return enginetest::Latin1AsUtf16(latin1);
}

}  // namespace

// Checks two paths for each text: CheckPattern gives the message, and PreparedPattern must be
// valid exactly when that message is empty.
TEST(PatternCheck, RefusesWithWhereAndWhy) {
    struct Refusal {
        PatternOptions options;
        std::string text;
        std::string message;  // empty: the text is valid
    };
    const std::vector<Refusal> cases = {
        {{}, "(unclosed [", ""},
        {Regex, "", ""},
        {Regex, "a(b|c", "Expresión regular no válida: al final, falta el ')' que cierra un grupo"},
        {Regex, "ab)c",
         "Expresión regular no válida: en la posición 3, un ')' no cierra ningún grupo"},
        {Regex, "año[a-z",
         "Expresión regular no válida: al final, falta el ']' que cierra una clase"},
        {Regex, "a|*b",
         "Expresión regular no válida: en la posición 3, el cuantificador no sigue a nada que se "
         "pueda repetir"},
        {Regex, "x{3,2}",
         "Expresión regular no válida: en la posición 6, los números de {} están en "
         "orden inverso"},
        {Regex, "ñ\\i",
         "Expresión regular no válida: en la posición 3, secuencia de escape desconocida"},
        {Regex, "abc\\", "Expresión regular no válida: al final, '\\' sin nada detrás"},
        {Regex, "[z-a]",
         "Expresión regular no válida: en la posición 4, rango de la clase en orden inverso"},
        {Regex, "(?<=a+)b",
         "Expresión regular no válida: en la posición 1, la aserción hacia atrás no "
         "tiene longitud fija"},
        {Regex, "(a)\\2",
         "Expresión regular no válida: en la posición 5, referencia a un grupo que no "
         "existe"},
        // Every other refusal of PCRE2 is worded in Spanish too.
        {Regex, "(?<n>a)(?<n>b)",
         "Expresión regular no válida: en la posición 13, dos grupos tienen el mismo nombre"},
        {Regex, "a\\Cb",
         "Expresión regular no válida: en la posición 4, no se admite \\C: podría partir un "
         "carácter"},
        // What a search block by block cannot honour is refused, and says why.
        {Regex, "x\\Ga",
         "Expresión regular no válida: en la posición 2, no se admite \\G: la búsqueda no "
         "empieza en un único punto"},
        {Regex, "\\Q\\G\\E|\\\\G", ""},
        {Regex, "(?<=\\x{1F600}{20000})x",
         "Expresión regular no válida: la aserción hacia atrás es demasiado larga (4092 "
         "caracteres como máximo)"},
        {Regex, "(?<=a{4092})x", ""},
        {Regex, "(?:(?:(?:a{65535}){65535}){65535})",
         "Expresión regular no válida: al final, la expresión es demasiado grande"},
        {Bytes, "50 4B 03 04", ""},
        {Bytes, "504b0304 ?? ff", ""},
        {Bytes, "504", "Bytes no válidos: en la posición 3, número impar de dígitos"},
        {Bytes, "5 04B", "Bytes no válidos: en la posición 1, número impar de dígitos"},
        {Bytes, "50 4G", "Bytes no válidos: en la posición 5, 'G' no es un dígito hexadecimal"},
        {Bytes, "zz", "Bytes no válidos: en la posición 1, 'z' no es un dígito hexadecimal"},
        {Bytes, "AA ñ", "Bytes no válidos: en la posición 4, 'ñ' no es un dígito hexadecimal"},
        {Bytes, "0?",
         "Bytes no válidos: en la posición 2, '?' va en parejas: '?\?' es cualquier byte"},
        {Bytes, "??? ",
         "Bytes no válidos: en la posición 3, '?' va en parejas: '?\?' es cualquier byte"},
        {Bytes, "", "Bytes no válidos: no hay ningún byte"},
        {Bytes, " \t ", "Bytes no válidos: no hay ningún byte"},
    };
    for (const Refusal& c : cases) {
        // Holds no value when the text is valid, which value_or turns into the empty message of
        // the table.
        const auto message = engine::CheckPattern(c.text, c.options);
        EXPECT_EQ(message.value_or(""), c.message) << c.text;
        // A refused text finds nothing; a valid one is accepted by the engine.
        EXPECT_EQ(engine::PreparedPattern(c.text, c.options).Valid(), c.message.empty()) << c.text;
    }
}

// No refusal reaches the status line in PCRE2's English.
TEST(PatternCheck, EveryCompileErrorOfPcre2HasASpanishReason) {
    // Walks every number between the two named codes, both included. A newer compile error would
    // need the upper end moved to be covered.
    for (int code = PCRE2_ERROR_END_BACKSLASH; code <= PCRE2_ERROR_BACKSLASH_K_IN_LOOKAROUND;
         ++code) {
        std::array<PCRE2_UCHAR, 256> english{};
        // A negative result means an unknown code or a buffer too small; either would leave no
        // reliable English text to compare with, so the test stops.
        ASSERT_GT(pcre2_get_error_message(code, english.data(), english.size()), 0) << code;
        const std::string reason = engine::RegexErrorReason(code);
        EXPECT_NE(reason, reinterpret_cast<const char*>(english.data())) << code;
        // A reason that merely names the code's number is not English, but it explains nothing, so
        // it fails as well.
        EXPECT_NE(reason, "error " + std::to_string(code) + " de PCRE2") << english.data();
    }
}

TEST(HexBytes, ParseIntoBytesAndWildcards) {
    // Covers both digit cases, a tab as separator and a wildcard written right after a digit pair
    // with no space.
    const auto parsed = engine::ParseHexBytes("50 4b??\t0A ?? ff");
    ASSERT_FALSE(parsed.error);
    // A wildcard is stored as value FF with mask FF, a fixed byte as itself with mask 00. A file
    // byte OR-ed with its mask then equals the value exactly when it matches. The third and last
    // values are both FF, and only the mask tells the wildcard from the literal ff.
    EXPECT_EQ(parsed.form.values, "\x50\x4B\xFF\x0A\xFF\xFF"s);
    // The s suffix is needed: as a plain C string this would end at its first zero byte and be
    // empty.
    EXPECT_EQ(parsed.form.masks, "\0\0\xFF\0\xFF\0"s);
}

// Byte sequences are matched leftmost and never overlapping, wildcards and
// all, across block boundaries; the options of text do not apply to them.
TEST(HexBytes, FindsTheBytesAnywhere) {
    struct Case {
        const char* name;
        std::string content;
        std::string text;
        std::vector<std::int64_t> positions;
    };
    const std::vector<Case> cases = {
        {"zip header across a boundary",
         Filled(2 * B, '\0', {{B - 2, "PK\x03\x04"}}),
         "50 4B 03 04",
         {B - 1}},
        {"wildcards", "\x89PNG\r\n\x1A\n \x89QNG", "89 ?? 4E 47", {1, 10}},
        {"only wildcards, never overlapping", "abcde", "?? ??", {1, 3}},
        {"letters keep their case", "PK pk Pk", "50 4B", {1}},
        {"a wildcard run across a boundary",
         Filled(2 * B, 'a', {{B - 1, "XyyZ"}}),
         "58 ?? ?? 5A",
         {B}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir.Write("f", c.content);
        // The second set turns on every text option and must change nothing. If ignoreCase
        // applied, "50 4B" would also find "pk" and "Pk"; if wholeWords did, "XyyZ" would be lost
        // among the letters around it.
        for (const PatternOptions options : {Bytes, PatternOptions{.ignoreCase = true,
                                                    .allEncodings = true,
                                                    .kind = PatternKind::Bytes,
                                                    .wholeWords = true}}) {
            EXPECT_EQ(enginetest::ScanFile(path, c.text, options).positions, c.positions) << c.name;
        }
    }
}

// Literal text with "Palabras completas": the characters just before and just
// after a match, read in the match's own encoding, are no letters, digits or
// '_'; the file's start and end count as boundaries.
TEST(WholeWords, LiteralMatchesStandAloneInTheirEncoding) {
    struct Case {
        const char* name;
        std::string content;
        std::string text;
        PatternOptions options;
        std::vector<std::int64_t> positions;
    };
    // The kind is left at its default, literal text.
    constexpr PatternOptions Words{.wholeWords = true};
    constexpr PatternOptions AllWords{.allEncodings = true, .wholeWords = true};
    // Positions count bytes: "éaño añoé " takes 14, so the last word is at 15. Among the UTF-16
    // cases, D801 DC00 is a letter, U+10400, and rules out the first word, while D83D DE00 is an
    // emoji, U+1F600, and lets the second stand. A check that read just half of a pair could not
    // tell them apart. "\xE9" is a literal of its own because a following 'a' would be read as
    // another hex digit. In the block cases the deciding neighbour is the last byte of the first
    // block, then the first byte of the second.
    const std::vector<Case> cases = {
        {"start and end of the file", "año", "año", Words, {1}},
        {"punctuation and spaces", "(año) año, años caño año_ año2", "año", Words, {2, 8}},
        {"accented letters beside", "éaño añoé año", "año", Words, {15}},
        {"digits are word characters", "7año ½año año", "año", Words, {14}},
        {"ignoring case", "AÑO Año añoS", "año", {.ignoreCase = true, .wholeWords = true}, {1, 6}},
        {"text that ends in punctuation", "a-b a-bc xa-b", "a-b", Words, {1}},
        {"Windows-1252 letter before",
         "\xE9"
         "a\xF1o a\xF1o",
         "año",
         AllWords,
         {6}},
        {"UTF-16 letter after", Le("a\xF1o\xE9 a\xF1o"), "año", AllWords, {11}},
        {"UTF-16 surrogate pair after is a letter",
         Le("a\xF1o") + "\x01\xD8\x00\xDC"s + Le(" a\xF1o") + "\x3D\xD8\x00\xDE"s,
         "año",
         AllWords,
         {13}},
        {"the byte before lies in the previous block",
         Filled(2 * B, '.', {{B - 1, "xaño"}, {B + 20, "año"}}),
         "año",
         Words,
         {B + 21}},
        {"the byte after lies in the next block",
         Filled(2 * B, '.', {{B - 4, "añoz"}, {B + 20, "año"}}),
         "año",
         Words,
         {B + 21}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir.Write("f", c.content);
        EXPECT_EQ(enginetest::ScanFile(path, c.text, c.options).positions, c.positions) << c.name;
        // Without the option every occurrence counts.
        PatternOptions loose = c.options;
        loose.wholeWords = false;
        // At least as many, not more: in the first case the word is the whole file, so both
        // searches find one match.
        EXPECT_GE(enginetest::ScanFile(path, c.text, loose).positions.size(), c.positions.size());
    }
}

// The word characters of whole words are those of PCRE2's \w with Unicode
// properties, for every code point.
TEST(WordChars, AreThoseOfPcre2) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The length 2 covers the backslash and the 'w'. PCRE2_UCP makes \w follow Unicode properties
    // instead of ASCII letters and digits, and PCRE2_UTF makes it read whole characters rather
    // than single bytes.
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>("\\w"), 2,
                      PCRE2_UTF | PCRE2_UCP | PCRE2_ANCHORED, &error, &offset, nullptr);
    ASSERT_NE(code, nullptr);
    // The result can be ignored: where JIT is unavailable, pcre2_match interprets the pattern,
    // with the same answers but more slowly over more than a million characters.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    // One pair of offsets is enough, for the pattern has no groups.
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    int disagreements = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are not characters and have no valid UTF-8 form. They must not reach
        // pcre2_match, whose behaviour is undefined for invalid UTF-8 when its check is switched
        // off.
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const std::string bytes = enginetest::Utf8Of(c);
        const auto* utf8 = reinterpret_cast<const unsigned char*>(bytes.data());
        const int length = static_cast<int>(bytes.size());
        // The subject is one well-formed character, so checking its UTF-8 again would just cost
        // time. A negative result, which includes no match, counts as "not a word character".
        const bool pcre2 = pcre2_match(code, utf8, static_cast<PCRE2_SIZE>(length), 0,
                                       PCRE2_NO_UTF_CHECK, data, nullptr) >= 0;
        // The increment runs only when the two disagree, because && stops at the first false
        // operand. Beyond ten disagreements they are still counted but no longer printed, so a
        // wrong table does not flood the output.
        if (pcre2 != engine::IsWordChar(c) && ++disagreements <= 10) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
        }
        // The same characters read back by the whole-word checks.
        if (pcre2 != engine::WordCharAfter(utf8, length, Encoding::Utf8) ||
            pcre2 != engine::WordCharBefore(utf8, length, Encoding::Utf8)) {
            // The buffer holds a single character, which is therefore both the first one after its
            // start and the last one before its end. These disagreements are counted without
            // naming the character, and one character can count twice, so the total is not a
            // number of characters.
            ++disagreements;
        }
    }
    // Fails the test for disagreements that were not printed above. EXPECT lets the function
    // continue to the two calls that free PCRE2's objects.
    EXPECT_EQ(disagreements, 0);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
}
