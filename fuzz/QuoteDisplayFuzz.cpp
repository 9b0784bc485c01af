// The display decoder on quotes as the engine makes them, in each encoding:
// up to QuoteReadSize bytes of context, "[", the match, "]", up to
// QuoteReadSize bytes of context. Whatever the bytes, the text is one line of
// visible characters, valid UTF-16, the same whether decoded to a QString or
// straight to UTF-8, and it shows both brackets.
//
// Input: encoding (and whether the match was cut), bytes before the match,
// bytes after it, then the bytes.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "ui/common/DisplayText.h"

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "quote display: %s\n", what);
        std::abort();
    }
}

bool IsVisible(char16_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != 0x2028 && c != 0x2029;
}

bool IsValidUtf16(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const auto encoding = static_cast<engine::Encoding>(data[0] & 3);
    const bool utf16 =
        encoding == engine::Encoding::Utf16LE || encoding == engine::Encoding::Utf16BE;
    const std::size_t side = engine::QuoteReadSize + 1;
    const std::size_t before = data[1] % side;
    const std::size_t after = data[2] % side;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    if (bytes.size() < before + after + 1) {
        return 0;
    }
    std::size_t matchLength = bytes.size() - before - after;
    if (utf16) {
        matchLength -= matchLength % 2;  // UTF-16 matches are whole units
        if (matchLength == 0) {
            return 0;
        }
    }
    std::string quote(bytes.substr(0, before));
    quote += '[';
    quote.append(bytes.substr(before, matchLength));
    quote += ']';
    quote.append(bytes.substr(bytes.size() - after));

    const engine::QuoteShape shape{
        .before = int(before), .after = int(after), .cut = (data[0] & 4) != 0};
    const QString shown =
        QuoteDisplayText(QByteArray(quote.data(), qsizetype(quote.size())), encoding, shape);
    std::string utf8;
    AppendQuoteDisplayUtf8(utf8, quote, encoding, shape);
    Require(shown.toUtf8().toStdString() == utf8, "QString and UTF-8 differ");
    Require(IsValidUtf16(shown), "an unpaired surrogate");
    for (const QChar c : shown) {
        Require(IsVisible(c.unicode()), "an invisible character or a line break");
    }
    Require(shown.contains('[') && shown.contains(']'), "a bracket missing");
    return 0;
}
