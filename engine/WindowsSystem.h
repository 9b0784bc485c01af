#pragma once
// Where the program meets the Windows API. Inside, paths are UTF-8 byte
// strings as on every other system; the API takes UTF-16. Every conversion
// between the two happens here, and so does the one from the system's error
// codes to the errno values the rest of the program reports.
#ifdef _WIN32

#include <string>
#include <string_view>

namespace engine::windows {

std::wstring ToUtf16(std::string_view utf8);
std::string ToUtf8(std::wstring_view utf16);

// The path as the API's wide functions take it, with no length limit: made
// absolute, '/' turned into '\', and given the "\\?\" prefix ("\\?\UNC\" for a
// share, \\server\share\...). A path that already has the prefix is kept.
std::wstring SystemPath(std::string_view utf8);

// Opens `name` (one component) of the open `directory` with NtCreateFile,
// the system's own open relative to a handle: no path is looked up, so a
// directory at any depth is reached (the Win32 API has no such call; Wine's
// GetFinalPathNameByHandleW stops at MAX_PATH). `access` and `options` are
// NtCreateFile's (FILE_DIRECTORY_FILE, FILE_NON_DIRECTORY_FILE,
// FILE_OPEN_REPARSE_POINT...); the handle is synchronous, and shares reading,
// writing and deleting with every other program. Null on failure, with errno
// set.
void* OpenRelative(void* directory, std::wstring_view name, unsigned long access,
                   unsigned long options);

// The full path of an open file or directory, in the "\\?\" form, which has
// no length limit; empty when it cannot be read (see LastErrno).
std::wstring HandlePath(void* handle);

// The errno value for a Windows error code (GetLastError): ENOENT for a file,
// path or share that is not there, EACCES for a refusal, EBUSY for a file
// another program holds without sharing, ENODEV for a drive that is not ready,
// ENAMETOOLONG, ENOTDIR, EMFILE, ENOMEM; EIO for anything else.
int ErrnoFromSystem(unsigned long error);
// The same for the calling thread's last error, which it also stores in errno.
int LastErrno();

}  // namespace engine::windows

#endif
