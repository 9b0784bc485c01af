#include "ui/filesel/NativeName.h"

bool NameLess(const QString& leftShown, const QByteArray& leftNative, const QString& rightShown,
              const QByteArray& rightNative) {
    const int order = leftShown.compare(rightShown, Qt::CaseInsensitive);
    if (order != 0) {
        return order < 0;
    }
    return leftNative < rightNative;
}
