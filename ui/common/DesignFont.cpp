#include "ui/common/DesignFont.h"

#include "ui/common/DesignScale.h"

// "Arial" is missing on most Linux systems; the next faces have much the same
// widths, so the texts fit where they were laid out.
QFont DesignFont(const QStringList& families, int designHeight, bool bold, bool italic) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(DesignPx(designHeight));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
