#pragma once
// The bytes a row inside a file refers to, read again after the search: a
// member of an archive (its uncompressed bytes), or the text a document's
// reader sees, as the search scanned it. What the window previews and opens
// for such a row. Plain C++: the window decides where the bytes go.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace search {

struct InsideBytes {
    std::string bytes;
    std::string failure;  // Spanish; empty when the bytes were read
};

// Bytes larger than this are not copied: a preview or an open of a member
// never fills the memory.
inline constexpr std::uint64_t MostInsideBytes = std::uint64_t{512} << 20;

// The member at `member` (outermost first) of the file at `path`, or, with
// `text`, the text of the document that member is (of the file itself when
// `member` is empty). A PDF's text comes from a reader process started for
// this call ($TIVOZA_PDFTEXT, else the one beside the program). With `stop`,
// reading an archive ends soon after it is set, failing.
InsideBytes ReadInside(const std::string& path, const std::vector<std::string>& member, bool text,
                       const std::atomic<bool>* stop = nullptr);

}  // namespace search
