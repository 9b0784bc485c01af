#pragma once
// Archives built in memory with libarchive's writer, for the tests to read.

#include <string>
#include <utility>
#include <vector>

namespace inside::testing {

struct MemberFile {
    std::string path;
    std::string bytes;
};

enum class Layout {
    ZipStored,
    ZipDeflated,
    SevenZip,
    TarGzip,
    TarXz,
    TarBzip2,
    Cpio,
};

// The archive's bytes; `options` is passed to archive_write_set_options
// (e.g. "zip:encryption=zipcrypt", with the passphrase "clave"). Throws when
// the writer refuses.
std::string BuildArchive(Layout layout, const std::vector<MemberFile>& members,
                         const std::string& options = {});
// One stream compressed with libarchive's filter of that name ("gzip", "xz").
std::string Compress(const std::string& filter, const std::string& bytes);
// Bytes that compress poorly, the same for the same seed.
std::string NoiseBytes(std::size_t size, unsigned seed);

}  // namespace inside::testing
