#pragma once
// Word characters, as "Palabras completas" and a regular expression's \w see
// them: Unicode letters and numbers, and '_' (PCRE2's \w with Unicode
// properties). A byte that does not form a valid character in its encoding
// is no word character.

#include <cstdint>

#include "engine/Encoding.h"

namespace engine {

bool IsWordChar(char32_t c);

// Whether the last character of bytes[0, count), read in `encoding`, is a word
// character: the one just before a match that starts at bytes + count. The
// bytes are those just before the match, at most 4; none at the file's start.
bool WordCharBefore(const unsigned char* bytes, int count, Encoding encoding);
// Whether the first character of bytes[0, count) is one: the one just after a
// match that ends at bytes. None at the file's end.
bool WordCharAfter(const unsigned char* bytes, int count, Encoding encoding);

}  // namespace engine
