#pragma once
// One encoding's reading of the scan buffer, as UTF-8 for PCRE2, with the
// file offset of each of its bytes. The UTF-8 view is the buffer itself, but
// for a character whose last bytes are still to be read.
// Windows-1252 decodes every byte to its character. UTF-16 is read in two-byte
// units from even file offsets, as the literal forms are; a surrogate without
// its pair becomes the byte 0xFF, which is no valid UTF-8 and so never matches
// and ends any match that reaches it.

#include <cstdint>
#include <vector>

#include "engine/Encoding.h"

namespace engine {

class TextView {
  public:
    explicit TextView(Encoding encoding) : encoding_(encoding) {}

    Encoding GetEncoding() const { return encoding_; }

    // Reads raw[0, size), whose first byte is at file offset `base`. Unless
    // `atEnd` (no bytes follow), a unit or a surrogate pair cut by the end of
    // the bytes is left for the next call, which gets the bytes again.
    void Decode(const unsigned char* raw, std::int64_t size, std::int64_t base, bool atEnd);

    const unsigned char* Data() const { return data_; }
    std::int64_t Size() const { return size_; }
    // File offset of view byte i; Size() gives where the view's text ends.
    std::int64_t FileOffset(std::int64_t i) const;
    // The first view byte at or after file offset `offset` (Size() if none).
    std::int64_t IndexOf(std::int64_t offset) const;
    // File offsets where the view's text begins and ends.
    std::int64_t Begin() const { return FileOffset(0); }
    std::int64_t End() const { return FileOffset(size_); }

  private:
    // Windows-1252 reads ASCII as it is: only the characters of bytes
    // 0x80-0xFF take more than their byte, and only they are listed.
    struct Widened {
        std::uint32_t index;   // of the character's first view byte
        std::uint32_t offset;  // of its byte in the buffer
        std::uint32_t length;  // of its UTF-8
    };

    void DecodeWindows1252(const unsigned char* raw, std::int64_t size);
    void DecodeUtf16(const unsigned char* raw, std::int64_t size, bool atEnd);
    // Writes c's UTF-8 at `out`; returns its length.
    static int Put(unsigned char* out, char32_t c);

    Encoding encoding_;
    const unsigned char* data_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t base_ = 0;
    std::vector<unsigned char> bytes_;    // decoded text; capacity kept
    std::vector<Widened> widened_;        // Windows-1252
    std::vector<std::uint32_t> offsets_;  // UTF-16: raw offset of each view byte, and of the end
};

}  // namespace engine
