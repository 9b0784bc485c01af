#pragma once
#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "walk/TreeWalk.h"

namespace walk {
class Directory;
}

struct DirectoryEntry {
    QByteArray name;  // the file system's exact bytes
    QString shown;    // PathDisplayText(name)
};

struct DirectoryContents {
    std::vector<DirectoryEntry> files;           // regular files, links to them included
    std::vector<DirectoryEntry> subdirectories;  // links to directories included
};

// A few Spanish words on why the file system refused a path ("no existe", "no hay
// permiso para leerla", ...), for the status line.
std::string WhyNotReadable(const std::error_code& error);

// What ReadDirectory throws: an ordinary condition (a folder removed from outside, one
// the user may not read), which the lists report on the status line, never as a fault.
class UnreadableDirectory final : public std::runtime_error {
  public:
    UnreadableDirectory(const QByteArray& directory, const std::error_code& error);
    const QByteArray& Directory() const { return directory_; }
    // WhyNotReadable of the file system's error.
    QString Why() const;

  private:
    QByteArray directory_;
    std::error_code error_;
};

// Reads one directory, each list sorted by SortByName. Hidden entries are included;
// FIFOs, sockets, devices and broken links are in neither list. Throws
// UnreadableDirectory when the directory cannot be read, so that a caller can leave
// everything it shows unchanged. Entries are told apart by the type the directory itself
// records; only links, and entries of file systems that record none, are looked up one
// by one, so that a large directory costs little more than reading its names. A path
// longer than the system's limit for one lookup is read like any other.
DirectoryContents ReadDirectory(const QByteArray& directory);

// Sorts entries by NameLess (NativeName.h), each shown text's collation key made once.
void SortByName(std::vector<DirectoryEntry>& entries);

// Sorts native names (the file system's exact bytes) in the same order, on the window's
// thread.
void SortNativeNames(std::vector<std::string>& names);
// The same for a walk on a thread of its own, with a collator of its own: a tree is then
// searched in the order the lists show it.
walk::NameSorter NativeNameSorter();

// Whether a name ends in one of the program endings ".exe", ".com", ".bat", ".pif",
// in any letter case.
bool HasProgramEnding(const QByteArray& name);

// Whether the file `name` of the open directory is a program: its name has a program
// ending or, except on Windows (where every file may be run), its mode lets someone
// execute it. The mode is read only when the name does not tell; a file that cannot be
// looked up, or a directory that is not open, gives no program.
bool IsProgram(const walk::Directory& directory, const QByteArray& name);
