#pragma once
// How many more files and directories the process may hold open at once. A
// search keeps handles on folders ahead of its workers; under the usual
// desktop limit of 1,024 descriptors a wide tree would otherwise run out, and
// files would be left unread for want of a descriptor, not for any fault of
// theirs.

#include <cstddef>

namespace walk {

// Raises the soft limit on open descriptors to the hard one, as a program
// that reads many files at once should at its start. Does nothing where the
// system has no such limit.
void RaiseOpenFileLimit();

// Descriptors the process may still open under its soft limit: the limit
// less those open now. Large where the system sets no limit.
std::size_t OpenFilesLeft();

}  // namespace walk
