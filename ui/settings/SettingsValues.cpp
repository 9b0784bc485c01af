/*
 * Converts between QSettings values and typed ones, going by the type the variant holds or by
 * parsing its text. INI files hand plain values back as strings, so bools and numbers are read
 * through their text, while byte arrays and rectangles must arrive with their own type. The two
 * list readers that check elements one by one differ: ReadIntList keeps a gap for a bad element,
 * ReadByteArrayList drops it.
 */
#include "ui/settings/SettingsValues.h"

#include <QVariant>

namespace settings {

std::optional<bool> ReadBool(const QSettings& file, const QString& key) {
    const QVariant value = file.value(key);
    // A value set in this run may still be a real bool; one read from an INI file is text.
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    const QString text = value.toString().trimmed();
    if (text == u"true" || text == u"1") {
        return true;
    }
    if (text == u"false" || text == u"0") {
        return false;
    }
    return std::nullopt;
}

std::optional<int> ReadInt(const QSettings& file, const QString& key, int min, int max) {
    bool ok = false;
    // A missing key gives an empty text, which fails to parse and so ends as nothing. Out of range
    // is refused, not clamped.
    const int value = file.value(key).toString().trimmed().toInt(&ok);
    if (!ok || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

QList<std::optional<int>> ReadIntList(const QSettings& file, const QString& key) {
    const QVariant value = file.value(key);
    // INI files hand a list written as "1,2,3" back as a list of strings.
    const QStringList parts = value.typeId() == QMetaType::QStringList
                                  ? value.toStringList()
                                  : value.toString().split(u',', Qt::SkipEmptyParts);
    QList<std::optional<int>> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        // A bad part keeps its place, so later numbers stay at their index: "10,x,30" gives 10,
        // nothing, 30.
        numbers.append(ok ? std::optional<int>(number) : std::nullopt);
    }
    return numbers;
}

void WriteIntList(QSettings& file, const QString& key, const QList<int>& values) {
    QStringList parts;
    for (int value : values) {
        parts.append(QString::number(value));
    }
    file.setValue(key, parts.join(u','));
}

std::optional<QString> ReadString(const QSettings& file, const QString& key, qsizetype maxLength) {
    const QVariant value = file.value(key);
    // An unquoted comma in an edited INI file turns the value into a list, which is refused here.
    if (value.typeId() != QMetaType::QString || value.toString().size() > maxLength) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QStringList> ReadStringList(const QSettings& file, const QString& key) {
    const QVariant value = file.value(key);
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList();
    }
    if (value.typeId() == QMetaType::QString) {
        return QStringList{value.toString()};
    }
    return std::nullopt;
}

// Each as a QByteArray value of its own, which the INI format keeps byte for byte;
// a list of them would be written as a list of strings.
std::optional<QList<QByteArray>> ReadByteArrayList(const QSettings& file, const QString& key) {
    // The upper bound keeps an edited count from making the loop run on; a count outside 0 to 1000
    // gives nothing.
    const std::optional<int> count = ReadInt(file, key + QStringLiteral("/count"), 0, 1000);
    if (!count) {
        return std::nullopt;
    }
    QList<QByteArray> values;
    for (int i = 0; i < *count; ++i) {
        const QVariant value = file.value(key + QStringLiteral("/%1").arg(i));
        if (value.typeId() != QMetaType::QByteArray) {
            continue;  // this one is lost; the others stand
        }
        values.append(value.toByteArray());
    }
    return values;
}

void WriteByteArrayList(QSettings& file, const QString& key, const QList<QByteArray>& values) {
    // Removes the entries below the key too: after a list of three, writing one would otherwise
    // leave "/1" and "/2" behind.
    file.remove(key);
    file.setValue(key + QStringLiteral("/count"), int(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        file.setValue(key + QStringLiteral("/%1").arg(i), values[i]);
    }
}

std::optional<QRect> ReadRect(const QSettings& file, const QString& key) {
    const QVariant value = file.value(key);
    if (value.typeId() != QMetaType::QRect) {
        return std::nullopt;
    }
    return value.toRect();
}

}  // namespace settings
