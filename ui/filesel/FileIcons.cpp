#include "ui/filesel/FileIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace {

// The drawings below are laid out on 13 pixels, pixel by pixel; an icon never
// grows past its pictures, so the list shows them at this size whatever its icon size.
constexpr int IconSide = 13;

QPixmap BlankPixmap() {
    QPixmap pixmap(IconSide, IconSide);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QIcon DocumentIcon() {
    QPixmap pixmap = BlankPixmap();
    QPainter painter(&pixmap);
    const QPolygon sheet(
        {QPoint(2, 0), QPoint(7, 0), QPoint(10, 3), QPoint(10, 12), QPoint(2, 12)});
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawPolygon(sheet);
    painter.drawPolyline(QPolygon({QPoint(7, 0), QPoint(7, 3), QPoint(10, 3)}));
    painter.setPen(QColor(150, 150, 150));
    for (int y = 5; y <= 9; y += 2) {
        painter.drawLine(4, y, 8, y);
    }
    painter.end();
    return QIcon(pixmap);
}

QIcon ProgramIcon() {
    QPixmap pixmap = BlankPixmap();
    QPainter painter(&pixmap);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawRect(0, 1, 12, 10);
    painter.fillRect(1, 2, 11, 2, QColor(0, 0, 128));
    painter.fillRect(9, 2, 2, 1, Qt::white);
    painter.end();
    return QIcon(pixmap);
}
