#include "Output.h"

#include <charconv>

namespace probe {

namespace {

constexpr std::size_t Capacity = std::size_t{1} << 20;
constexpr char Hex[] = "0123456789abcdef";

}  // namespace

LineWriter::LineWriter(std::FILE* out) : out_(out) {
    buffer_.reserve(Capacity);
}

void LineWriter::Reserve(std::size_t count) {
    if (buffer_.size() + count > Capacity) {
        Flush();
    }
}

void LineWriter::Escaped(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        Reserve(4);
        if (byte == '\\') {
            buffer_ += "\\\\";
        } else if (byte >= 0x20 && byte <= 0x7E) {
            buffer_ += c;
        } else {
            const char escape[4] = {'\\', 'x', Hex[byte >> 4], Hex[byte & 0xF]};
            buffer_.append(escape, 4);
        }
    }
}

void LineWriter::Raw(std::string_view text) {
    Reserve(text.size());
    buffer_ += text;
}

void LineWriter::Number(std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    Raw(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void LineWriter::Char(char c) {
    Reserve(1);
    buffer_ += c;
}

void LineWriter::Flush() {
    if (!buffer_.empty()) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
        buffer_.clear();
    }
    std::fflush(out_);
}

}  // namespace probe
