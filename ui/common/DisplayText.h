#pragma once
// How bytes from files and file names are shown in one line of a cell. The
// stored bytes never change; these are display copies.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

#include "engine/Encoding.h"

// A quote as the engine builds it: context bytes, "[", the file's matched
// bytes, "]", context bytes, where the brackets are single ASCII bytes
// whatever the file's encoding. Control characters show as visible symbols,
// so the result never contains a line break.
// - Utf8: UTF-8 where valid, any other byte as its Windows-1252 character.
// - Windows1252: every byte as its Windows-1252 character.
// - Utf16LE, Utf16BE: the three pieces around the brackets decoded apart,
//   aligned on the match's start; a byte left over at either outer end (the
//   radius counts bytes) shows as nothing, an unpaired surrogate as U+FFFD.
QString QuoteDisplayText(const QByteArray& bytes, engine::Encoding encoding);
// The same text, appended to out as UTF-8: for writing files without a
// QString per row.
void AppendQuoteDisplayUtf8(std::string& out, std::string_view bytes, engine::Encoding encoding);

// Text to show for a native file name or path: UTF-8 (the system's code page
// on Windows), a replacement character for each invalid byte, control
// characters as visible symbols. Never turned back into bytes: that would not
// name the same file when the bytes are not valid text.
QString PathDisplayText(const QByteArray& nativePath);
