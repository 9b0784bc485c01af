#pragma once
#include <QIcon>

// The program's icon, drawn in code so that no image plugin is needed; the
// same picture as tivoza.svg, which the desktop entry uses.
QIcon AppIcon();
