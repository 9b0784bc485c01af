#pragma once
// Buffered standard output for the probe's match lines, with raw bytes made
// printable: 0x20-0x7E as they are except the backslash, which doubles, and
// every other byte as \xHH in lowercase hex.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace probe {

class LineWriter {
  public:
    explicit LineWriter(std::FILE* out);
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    ~LineWriter() { Flush(); }

    void Escaped(std::string_view bytes);
    void Raw(std::string_view text);
    void Number(std::int64_t value);
    void Char(char c);
    void Flush();

  private:
    void Reserve(std::size_t count);

    std::FILE* out_;
    std::string buffer_;
};

}  // namespace probe
