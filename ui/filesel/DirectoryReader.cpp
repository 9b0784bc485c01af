#include "ui/filesel/DirectoryReader.h"

#include <QCollator>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "ui/common/DisplayText.h"
#include "ui/filesel/NativeName.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowUnreadable(const QByteArray& directory, const std::error_code& error) {
    throw std::runtime_error("cannot read directory " + directory.toStdString() + ": " +
                             error.message());
}

enum class Kind { File, Directory, Other };

// PathDisplayText, sooner for the usual names: valid UTF-8 without control characters
// shows as it decodes. Anything else (a byte that is no text, a control character, a
// line separator, U+FFFD itself) takes PathDisplayText's own way.
QString Shown(const QByteArray& name) {
    bool ascii = true;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return PathDisplayText(name);
        }
        ascii = ascii && byte < 0x80;
    }
    if (ascii) {
        return QString::fromLatin1(name);
    }
    QString shown = QString::fromUtf8(name);
    const bool plain = std::none_of(shown.cbegin(), shown.cend(), [](QChar c) {
        const char16_t unit = c.unicode();
        return (unit >= 0x80 && unit < 0xA0) || unit == 0x2028 || unit == 0x2029 || unit == 0xFFFD;
    });
    return plain ? shown : PathDisplayText(name);
}

void Add(DirectoryContents& contents, Kind kind, QByteArray name) {
    if (kind == Kind::Other) {
        return;
    }
    QString shown = Shown(name);
    (kind == Kind::File ? contents.files : contents.subdirectories)
        .push_back({std::move(name), std::move(shown)});
}

#ifdef _WIN32

void ListEntries(const QByteArray& directory, DirectoryContents& contents) {
    std::error_code error;
    fs::directory_iterator it(fs::path(directory.toStdString()), error);
    // A failed step ends the iteration and leaves its error behind.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        const bool isFile = it->is_regular_file(typeError);
        const bool isDirectory = !typeError && !isFile && it->is_directory(typeError);
        const Kind kind = typeError     ? Kind::Other
                          : isFile      ? Kind::File
                          : isDirectory ? Kind::Directory
                                        : Kind::Other;
        Add(contents, kind, QByteArray::fromStdString(it->path().filename().string()));
    }
    if (error) {
        ThrowUnreadable(directory, error);
    }
}

#else

struct DirectoryCloser {
    void operator()(DIR* stream) const { ::closedir(stream); }
};

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// The type the directory records with the name; links are followed, and an entry without
// a recorded type is looked up. A broken link, or an entry that just went away, is Other.
Kind KindOf(int directoryHandle, const dirent& entry) {
    switch (entry.d_type) {
        case DT_REG:
            return Kind::File;
        case DT_DIR:
            return Kind::Directory;
        case DT_LNK:
        case DT_UNKNOWN:
            break;
        default:
            return Kind::Other;
    }
    struct stat status {};
    if (::fstatat(directoryHandle, entry.d_name, &status, 0) != 0) {
        return Kind::Other;
    }
    return S_ISREG(status.st_mode)   ? Kind::File
           : S_ISDIR(status.st_mode) ? Kind::Directory
                                     : Kind::Other;
}

void ListEntries(const QByteArray& directory, DirectoryContents& contents) {
    const std::unique_ptr<DIR, DirectoryCloser> stream(::opendir(directory.constData()));
    if (!stream) {
        ThrowUnreadable(directory, LastError());
    }
    const int handle = ::dirfd(stream.get());
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (entry == nullptr) {
            if (errno != 0) {
                ThrowUnreadable(directory, LastError());
            }
            return;
        }
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            Add(contents, KindOf(handle, *entry), QByteArray(name.data(), qsizetype(name.size())));
        }
    }
}

#endif

}  // namespace

// Comparing precomputed keys is a byte comparison; comparing the texts would run the
// collation again at each of the sort's n log n comparisons.
void SortByName(std::vector<DirectoryEntry>& entries) {
    const QCollator& collator = NameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const DirectoryEntry& entry : entries) {
        keys.push_back(collator.sortKey(entry.shown));
    }
    // Keys have no cheap move: the sort moves pointers to them instead.
    struct Keyed {
        const QCollatorSortKey* key;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        keyed.push_back({&keys[i], i});
    }
    std::sort(keyed.begin(), keyed.end(), [&entries](const Keyed& left, const Keyed& right) {
        const int byKey = left.key->compare(*right.key);
        return byKey != 0 ? byKey < 0 : entries[left.index].name < entries[right.index].name;
    });
    std::vector<DirectoryEntry> sorted;
    sorted.reserve(entries.size());
    for (const Keyed& item : keyed) {
        sorted.push_back(std::move(entries[item.index]));
    }
    entries = std::move(sorted);
}

bool HasProgramEnding(const QByteArray& name) {
    const qsizetype size = name.size();
    if (size < 4 || name[size - 4] != '.') {
        return false;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const char ending[] = {lower(name[size - 3]), lower(name[size - 2]), lower(name[size - 1])};
    const std::string_view text(ending, 3);
    return text == "exe" || text == "com" || text == "bat" || text == "pif";
}

bool IsProgram([[maybe_unused]] const QByteArray& directory, const QByteArray& name) {
    if (HasProgramEnding(name)) {
        return true;
    }
#ifdef _WIN32
    return false;
#else
    std::error_code error;
    const fs::file_status status =
        fs::status(fs::path(directory.toStdString()) / name.toStdString(), error);
    constexpr fs::perms anyExecute =
        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return !error && (status.permissions() & anyExecute) != fs::perms::none;
#endif
}

DirectoryContents ReadDirectory(const QByteArray& directory) {
    DirectoryContents contents;
    ListEntries(directory, contents);
    SortByName(contents.files);
    SortByName(contents.subdirectories);
    return contents;
}
