/*
 * Fills a fresh temporary directory with the files and subdirectories the file list tests sort and
 * filter, and deletes the whole tree with the object. The constructor makes the entries one by one
 * through PathOf, which turns a bare name into a native path under the root. A file or FIFO that
 * cannot be made throws, so no test gets a half-filled folder.
 */
#include "tests/filesel/SampleDirectory.h"

#include <sys/stat.h>

#include <QFile>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/NativePath.h"

namespace fs = std::filesystem;

#ifdef _WIN32
const QByteArray SampleDirectory::NotUtf8Name("a\xc3\xb1o.txt");
#else
const QByteArray SampleDirectory::NotUtf8Name("a\xf1o.txt");
#endif

namespace {

void WriteFile(const QByteArray& path) {
    std::ofstream out(FileSystemPath(path), std::ios::binary);
    out << "x";
    if (!out) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

}  // namespace

SampleDirectory::SampleDirectory() : path_(NativePath(temporary_.path())) {
    // QDir cannot name the file that is not UTF-8, so it could not remove the directory.
    temporary_.setAutoRemove(false);
    for (const char* name :
         {".hidden.txt", "b.txt", "main.c", "Makefile", "notes.doc", "page.html", "prog.PAS",
          "Readme.TXT", "SETUP.EXE", "tool.Bat", "Zeta.txt", "zeta.txt", "run.sh"}) {
        WriteFile(PathOf(name));
    }
    WriteFile(PathOf(NotUtf8Name));
    fs::create_directory(FileSystemPath(PathOf("Sub")));
    fs::create_directory(FileSystemPath(PathOf("folder.txt")));
    fs::create_directory(FileSystemPath(PathOf("alpha")));
    // Needs Sub to exist already: an ofstream creates the file but not its parent directory.
    WriteFile(PathOf("Sub/inner.txt"));
#ifndef _WIN32
    // What Windows names have not, or Wine cannot make.
    WriteFile(PathOf("tab\tname.txt"));
    fs::permissions(PathOf("run.sh").toStdString(), fs::perms::owner_exec, fs::perm_options::add);
    fs::create_symlink("b.txt", PathOf("link.txt").toStdString());
    // No entry has the target's name, so the link dangles; making a symbolic link does not check
    // its target.
    fs::create_symlink("missing.txt", PathOf("dead.txt").toStdString());
    if (::mkfifo(PathOf("pipe.txt").constData(), 0644) != 0) {
        throw std::runtime_error("cannot make a FIFO");
    }
#endif
}

SampleDirectory::~SampleDirectory() {
    std::error_code ignored;
    // The overload with an error_code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(FileSystemPath(path_), ignored);
}

QByteArray SampleDirectory::PathOf(const QByteArray& name) const {
    return path_ + walk::NativeSeparator + NativePath(name);
}
