#pragma once
// The window's design gives its sizes in pixels for a text 16 pixels high (drawn at
// 120 pixels per inch, text height 16). Every such size is scaled by the height of the
// desktop's font, the application's font, so that the window at its design size looks
// as drawn at any font size and any screen resolution.

class QFont;

// The factor for a font: its text height over the design's 16 pixels.
double DesignScaleFor(const QFont& font);
// The factor for the application's font as it is now.
double DesignScale();
// A design size in logical pixels at the application's font.
int DesignPx(int px);
