#pragma once
// Why PCRE2 refused a regular expression, in Spanish: the status line says
// what is wrong in the program's own language, whatever PCRE2's code.

#include <string>

namespace engine {

// The reason for a compile error code of PCRE2; a code it does not know
// (a newer PCRE2's) is named by its number.
std::string RegexErrorReason(int code);

}  // namespace engine
