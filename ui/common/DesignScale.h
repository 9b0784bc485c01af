#pragma once
// The window's layout is drawn at 120 pixels per inch; Qt's logical pixels
// are 96 per inch, and Qt scales them to the screen itself.

#include <QtGlobal>

constexpr int DesignPx(int px) {
    return qRound(px * 96.0 / 120.0);
}
