/*
 * Builds archives and single compressed streams in memory with libarchive's writer and returns
 * their bytes; NoiseBytes makes repeatable content for them. BuildArchive and Compress keep the
 * order libarchive needs: format and filter, then options, then opening on the buffer, then each
 * header followed by its data, and last the close in Finish. Check turns a failed status into an
 * exception, and the smart pointers free the handles on that path too.
 */
#include "ArchiveBuilder.h"

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <memory>
#include <random>
#include <stdexcept>

namespace inside::testing {
namespace {

// libarchive converts names through the locale's character set, as the
// program does under the desktop's UTF-8 locale; "C" would leave 7z's UTF-16
// names unwritable.
const bool Utf8Locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;

// archive_write_free also closes a writer that is still open, so one dropped by an exception needs
// no other cleanup.
struct WriterFree {
    void operator()(archive* handle) const { archive_write_free(handle); }
};
struct EntryFree {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};
using Writer = std::unique_ptr<archive, WriterFree>;

// Anything but ARCHIVE_OK throws, warnings included, so a test does not go on with an archive that
// was only partly as asked. libarchive may have no message to give, hence the fallback text.
void Check(archive* handle, int status) {
    if (status != ARCHIVE_OK) {
        const char* message = archive_error_string(handle);
        throw std::runtime_error(message != nullptr ? message : "libarchive writer failed");
    }
}

// Must run before the writer is opened, because the format and the filters are fixed from then on.
// The tar layouts share one format and differ only in the filter laid over it.
void SetLayout(archive* handle, Layout layout) {
    switch (layout) {
        case Layout::ZipStored:
            Check(handle, archive_write_set_format_zip(handle));
            Check(handle, archive_write_set_options(handle, "zip:compression=store"));
            break;
        case Layout::ZipDeflated:
            Check(handle, archive_write_set_format_zip(handle));
            Check(handle, archive_write_set_options(handle, "zip:compression=deflate"));
            break;
        case Layout::SevenZip:
            Check(handle, archive_write_set_format_7zip(handle));
            break;
        case Layout::TarGzip:
            Check(handle, archive_write_set_format_pax_restricted(handle));
            Check(handle, archive_write_add_filter_gzip(handle));
            break;
        case Layout::TarXz:
            Check(handle, archive_write_set_format_pax_restricted(handle));
            Check(handle, archive_write_add_filter_xz(handle));
            break;
        case Layout::TarBzip2:
            Check(handle, archive_write_set_format_pax_restricted(handle));
            Check(handle, archive_write_add_filter_bzip2(handle));
            break;
        case Layout::Cpio:
            Check(handle, archive_write_set_format_cpio_newc(handle));
            break;
    }
}

// Closing comes before the copy because it flushes the compressor and writes what ends the
// archive, such as a zip's central directory; only then does `used` hold the full length. Taking
// the writer by value frees it on return.
std::string Finish(Writer writer, std::vector<char>& buffer, std::size_t& used) {
    Check(writer.get(), archive_write_close(writer.get()));
    return std::string(buffer.data(), used);
}

}  // namespace

std::string BuildArchive(Layout layout, const std::vector<MemberFile>& members,
                         const std::string& options) {
    // The memory writer fails when the buffer is full and does not enlarge it, so the size is a
    // generous guess: 64 KiB, plus for each member twice its bytes, its path and 1 KiB. A 300 KiB
    // member called grande.bin adds 614400 + 10 + 1024 = 615434 bytes.
    std::size_t total = 1 << 16;
    for (const MemberFile& member : members) {
        total += member.bytes.size() * 2 + member.path.size() + 1024;
    }
    std::vector<char> buffer(total);
    std::size_t used = 0;
    Writer writer(archive_write_new());
    SetLayout(writer.get(), layout);
    if (!options.empty()) {
        Check(writer.get(), archive_write_set_options(writer.get(), options.c_str()));
        Check(writer.get(), archive_write_set_passphrase(writer.get(), "clave"));
    }
    // Pads the last block to a multiple of one byte, that is, not at all, so the result ends where
    // the archive does.
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    Check(writer.get(),
          archive_write_open_memory(writer.get(), buffer.data(), buffer.size(), &used));
    for (const MemberFile& member : members) {
        std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        archive_entry_set_pathname_utf8(entry.get(), member.path.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // The size goes in before the header is written, since formats such as tar and cpio store
        // it ahead of the data.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.bytes.size()));
        Check(writer.get(), archive_write_header(writer.get(), entry.get()));
        if (archive_write_data(writer.get(), member.bytes.data(), member.bytes.size()) !=
            static_cast<la_ssize_t>(member.bytes.size())) {
            throw std::runtime_error("libarchive writer took less than the member");
        }
    }
    return Finish(std::move(writer), buffer, used);
}

std::string Compress(const std::string& filter, const std::string& bytes) {
    std::vector<char> buffer(bytes.size() * 2 + (1 << 16));
    std::size_t used = 0;
    Writer writer(archive_write_new());
    // The raw format adds no container of its own, so the filter's output is the whole result. It
    // takes a single regular file, hence the one entry without a name.
    Check(writer.get(), archive_write_set_format_raw(writer.get()));
    Check(writer.get(), archive_write_add_filter_by_name(writer.get(), filter.c_str()));
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    Check(writer.get(),
          archive_write_open_memory(writer.get(), buffer.data(), buffer.size(), &used));
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    Check(writer.get(), archive_write_header(writer.get(), entry.get()));
    archive_write_data(writer.get(), bytes.data(), bytes.size());
    return Finish(std::move(writer), buffer, used);
}

std::string NoiseBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        // Keeps the low byte of each number. The standard fixes the sequence of mt19937, so a seed
        // gives the same bytes with every library.
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

}  // namespace inside::testing
