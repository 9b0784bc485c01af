/*
 * Turns native file names into text fit for display and orders them by that text.
 */
#include "ui/NativeName.h"

namespace {

QString DecodeNative(const QByteArray& nativeName) {
#ifdef _WIN32
    return QString::fromLocal8Bit(nativeName);
#else
    return QString::fromUtf8(nativeName);
#endif
}

}  // namespace

QString DisplayName(const QByteArray& nativeName) {
    QString shown = DecodeNative(nativeName);
    for (QChar& c : shown) {
        const char16_t code = c.unicode();
        // Control characters become their visible Unicode pictures, one for one: a tab (0x09) is
        // shown as U+2409.
        if (code < 0x20) {
            c = QChar(char16_t(0x2400 + code));
        } else if (code == 0x7F) {
            c = QChar(char16_t(0x2421));
        }
    }
    return shown;
}

bool NameLess(const QString& leftShown, const QByteArray& leftNative, const QString& rightShown,
              const QByteArray& rightNative) {
    const int order = leftShown.compare(rightShown, Qt::CaseInsensitive);
    if (order != 0) {
        return order < 0;
    }
    // Names that differ only in case, or decode to the same text, still get a fixed order from
    // their bytes.
    return leftNative < rightNative;
}
