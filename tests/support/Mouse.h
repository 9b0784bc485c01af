#pragma once
#include <QPoint>
#include <QtTest>

// A double click as a window system delivers it: press, release, double click, release.
// QTest::mouseDClick alone sends only the third event, which item views do not take for
// a double click on an item.
inline void DoubleClick(QWidget* widget, QPoint position) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
}
