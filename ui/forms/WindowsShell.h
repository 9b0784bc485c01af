#pragma once
// Opening through the Windows shell: a file or folder with the program Explorer
// associates with it (ShellExecuteW), and a file shown selected in its folder
// by Explorer. Paths are the program's native bytes (UTF-8 there).
#ifdef _WIN32
#include <QByteArray>

namespace windowsshell {

// False when the shell found nothing to open it with, or it is not there.
bool Open(const QByteArray& path);
// False when Explorer could not be started.
bool ShowSelected(const QByteArray& file);

}  // namespace windowsshell
#endif
