#pragma once
#include <QByteArray>
#include <optional>

class TForm1;

// Shows the path the program was started with: a directory in the volume box and
// both lists; any other file in its folder, selected in the file list. A path that
// is missing or cannot be read leaves the window where it was and says so, and
// why, in the status line; false then. The path keeps its exact bytes
// throughout.
bool ShowStartPath(TForm1& window, const QByteArray& path);

// What the window shows at start: the path given on the command line wins;
// without one, the last folder shown, if it can still be shown; else the
// start-up directory stays. Only the path given is said to be missing.
void ShowStartFolder(TForm1& window, const std::optional<QByteArray>& commandLinePath,
                     const QByteArray& lastFolder);
