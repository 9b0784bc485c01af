#pragma once
#include <QByteArray>

class TForm1;

// Shows the path the program was started with: a directory in the volume box and
// both lists; any other file in its folder, selected in the file list. A path that
// is missing or cannot be read leaves the window on its start-up directory and
// says so in the status line. The path keeps its exact bytes throughout.
void ShowStartPath(TForm1& window, const QByteArray& path);
