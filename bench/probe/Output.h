#pragma once
// Buffered standard output for the probe's match lines, with raw bytes made
// printable: 0x20-0x7E as they are except the backslash, which doubles, and
// every other byte as \xHH in lowercase hex.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "search/SearchWindow.h"

namespace probe {

// Appends the escaped form of `bytes` to `text`.
void AppendEscaped(std::string& text, std::string_view bytes);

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
    char* Room(std::size_t count);

    std::FILE* out_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// `skipped<TAB>path<TAB>reason`: a place the search could not read, the path
// and the reason as the window words it (`detail` where the reason is a place
// inside a file's), escaped like the rows.
void PrintSkipped(LineWriter& out, std::string_view path, search::SkipReason reason,
                  std::string_view detail = {});

}  // namespace probe
