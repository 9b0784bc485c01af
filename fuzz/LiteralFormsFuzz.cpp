// The engine's search for a literal text, with and without its options,
// against a plain model: at each byte from the file's start, the longest
// form of the text that matches there (the first in the order UTF-8,
// Windows-1252, UTF-16LE, UTF-16BE among equals; UTF-16 only at even
// offsets), then on after it. The model builds the forms character by
// character, each with its other case where case is ignored. Reads come in
// pieces of a fuzzed size, so matches straddle the blocks; every quote holds
// the file's own bytes around its match.
//
// Input: options (bit 0 ignore case, bit 1 all encodings), the most bytes a
// read returns (0: as the system gives them), the text's length, the text,
// then the file's bytes, where 0xFE and a byte k stand for the text in one
// of its forms, k choosing the form, each character's case, and whether the
// last character is left out; random bytes alone would hardly ever match.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Encoding.h"
#include "engine/Engine.h"
#include "engine/PreparedPattern.h"
#include "engine/Scanner.h"

namespace {

using engine::Encoding;

struct Found {
    std::int64_t position;
    std::int64_t length;
    Encoding encoding;
    bool operator==(const Found&) const = default;
};

constexpr int kRadius = 10;

// ----- The model -----

// Strict UTF-8, or nothing.
std::optional<std::u32string> Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80         ? 1
                           : (b >> 5) == 6  ? 2
                           : (b >> 4) == 14 ? 3
                           : (b >> 3) == 30 ? 4
                                            : 0;
        if (length == 0 || i + length > text.size()) {
            return std::nullopt;
        }
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            c = c << 6 | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            return std::nullopt;
        }
        out += c;
        i += length;
    }
    return out;
}

// The letters that ignoring case pairs: A-Z with a-z, and the Latin-1 letters
// À-Þ with à-þ, but for × and ÷.
std::optional<char32_t> OtherCase(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        return c ^ 0x20;
    }
    if (c >= 0xC0 && c <= 0xFE && c != 0xD7 && c != 0xF7 && c != 0xDF) {
        return c ^ 0x20;
    }
    return std::nullopt;
}

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::optional<std::string> Windows1252(char32_t c) {
    for (int b = 0; b < 256; ++b) {
        if (engine::Windows1252Char(static_cast<unsigned char>(b)) == c) {
            return std::string(1, static_cast<char>(b));
        }
    }
    return std::nullopt;
}

std::string Utf16(char32_t c, bool bigEndian) {
    const auto unit = [bigEndian](char32_t u) {
        const char low = static_cast<char>(u & 0xFF);
        const char high = static_cast<char>(u >> 8);
        return bigEndian ? std::string{high, low} : std::string{low, high};
    };
    if (c < 0x10000) {
        return unit(c);
    }
    return unit(0xD800 + ((c - 0x10000) >> 10)) + unit(0xDC00 + ((c - 0x10000) & 0x3FF));
}

// A form: for each character, the byte strings it may take.
struct Form {
    Encoding encoding;
    std::vector<std::vector<std::string>> characters;
    bool evenOnly;
};

std::vector<Form> ModelForms(std::string_view text, bool ignoreCase, bool allEncodings) {
    std::vector<Form> forms;
    if (text.empty()) {
        return forms;
    }
    const auto codePoints = Decode(text);
    if (!codePoints) {
        if (allEncodings) {
            return forms;
        }
        // Not UTF-8: its bytes, where ASCII letters and the second bytes of
        // "\xC3\x80"-"\xC3\xBF" that write a Latin-1 letter have their other case.
        Form form{Encoding::Utf8, {}, false};
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            std::vector<std::string> ways{std::string(1, text[i])};
            const bool afterC3 = i > 0 && static_cast<unsigned char>(text[i - 1]) == 0xC3;
            const auto other = b < 0x80               ? OtherCase(b)
                               : afterC3 && b <= 0xBF ? OtherCase(0xC0 + (b - 0x80))
                                                      : std::nullopt;
            if (ignoreCase && other) {
                ways.push_back(std::string(1, static_cast<char>(b ^ 0x20)));
            }
            form.characters.push_back(ways);
        }
        forms.push_back(form);
        return forms;
    }
    const auto build = [&](Encoding encoding, bool evenOnly, auto encode) -> std::optional<Form> {
        Form form{encoding, {}, evenOnly};
        for (const char32_t c : *codePoints) {
            const std::optional<std::string> bytes = encode(c);
            if (!bytes) {
                return std::nullopt;
            }
            std::vector<std::string> ways{*bytes};
            if (const auto other = OtherCase(c); ignoreCase && other) {
                ways.push_back(*encode(*other));
            }
            form.characters.push_back(ways);
        }
        return form;
    };
    forms.push_back(
        *build(Encoding::Utf8, false, [](char32_t c) { return std::optional(Utf8(c)); }));
    if (allEncodings) {
        if (auto form = build(Encoding::Windows1252, false, Windows1252)) {
            forms.push_back(*form);
        }
        forms.push_back(*build(Encoding::Utf16LE, true,
                               [](char32_t c) { return std::optional(Utf16(c, false)); }));
        forms.push_back(*build(Encoding::Utf16BE, true,
                               [](char32_t c) { return std::optional(Utf16(c, true)); }));
    }
    return forms;
}

// The bytes the form matches at `at`, or 0.
std::size_t MatchAt(const Form& form, std::string_view file, std::size_t at) {
    std::size_t end = at;
    for (const auto& ways : form.characters) {
        const auto fits = [&](const std::string& way) {
            return file.substr(end, way.size()) == way;
        };
        const auto way = std::find_if(ways.begin(), ways.end(), fits);
        if (way == ways.end()) {
            return 0;
        }
        end += way->size();
    }
    return end - at;
}

std::vector<Found> ModelSearch(const std::vector<Form>& forms, std::string_view file) {
    std::vector<Found> found;
    for (std::size_t at = 0; at < file.size();) {
        std::size_t longest = 0;
        Encoding encoding = Encoding::Utf8;
        for (const Form& form : forms) {
            const std::size_t length = form.evenOnly && at % 2 != 0 ? 0 : MatchAt(form, file, at);
            if (length > longest) {
                longest = length;
                encoding = form.encoding;
            }
        }
        if (longest == 0) {
            ++at;
            continue;
        }
        found.push_back(
            {static_cast<std::int64_t>(at + 1), static_cast<std::int64_t>(longest), encoding});
        at += longest;
    }
    return found;
}

// The file's bytes with each 0xFE k replaced by a form of the text.
std::string MakeFile(std::string_view bytes, const std::vector<Form>& forms) {
    std::string file;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b != 0xFE || i + 1 == bytes.size() || forms.empty()) {
            file += bytes[i];
            continue;
        }
        const auto k = static_cast<unsigned char>(bytes[++i]);
        const Form& form = forms[k % forms.size()];
        std::size_t count = form.characters.size();
        if ((k & 0x80) != 0) {
            --count;  // a match that falls short
        }
        for (std::size_t c = 0; c < count; ++c) {
            const auto& ways = form.characters[c];
            file += ways[(k >> (c % 7)) & 1 ? ways.size() - 1 : 0];
        }
    }
    return file;
}

// ----- The engine -----

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "literal forms: %s\n", what);
        std::abort();
    }
}

// One file in memory, rewritten for each input.
class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("fuzz-file", MFD_CLOEXEC)) {
        Require(fd_ >= 0, "no memory file");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::string& Write(std::string_view bytes) {
        Require(::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, bytes.data(), bytes.size(), 0) ==
                                                static_cast<ssize_t>(bytes.size()),
                "cannot write the memory file");
        return path_;
    }

  private:
    int fd_;
    std::string path_;
};

// The matches of `scan`, whose source holds the bytes of `file`.
std::vector<Found> EngineSearch(engine::Scan scan, std::string_view file) {
    std::vector<Found> found;
    Require(scan.IsOpen(), "the file does not open");
    scan.ReadBlock();
    std::string quote;
    while (scan.FindFirstChar()) {
        if (!scan.MatchRest()) {
            continue;
        }
        const Found match{scan.MatchPosition(), scan.MatchLength(), scan.MatchEncoding()};
        found.push_back(match);
        const engine::QuoteShape shape = scan.BuildQuote(match.position, kRadius, quote);
        const auto at = static_cast<std::size_t>(match.position - 1);
        const auto length = static_cast<std::size_t>(match.length);
        const std::size_t before = std::min<std::size_t>(at, kRadius);
        const std::string expected = std::string(file.substr(at - before, before)) + "[" +
                                     std::string(file.substr(at, length)) + "]" +
                                     std::string(file.substr(at + length, kRadius));
        Require(quote == expected, "a quote does not hold the file's bytes");
        Require(shape.before == static_cast<int>(before) &&
                    static_cast<std::size_t>(shape.after) == expected.size() - before - length - 2,
                "a quote's shape is wrong");
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const bool ignoreCase = (data[0] & 1) != 0;
    const bool allEncodings = (data[0] & 2) != 0;
    const std::int64_t readCap = data[1] % 65;
    const std::size_t textLength = data[2] % 17;
    if (size < 3 + textLength) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 3), textLength);
    const std::vector<Form> forms = ModelForms(text, ignoreCase, allEncodings);
    const std::string file =
        MakeFile(std::string_view(reinterpret_cast<const char*>(data + 3 + textLength),
                                  size - 3 - textLength),
                 forms);
    static MemoryFile memory;
    const std::string& path = memory.Write(file);
    engine::Scanner scanner{
        engine::PreparedPattern(text, {.ignoreCase = ignoreCase, .allEncodings = allEncodings})};
    const std::vector<Found> model = ModelSearch(forms, file);
    scanner.FileHandle().CapReads(readCap);
    Require(EngineSearch(scanner.OpenFile(path), file) == model, "the engine and the model differ");
    // The same bytes from memory, read as the file was.
    engine::MemorySource source(file, readCap);
    Require(EngineSearch(scanner.Feed(source), file) == model,
            "the engine and the model differ on bytes in memory");
    return 0;
}
