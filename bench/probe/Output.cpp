/*
 * Formats the probe's output rows and gathers them in a fixed buffer, so that stdio is called once
 * per full buffer and not once per field. The writing methods of LineWriter get space from Room,
 * which flushes when the request does not fit, and then advance used_ by what they wrote.
 * PrintSkipped builds its row from these methods.
 */
#include "Output.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "ui/forms/SkippedPlaces.h"

namespace probe {

namespace {

constexpr std::size_t Capacity = std::size_t{1} << 20;
constexpr std::size_t WorstEscape = 4;  // \xHH
constexpr char Hex[] = "0123456789abcdef";

// Writes the escaped form of `bytes` at `out`; returns the end.
char* EscapeInto(char* out, std::string_view bytes) {
    for (const char c : bytes) {
        // Unsigned, because a negative char would give a negative index into Hex. Byte 0xC3 comes
        // out as \xc3.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7E && byte != '\\') {
            *out++ = c;
        } else if (byte == '\\') {
            *out++ = '\\';
            *out++ = '\\';
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = Hex[byte >> 4];
            *out++ = Hex[byte & 0xF];
        }
    }
    return out;
}

}  // namespace

void AppendEscaped(std::string& text, std::string_view bytes) {
    const std::size_t old = text.size();
    // Grows for the worst case, then trims: an "a" and a newline reserve 8 characters and keep 5.
    text.resize(old + WorstEscape * bytes.size());
    char* end = EscapeInto(text.data() + old, bytes);
    text.resize(static_cast<std::size_t>(end - text.data()));
}

LineWriter::LineWriter(std::FILE* out) : out_(out), buffer_(new char[Capacity]) {}

// `count` must not exceed Capacity, since a flush frees no more than that. The space is not
// claimed until the caller advances used_.
char* LineWriter::Room(std::size_t count) {
    if (used_ + count > Capacity) {
        Flush();
    }
    return buffer_.get() + used_;
}

void LineWriter::Escaped(std::string_view bytes) {
    // In pieces small enough to fit the buffer escaped.
    constexpr std::size_t Piece = Capacity / WorstEscape;
    while (!bytes.empty()) {
        const std::string_view piece = bytes.substr(0, Piece);
        char* start = Room(WorstEscape * piece.size());
        used_ += static_cast<std::size_t>(EscapeInto(start, piece) - start);
        bytes.remove_prefix(piece.size());
    }
}

void LineWriter::Raw(std::string_view text) {
    while (!text.empty()) {
        const std::size_t count = std::min(text.size(), Capacity);
        std::memcpy(Room(count), text.data(), count);
        used_ += count;
        text.remove_prefix(count);
    }
}

void LineWriter::Number(std::int64_t value) {
    constexpr std::size_t Digits = 24;
    // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
    // room.
    char* start = Room(Digits);
    used_ += static_cast<std::size_t>(std::to_chars(start, start + Digits, value).ptr - start);
}

void LineWriter::Char(char c) {
    *Room(1) = c;
    ++used_;
}

void LineWriter::Flush() {
    if (used_ > 0) {
        std::fwrite(buffer_.get(), 1, used_, out_);
        used_ = 0;
    }
    std::fflush(out_);
}

void PrintSkipped(LineWriter& out, std::string_view path, search::SkipReason reason,
                  std::string_view detail) {
    out.Raw("skipped\t");
    // A tab or newline in the path is escaped, so it cannot split the row.
    out.Escaped(path);
    out.Char('\t');
    if (detail.empty()) {
        out.Escaped(SkipReasonText(reason).toUtf8().toStdString());
    } else {
        out.Escaped(detail);
    }
    out.Char('\n');
}

}  // namespace probe
