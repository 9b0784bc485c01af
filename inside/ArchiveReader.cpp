/*
 * Drives libarchive over a ByteSource: libarchive pulls blocks, and where the source allows it
 * seeks and skips, through static callbacks that find the reader again in their self pointer. Open
 * comes first, then NextHeader for each entry, with ReadData in between for that entry's bytes.
 * The spent_ flag ties them together: once a fatal result sets it, NextHeader and ReadData answer
 * failure without calling libarchive again.
 */
#include "inside/ArchiveReader.h"

#include <cerrno>
#include <cstdio>

#include "inside/ArchiveErrors.h"

namespace inside {
namespace {

// What the reader asks of its source at a time.
constexpr std::size_t SourceChunk = 64 * 1024;

// Expects a code point up to U+10FFFF that is no surrogate; the caller sees to that. For U+00E9,
// 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A member's name: UTF-8 where libarchive can give it so; else from its wide
// form (7z keeps UTF-16 names, which libarchive cannot put in the bytes of a
// locale like "C"); else the bytes as stored.
std::string EntryPathOf(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) {
        return utf8;
    }
    if (const wchar_t* wide = archive_entry_pathname_w(entry)) {
        std::string name;
        for (; *wide != 0; ++wide) {
            const auto c = static_cast<char32_t>(*wide);
            // Surrogates and values past U+10FFFF have no UTF-8 form; each becomes U+FFFD, so the
            // name stays valid UTF-8.
            AppendUtf8(name, c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) ? c : U'\uFFFD');
        }
        return name;
    }
    const char* stored = archive_entry_pathname(entry);
    return stored != nullptr ? stored : "";
}

}  // namespace

ArchiveReader::ArchiveReader(ByteSource& source, bool rawStream)
    : source_(source),
      handle_(archive_read_new()),
      buffer_(std::make_unique<char[]>(SourceChunk)),
      rawStream_(rawStream) {}

ArchiveReader::~ArchiveReader() = default;

la_ssize_t ArchiveReader::ReadCallback(archive* handle, void* self, const void** buffer) {
    auto& reader = *static_cast<ArchiveReader*>(self);
    const std::ptrdiff_t count = reader.source_.Read(reader.buffer_.get(), SourceChunk);
    if (count < 0) {
        // The source's own reason becomes the archive's error, which Error() later reads back.
        archive_set_error(handle, EIO, "%s", reader.source_.Failure().c_str());
        return -1;
    }
    *buffer = reader.buffer_.get();
    // A count of 0 tells libarchive that the input has ended.
    return count;
}

la_int64_t ArchiveReader::SeekCallback(archive*, void* self, la_int64_t offset, int whence) {
    return static_cast<ArchiveReader*>(self)->source_.Seek(offset, whence);
}

// Returns the distance really moved: from 1000 with a request of 500, 1500 - 1000 = 500. When a
// seek fails it returns 0, and libarchive reads through the bytes instead.
la_int64_t ArchiveReader::SkipCallback(archive*, void* self, la_int64_t request) {
    ByteSource& source = static_cast<ArchiveReader*>(self)->source_;
    const std::int64_t from = source.Seek(0, SEEK_CUR);
    const std::int64_t to = from < 0 ? -1 : source.Seek(request, SEEK_CUR);
    return to < 0 ? 0 : to - from;
}

bool ArchiveReader::Open() {
    archive* handle = handle_.get();
    if (handle == nullptr) {
        spent_ = true;
        return false;
    }
    archive_read_support_filter_all(handle);
    if (rawStream_) {
        archive_read_support_format_raw(handle);
    } else {
        archive_read_support_format_all(handle);
    }
    // libarchive keeps this address for the callbacks, so the reader must not move while the
    // handle lives.
    archive_read_set_callback_data(handle, this);
    archive_read_set_read_callback(handle, &ReadCallback);
    if (source_.CanSeek()) {
        archive_read_set_seek_callback(handle, &SeekCallback);
        archive_read_set_skip_callback(handle, &SkipCallback);
    }
    if (archive_read_open1(handle) != ARCHIVE_OK) {
        spent_ = true;
        return false;
    }
    return true;
}

ArchiveReader::Header ArchiveReader::NextHeader() {
    if (spent_) {
        return Header::Failed;
    }
    const int status = archive_read_next_header(handle_.get(), &entry_);
    if (status == ARCHIVE_OK || status == ARCHIVE_WARN) {
        // A raw stream without a filter is a plain file that was taken for a
        // compressed one: it holds nothing to open.
        if (IsRawStream() && archive_filter_count(handle_.get()) < 2 &&
            source_.TakenFromBelow() < 0) {
            // Worded to match an entry in the table of ArchiveErrors.cpp, once lowered.
            archive_set_error(handle_.get(), EINVAL, "Unrecognized archive format");
            spent_ = true;
            return Header::Failed;
        }
        return Header::Entry;
    }
    if (status == ARCHIVE_EOF) {
        return Header::End;
    }
    // The reader is not spent here, so the caller may ask for the next header.
    if (status == ARCHIVE_RETRY) {
        return Header::Skip;
    }
    spent_ = true;
    return Header::Failed;
}

std::ptrdiff_t ArchiveReader::ReadData(char* into, std::size_t max) {
    if (spent_) {
        return -1;
    }
    const la_ssize_t count = archive_read_data(handle_.get(), into, max);
    // Other negative results also return -1 but leave the reader usable for later entries.
    if (count == ARCHIVE_FATAL) {
        spent_ = true;
    }
    return count < 0 ? -1 : count;
}

std::string ArchiveReader::EntryPath() const {
    return entry_ != nullptr ? EntryPathOf(entry_) : std::string();
}

std::uint64_t ArchiveReader::SourceBytes() const {
    // When the source inflates by itself, libarchive sees only uncompressed bytes, so the source's
    // own count is the compressed one.
    if (const std::int64_t below = source_.TakenFromBelow(); below >= 0) {
        return static_cast<std::uint64_t>(below);
    }
    // Filter -1 is the one nearest the source, before any decompression.
    const la_int64_t count = archive_filter_bytes(handle_.get(), -1);
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

bool ArchiveReader::IsRawStream() const {
    // Asks for the format libarchive found, which is known only after a header has been read.
    return archive_format(handle_.get()) == ARCHIVE_FORMAT_RAW;
}

bool ArchiveReader::SkipsCheaply() const {
    const int family = archive_format(handle_.get()) & ARCHIVE_FORMAT_BASE_MASK;
    return family == ARCHIVE_FORMAT_ZIP;
}

std::string ArchiveReader::Error() const {
    const char* message = handle_ ? archive_error_string(handle_.get()) : nullptr;
    // With no handle or no message, the empty text becomes the general "dañado".
    return SpanishArchiveError(message != nullptr ? message : "");
}

}  // namespace inside
