#include "ui/filesel/DirectoryReader.h"

#include <QCollator>
#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <filesystem>
#else
#include <fcntl.h>
#include <sys/stat.h>

#include "walk/Listing.h"
#endif

#include "ui/filesel/NativeName.h"
#include "walk/Directory.h"

namespace {

[[noreturn]] void ThrowUnreadable(const QByteArray& directory, const std::error_code& error) {
    throw std::runtime_error("cannot read directory " + directory.toStdString() + ": " +
                             error.message());
}

enum class Kind { File, Directory, Other };

void Add(DirectoryContents& contents, Kind kind, QByteArray name) {
    if (kind == Kind::Other) {
        return;
    }
    QString shown = ShownName(name);
    (kind == Kind::File ? contents.files : contents.subdirectories)
        .push_back({std::move(name), std::move(shown)});
}

#ifdef _WIN32

namespace fs = std::filesystem;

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

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// The directory list shows links to directories beside the directories themselves.
Kind KindOf(walk::EntryKind kind) {
    switch (kind) {
        case walk::EntryKind::File:
            return Kind::File;
        case walk::EntryKind::Directory:
        case walk::EntryKind::DirectoryLink:
            return Kind::Directory;
        case walk::EntryKind::Other:
            break;
    }
    return Kind::Other;
}

// Through a directory handle, the walk's own listing: a path too long for one lookup is
// opened a component at a time, and the entries' kinds are told as a walk tells them.
void ListEntries(const QByteArray& directory, DirectoryContents& contents) {
    const walk::Directory handle = walk::Directory::Open(directory.toStdString());
    walk::Listing listing;
    if (!handle.IsOpen() || !listing.Start(handle)) {
        ThrowUnreadable(directory, LastError());
    }
    std::vector<walk::Entry> batch;
    for (;;) {
        batch.clear();
        const walk::Listing::Progress progress = listing.ReadBatch(batch);
        for (const walk::Entry& entry : batch) {
            Add(contents, KindOf(entry.kind),
                QByteArray(entry.name.data(), qsizetype(entry.name.size())));
        }
        if (progress == walk::Listing::Progress::End) {
            return;
        }
        if (progress == walk::Listing::Progress::Failed) {
            ThrowUnreadable(directory, LastError());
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

bool IsProgram([[maybe_unused]] const walk::Directory& directory, const QByteArray& name) {
    if (HasProgramEnding(name)) {
        return true;
    }
#ifdef _WIN32
    return false;
#else
    // Looked up by its name alone, relative to the directory, whatever the length of the
    // directory's path; a link counts by the file it leads to.
    struct stat status {};
    return directory.IsOpen() && ::fstatat(directory.Native(), name.constData(), &status, 0) == 0 &&
           (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
#endif
}

DirectoryContents ReadDirectory(const QByteArray& directory) {
    DirectoryContents contents;
    ListEntries(directory, contents);
    SortByName(contents.files);
    SortByName(contents.subdirectories);
    return contents;
}
