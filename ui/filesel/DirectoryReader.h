#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

struct DirectoryEntry {
    QByteArray name;  // the file system's exact bytes
    QString shown;    // PathDisplayText(name)
    bool executable = false;
};

struct DirectoryContents {
    std::vector<DirectoryEntry> files;           // regular files, links to them included
    std::vector<DirectoryEntry> subdirectories;  // links to directories included
};

// Reads one directory, each list sorted by NameLess. Hidden entries are included;
// FIFOs, sockets, devices and broken links are in neither list. Throws
// std::runtime_error when the directory cannot be read, so that a caller can leave
// everything it shows unchanged.
DirectoryContents ReadDirectory(const QByteArray& directory);

// Whether a name ends in one of the program endings ".exe", ".com", ".bat", ".pif",
// in any letter case.
bool HasProgramEnding(const QByteArray& name);
