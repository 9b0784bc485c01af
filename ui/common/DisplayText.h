#pragma once
// How bytes from files and file names are shown in one line of a cell. The
// stored bytes never change; these are display copies.

#include <QByteArray>
#include <QString>

// UTF-8 where valid, any other byte as its Windows-1252 character, control
// characters as visible symbols: the result never contains a line break.
QString QuoteDisplayText(const QByteArray& bytes);

// Text to show for a native file name or path: UTF-8 (the system's code page
// on Windows), a replacement character for each invalid byte, control
// characters as visible symbols. Never turned back into bytes: that would not
// name the same file when the bytes are not valid text.
QString PathDisplayText(const QByteArray& nativePath);
