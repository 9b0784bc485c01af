#pragma once
// The entries of one open directory, read a batch at a time so that a caller
// can keep a window alive while a huge directory is read. Each entry's kind
// comes from the directory itself where the file system says it; only links
// and entries of unknown type are looked up, which keeps large directories
// cheap.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "walk/Directory.h"

namespace walk {

enum class EntryKind : std::uint8_t {
    File,           // a regular file, or a link to one
    Directory,      // a directory itself, never a link
    DirectoryLink,  // a symbolic link to a directory
    Other,          // FIFOs, sockets, devices, broken links, and what vanished
};

struct Entry {
    std::string name;  // the file system's exact bytes
    EntryKind kind = EntryKind::Other;
    // Some execute bit is set. Read only for files, and only when the listing
    // was asked for it: it costs a lookup per file.
    bool executable = false;
};

class Listing {
  public:
    enum class Progress { More, End, Failed };

    // `withModes`: also read whether each file is executable.
    explicit Listing(bool withModes = false);
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    ~Listing();

    // Starts reading `directory` from its first entry; false when it cannot
    // be read. The directory must stay open until the listing ends.
    bool Start(const Directory& directory);
    // Appends up to BatchSize further entries ("." and ".." left out). More
    // while entries may remain; End once all were read; Failed when reading
    // broke off.
    Progress ReadBatch(std::vector<Entry>& entries);
    // Ends the listing early; Start may begin another.
    void Stop();

    static constexpr int BatchSize = 512;

  private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    NativeDirectory directory_{};
    bool withModes_;
};

// Reads a whole directory into `entries` (cleared first); false when it
// cannot be read.
bool ListDirectory(const Directory& directory, std::vector<Entry>& entries, bool withModes = false);

}  // namespace walk
