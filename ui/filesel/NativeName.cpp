#include "ui/filesel/NativeName.h"

#include <QCollator>
#include <QLocale>

namespace {

QLocale CollationLocale() {
    const QLocale interface;
    return interface.language() == QLocale::Spanish ? interface : QLocale(QLocale::Spanish, QLocale::Spain);
}

}  // namespace

const QCollator& NameCollator() {
    static const QCollator collator = [] {
        QCollator spanish(CollationLocale());
        spanish.setCaseSensitivity(Qt::CaseInsensitive);
        spanish.setNumericMode(true);
        return spanish;
    }();
    return collator;
}

bool NameLess(const QString& leftShown, const QByteArray& leftNative, const QString& rightShown,
              const QByteArray& rightNative) {
    const int order = NameCollator().compare(leftShown, rightShown);
    if (order != 0) {
        return order < 0;
    }
    return leftNative < rightNative;
}
