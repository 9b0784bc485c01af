#pragma once
// Placing controls drawn at fixed design coordinates in a window that may grow past its
// design size. A QLayout would move them even at the design size; this keeps them
// exactly where they were drawn there, and lets each edge follow the growth.

#include <QRect>
#include <QSize>

class QWidget;

// How far an edge follows the extra width (left and right edges) or the extra height
// (top and bottom edges) of the window: not at all, half of it, or all of it.
enum class Follow : unsigned char { None, Half, All };

struct DesignPlace {
    QWidget* widget;
    // At the design resolution (DesignScale.h). An empty rectangle only gives the place
    // of a control that sizes itself, such as a label.
    QRect design;
    Follow left = Follow::None;
    Follow top = Follow::None;
    Follow right = Follow::None;
    Follow bottom = Follow::None;
};

// Places the control for a window that is `extra` larger than its design size (in
// logical pixels; negative parts count as none). At no extra the control sits exactly at
// its design place.
void PlaceControl(const DesignPlace& place, QSize extra);
