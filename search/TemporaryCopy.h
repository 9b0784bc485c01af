#pragma once
// Bytes in a file of their own, for a reader that takes only a path (the PDF
// reader process, for a PDF inside an archive): a private file (mode 0600)
// in the temporary folder ($TMPDIR, else /tmp), removed when this ends.

#include <string>
#include <string_view>

namespace search {

class TemporaryCopy {
  public:
    explicit TemporaryCopy(std::string_view bytes);
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    ~TemporaryCopy();

    // Empty when the copy could not be written.
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace search
