#include "ui/common/DesignScale.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtMath>

namespace {

constexpr double kDesignTextHeight = 16.0;

}  // namespace

double DesignScaleFor(const QFont& font) {
    return QFontMetricsF(font).height() / kDesignTextHeight;
}

// Measured at every call, so that a change of the desktop's font is followed at once; the
// application's font keeps its measures, so a call costs a fraction of a microsecond.
double DesignScale() {
    return DesignScaleFor(QGuiApplication::font());
}

int DesignPx(int px) {
    return qRound(px * DesignScale());
}
