/*
 * Paints the same shapes afresh at five pixel sizes into one QIcon; QPixmap needs the application
 * object to exist first.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap DrawIcon(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Coordinates below span 64 units: at side 16 the factor is 0.25, so a 2-unit pen is half a
    // pixel wide.
    painter.scale(side / 64.0, side / 64.0);

    painter.setPen(QPen(QColor(0x4a, 0x4a, 0x4a), 2));
    painter.setBrush(QColor(0xf4, 0xf1, 0xe8));
    painter.drawRoundedRect(QRectF(10, 4, 36, 48), 3, 3);
    painter.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 2));
    painter.drawLine(16, 14, 40, 14);
    painter.drawLine(16, 20, 36, 20);
    painter.drawLine(16, 26, 40, 26);
    painter.fillRect(QRectF(15, 31, 14, 6), QColor(0xf2, 0xc2, 0x30));
    // Otherwise the page's fill, still set, would cover what lies inside the ring.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x1f, 0x5f, 0x99), 4));
    painter.drawEllipse(QPointF(40, 40), 11, 11);
    painter.setPen(QPen(QColor(0x1f, 0x5f, 0x99), 6, Qt::SolidLine, Qt::RoundCap));
    // Starts at the ring's edge; the round cap ends near 61, within the 64.
    painter.drawLine(48, 48, 58, 58);
    return pixmap;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int side : {16, 32, 48, 64, 128}) {
        icon.addPixmap(DrawIcon(side));
    }
    return icon;
}
