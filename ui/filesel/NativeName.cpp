#include "ui/filesel/NativeName.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

#include "ui/common/DisplayText.h"

namespace {

QLocale CollationLocale() {
    const QLocale interface;
    return interface.language() == QLocale::Spanish ? interface : QLocale(QLocale::Spanish, QLocale::Spain);
}

}  // namespace

// Valid UTF-8 without control characters shows as it decodes. Anything else (a byte that
// is no text, a control character, a line separator, U+FFFD itself) takes
// PathDisplayText's own way.
QString ShownName(const QByteArray& name) {
#ifdef _WIN32
    return PathDisplayText(name);  // names there are UTF-8 from the system's UTF-16
#else
    bool ascii = true;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return PathDisplayText(name);
        }
        ascii = ascii && byte < 0x80;
    }
    if (ascii) {
        return QString::fromLatin1(name);
    }
    QString shown = QString::fromUtf8(name);
    const bool plain = std::none_of(shown.cbegin(), shown.cend(), [](QChar c) {
        const char16_t unit = c.unicode();
        return (unit >= 0x80 && unit < 0xA0) || unit == 0x2028 || unit == 0x2029 || unit == 0xFFFD;
    });
    return plain ? shown : PathDisplayText(name);
#endif
}

QCollator MakeNameCollator() {
    QCollator spanish(CollationLocale());
    spanish.setCaseSensitivity(Qt::CaseInsensitive);
    spanish.setNumericMode(true);
    return spanish;
}

// Not one for each thread through thread_local: with MinGW's runtime, a thread that
// made such an object damages the heap as it ends.
const QCollator& NameCollator() {
    static const QCollator collator = MakeNameCollator();
    return collator;
}

bool NameLess(const QCollator& collator, const QString& leftShown, const QByteArray& leftNative,
              const QString& rightShown, const QByteArray& rightNative) {
    const int order = collator.compare(leftShown, rightShown);
    if (order != 0) {
        return order < 0;
    }
    return leftNative < rightNative;
}

bool NameLess(const QString& leftShown, const QByteArray& leftNative, const QString& rightShown,
              const QByteArray& rightNative) {
    return NameLess(NameCollator(), leftShown, leftNative, rightShown, rightNative);
}
