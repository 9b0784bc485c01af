#pragma once
#include <QByteArray>
#include <QTemporaryDir>

// A temporary directory holding every kind of entry the file lists must sort out:
// hidden, executable and upper-case names, a name that is not UTF-8, links, a FIFO and
// subdirectories. Removed with the object.
class SampleDirectory {
  public:
    SampleDirectory();
    ~SampleDirectory();
    SampleDirectory(const SampleDirectory&) = delete;
    SampleDirectory& operator=(const SampleDirectory&) = delete;
    QByteArray Path() const { return path_; }
    QByteArray PathOf(const QByteArray& name) const;

    static const QByteArray NotUtf8Name;  // "a\xf1o.txt", written by a Windows-1252 program

  private:
    QTemporaryDir temporary_;
    QByteArray path_;
};
