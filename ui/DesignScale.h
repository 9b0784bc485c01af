#pragma once

// The layout is drawn at 120 pixels per inch; Qt's logical pixels are 96 per inch.
// Rounds a design length to the nearest logical pixel.
constexpr int DesignPx(int px) {
    return (px * 4 + 2) / 5;
}
