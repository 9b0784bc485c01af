// The forms a text takes: which encodings can write it, their bytes, and
// which repeats are left out.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Forms.h"

using namespace std::string_literals;
using engine::Encoding;

namespace {

using Written = std::vector<std::pair<Encoding, std::string>>;

Written WrittenForms(std::string_view text, engine::PatternOptions options) {
    Written written;
    for (const engine::Form& form : engine::BuildForms(text, options)) {
        written.emplace_back(form.encoding, form.values);
    }
    return written;
}

}  // namespace

TEST(BuildForms, EachEncodingThatCanWriteTheTextOnce) {
    constexpr engine::PatternOptions All{false, true};
    struct Case {
        const char* name;
        std::string text;
        engine::PatternOptions options;
        Written forms;
    };
    const std::vector<Case> cases = {
        {"OptionsOffKeepTheBytes", "\xE9t", {}, {{Encoding::Utf8, "\xE9t"}}},
        {"Latin1Text",
         "a\xC3\xB1o",
         All,
         {{Encoding::Utf8, "a\xC3\xB1o"},
          {Encoding::Windows1252, "a\xF1o"},
          {Encoding::Utf16LE, "a\0\xF1\0o\0"s},
          {Encoding::Utf16BE, "\0a\0\xF1\0o"s}}},
        {"AsciiIsTheSameInWindows1252",
         "ab",
         All,
         {{Encoding::Utf8, "ab"}, {Encoding::Utf16LE, "a\0b\0"s}, {Encoding::Utf16BE, "\0a\0b"s}}},
        {"EuroIs0x80InWindows1252",
         "\xE2\x82\xAC",
         All,
         {{Encoding::Utf8, "\xE2\x82\xAC"},
          {Encoding::Windows1252, "\x80"},
          {Encoding::Utf16LE, "\xAC\x20"},
          {Encoding::Utf16BE, "\x20\xAC"}}},
        // U+0151: no Windows-1252 byte. U+0101: the same bytes in both
        // UTF-16 forms, kept once.
        {"NoWindows1252Byte",
         "\xC5\x91",
         All,
         {{Encoding::Utf8, "\xC5\x91"},
          {Encoding::Utf16LE, "\x51\x01"},
          {Encoding::Utf16BE, "\x01\x51"}}},
        {"SameBytesInBothUtf16Forms",
         "\xC4\x81",
         All,
         {{Encoding::Utf8, "\xC4\x81"}, {Encoding::Utf16LE, "\x01\x01"}}},
        {"SurrogatePairAboveFfff",
         "\xF0\x9F\x98\x80",
         All,
         {{Encoding::Utf8, "\xF0\x9F\x98\x80"},
          {Encoding::Utf16LE, "\x3D\xD8\x00\xDE"s},
          {Encoding::Utf16BE, "\xD8\x3D\xDE\x00"s}}},
        {"NotUtf8", "\xC3(", All, {}},
        {"OverlongUtf8", "\xC0\xAF", All, {}},
        {"Utf8Surrogate", "\xED\xA0\x80", All, {}},
        {"Empty", "", All, {}},
        {"EmptyWithoutOptions", "", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrittenForms(c.text, c.options), c.forms) << c.name;
    }
}

// With case ignored, each byte that writes a folding letter accepts its
// other case: both bytes of the class, and nothing else.
TEST(BuildForms, IgnoringCaseFoldsOnlyTheLettersOwnByte) {
    const engine::PatternOptions both{true, true};
    const auto forms = engine::BuildForms("A\xC3\x91\xC3\x97", both);  // "AÑ×"
    ASSERT_EQ(forms.size(), 4u);
    const std::vector<std::string> masks = {
        "\x20\x00\x20\x00\x00"s,      // UTF-8: 'A', the byte after 0xC3 of Ñ
        "\x20\x20\x00"s,              // Windows-1252
        "\x20\x00\x20\x00\x00\x00"s,  // UTF-16LE: low bytes first
        "\x00\x20\x00\x20\x00\x00"s,  // UTF-16BE
    };
    for (std::size_t i = 0; i < forms.size(); ++i) {
        EXPECT_EQ(forms[i].masks, masks[i]) << engine::EncodingName(forms[i].encoding);
    }
    EXPECT_STREQ(engine::EncodingName(Encoding::Utf8), "UTF-8");
    EXPECT_STREQ(engine::EncodingName(Encoding::Windows1252), "Windows-1252");
    EXPECT_STREQ(engine::EncodingName(Encoding::Utf16LE), "UTF-16LE");
    EXPECT_STREQ(engine::EncodingName(Encoding::Utf16BE), "UTF-16BE");
}
