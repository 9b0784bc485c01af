#pragma once
#include <QByteArray>
#include <QTemporaryDir>

// A temporary directory holding every kind of entry the file lists must sort out:
// hidden, executable and upper-case names, a name that is not UTF-8, links, a FIFO and
// subdirectories. Removed with the object. On Windows, whose names are UTF-16, and under
// Wine, which makes no symbolic links, it holds neither the links, the FIFO nor the name
// with a tab, and its name with "ñ" is UTF-8. Paths have the system's separator.
class SampleDirectory {
  public:
    SampleDirectory();
    ~SampleDirectory();
    SampleDirectory(const SampleDirectory&) = delete;
    SampleDirectory& operator=(const SampleDirectory&) = delete;
    QByteArray Path() const { return path_; }
    QByteArray PathOf(const QByteArray& name) const;

    // "a\xf1o.txt", written by a Windows-1252 program; on Windows "año.txt" in UTF-8
    static const QByteArray NotUtf8Name;

  private:
    QTemporaryDir temporary_;
    QByteArray path_;
};
