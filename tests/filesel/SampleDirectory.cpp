#include "tests/filesel/SampleDirectory.h"

#include <sys/stat.h>

#include <QFile>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

const QByteArray SampleDirectory::NotUtf8Name("a\xf1o.txt");

namespace {

void WriteFile(const QByteArray& path) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << "x";
    if (!out) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

}  // namespace

SampleDirectory::SampleDirectory() : path_(QFile::encodeName(temporary_.path())) {
    // QDir cannot name the file that is not UTF-8, so it could not remove the directory.
    temporary_.setAutoRemove(false);
    for (const char* name : {".hidden.txt", "b.txt", "main.c", "Makefile", "notes.doc", "page.html",
                             "prog.PAS", "Readme.TXT", "SETUP.EXE", "tool.Bat", "Zeta.txt",
                             "zeta.txt", "tab\tname.txt", "run.sh"}) {
        WriteFile(PathOf(name));
    }
    WriteFile(PathOf(NotUtf8Name));
    fs::permissions(PathOf("run.sh").toStdString(), fs::perms::owner_exec, fs::perm_options::add);
    fs::create_symlink("b.txt", PathOf("link.txt").toStdString());
    fs::create_symlink("missing.txt", PathOf("dead.txt").toStdString());
    fs::create_directory(PathOf("Sub").toStdString());
    fs::create_directory(PathOf("folder.txt").toStdString());
    fs::create_directory(PathOf("alpha").toStdString());
    WriteFile(PathOf("Sub/inner.txt"));
#ifndef _WIN32
    if (::mkfifo(PathOf("pipe.txt").constData(), 0644) != 0) {
        throw std::runtime_error("cannot make a FIFO");
    }
#endif
}

SampleDirectory::~SampleDirectory() {
    std::error_code ignored;
    fs::remove_all(path_.toStdString(), ignored);
}

QByteArray SampleDirectory::PathOf(const QByteArray& name) const {
    return path_ + '/' + name;
}
