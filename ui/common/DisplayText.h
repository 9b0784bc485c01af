#pragma once
// How bytes from files and file names are shown in one line of a cell. The
// stored bytes never change; these are display copies.

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Encoding.h"
#include "engine/Engine.h"

// A quote as the engine builds it: context bytes, "[", the file's matched
// bytes, "]", context bytes, where the brackets are single ASCII bytes
// whatever the file's encoding, at the places its shape gives. The three
// pieces are decoded apart; bytes 0x5B and 0x5D elsewhere are only part of
// the text. A cut match shows "…" before its "]". Without a shape the quote
// is decoded whole, with no match marked. Control characters show as visible
// symbols and line breaks as "↵", so the result is always one line.
// - Utf8: UTF-8 where valid, any other byte as its Windows-1252 character.
//   The radius counts bytes, so a character may be cut at either outer end:
//   such a partial sequence shows as nothing, unless the quote holds bytes
//   that are not UTF-8 elsewhere too (then it is text of an older code page).
// - Windows1252: every byte as its Windows-1252 character.
// - Utf16LE, Utf16BE: aligned on the match's start; a byte or an unpaired
//   surrogate left over at either outer end shows as nothing, an unpaired
//   surrogate inside as U+FFFD.
QString QuoteDisplayText(const QByteArray& bytes, engine::Encoding encoding,
                         std::optional<engine::QuoteShape> shape = std::nullopt);
// A byte sequence's match in its quote: as QuoteDisplayText shows it where
// the matched bytes are printable text (UTF-8 without control characters),
// otherwise the bytes in hex inside the brackets ("[EF BB BF]"), so that a
// match never shows as an empty "[]".
QString ByteMatchDisplayText(const QByteArray& bytes, engine::Encoding encoding,
                             engine::QuoteShape shape);
// The same text, appended to out as UTF-8: for writing files without a
// QString per row.
void AppendQuoteDisplayUtf8(std::string& out, std::string_view bytes, engine::Encoding encoding,
                            std::optional<engine::QuoteShape> shape = std::nullopt);

// Text to show for a native file name or path: UTF-8 (the system's code page
// on Windows), a replacement character for each invalid byte, control
// characters as visible symbols and line breaks as "↵". Never turned back into bytes: that would
// not name the same file when the bytes are not valid text.
QString PathDisplayText(const QByteArray& nativePath);

// A count or a size as the user's locale writes it, its digits grouped
// ("24.104.521" in Spanish); plain in the C locale. Copies and exports keep
// plain digits.
QString CountText(qint64 number);
