#include "ui/filesel/DirectoryReader.h"

#include <QCollator>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "ui/filesel/NativeName.h"
#include "walk/Directory.h"
#include "walk/Listing.h"

namespace {

[[noreturn]] void ThrowUnreadable(const QByteArray& directory, const std::error_code& error) {
    throw UnreadableDirectory(directory, error);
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

// The positions of `count` names in the lists' order: the k-th name shown is the
// order[k]-th. Comparing precomputed keys is a byte comparison; comparing the texts would
// run the collation again at each of the sort's n log n comparisons. Names whose keys are
// equal follow their bytes, as NameLess has it.
template <typename ShownOf, typename NativeOf>
std::vector<std::size_t> NameOrder(const QCollator& collator, std::size_t count, ShownOf shownOf,
                                   NativeOf nativeOf) {
    std::vector<QCollatorSortKey> keys;
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        keys.push_back(collator.sortKey(shownOf(i)));
    }
    // Keys have no cheap move: the sort moves their positions instead.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
        const int byKey = keys[left].compare(keys[right]);
        return byKey != 0 ? byKey < 0 : nativeOf(left) < nativeOf(right);
    });
    return order;
}

template <typename Item>
void Reorder(std::vector<Item>& items, const std::vector<std::size_t>& order) {
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const std::size_t index : order) {
        sorted.push_back(std::move(items[index]));
    }
    items = std::move(sorted);
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

}  // namespace

std::string WhyNotReadable(const std::error_code& error) {
    if (error == std::errc::no_such_file_or_directory) {
        return "no existe";
    }
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        return "no hay permiso para leerla";
    }
    if (error == std::errc::not_a_directory) {
        return "una parte de la ruta no es una carpeta";
    }
    if (error == std::errc::filename_too_long) {
        return "la ruta es demasiado larga";
    }
    if (error == std::errc::too_many_symbolic_link_levels) {
        return "hay enlaces en círculo";
    }
    return "no se puede leer";
}

UnreadableDirectory::UnreadableDirectory(const QByteArray& directory, const std::error_code& error)
    : std::runtime_error("cannot read directory " + directory.toStdString() + ": " +
                         error.message()),
      directory_(directory),
      error_(error) {}

QString UnreadableDirectory::Why() const {
    return QString::fromStdString(WhyNotReadable(error_));
}

void SortByName(std::vector<DirectoryEntry>& entries) {
    const auto shownOf = [&](std::size_t i) -> const QString& { return entries[i].shown; };
    const auto nativeOf = [&](std::size_t i) { return View(entries[i].name); };
    Reorder(entries, NameOrder(NameCollator(), entries.size(), shownOf, nativeOf));
}

void SortNativeNamesBy(const QCollator& collator, std::vector<std::string>& names) {
    const auto shownOf = [&](std::size_t i) {
        return ShownName(QByteArray::fromRawData(names[i].data(), qsizetype(names[i].size())));
    };
    const auto nativeOf = [&](std::size_t i) { return std::string_view(names[i]); };
    Reorder(names, NameOrder(collator, names.size(), shownOf, nativeOf));
}

void SortNativeNames(std::vector<std::string>& names) {
    SortNativeNamesBy(NameCollator(), names);
}

walk::NameSorter NativeNameSorter() {
    // Made here, used by the one walk that runs the sorter.
    return [collator = std::make_shared<const QCollator>(MakeNameCollator())](
               std::vector<std::string>& names) { SortNativeNamesBy(*collator, names); };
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
