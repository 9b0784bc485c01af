#pragma once
// Fonts of the window layout, at the design's character heights.

#include <QFont>
#include <QStringList>

// A font of the first installed family of the list, at a character height
// given in design pixels.
QFont DesignFont(const QStringList& families, int designHeight, bool bold, bool italic);
