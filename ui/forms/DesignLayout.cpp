/*
 * Places a widget by scaling its design edges and adding to each the part of the window's growth
 * that its Follow value asks for. An edge is worked out on its own, so a control whose right edge
 * alone follows gets wider, and one with both edges following moves.
 */
#include "ui/forms/DesignLayout.h"

#include <QWidget>
#include <algorithm>

#include "ui/common/DesignScale.h"

namespace {

int Share(Follow follow, int extra) {
    switch (follow) {
        case Follow::Half:
            // An odd pixel is dropped (101 gives 50), the same for each edge, so neighbours that
            // meet at a half-following edge still meet.
            return extra / 2;
        case Follow::All:
            return extra;
        case Follow::None:
            break;
    }
    return 0;
}

}  // namespace

void PlaceControl(const DesignPlace& place, QSize extra) {
    const int dx = std::max(0, extra.width());
    const int dy = std::max(0, extra.height());
    const QRect& design = place.design;
    const int left = DesignPx(design.x()) + Share(place.left, dx);
    const int top = DesignPx(design.y()) + Share(place.top, dy);
    if (design.isEmpty()) {
        place.widget->move(left, top);
        return;
    }
    // Width and height are scaled on their own, as at the design size.
    const int right = DesignPx(design.x()) + DesignPx(design.width()) + Share(place.right, dx);
    const int bottom = DesignPx(design.y()) + DesignPx(design.height()) + Share(place.bottom, dy);
    place.widget->setGeometry(left, top, right - left, bottom - top);
}
