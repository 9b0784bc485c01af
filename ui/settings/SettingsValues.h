#pragma once
// Reading values back from a settings file that anyone may have edited: each reader
// returns nothing when the stored value is missing or is not what was written, so that
// the caller falls back to its default for that value alone.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <optional>

namespace settings {

// "true" or "false" (as QSettings writes them), or 1 or 0; anything else is nothing.
std::optional<bool> ReadBool(const QSettings& file, const QString& key);
// A whole number within [min, max].
std::optional<int> ReadInt(const QSettings& file, const QString& key, int min, int max);
// Numbers separated by ',', as WriteIntList writes them, each nothing where it is not a
// number; an empty list when the key is missing.
QList<std::optional<int>> ReadIntList(const QSettings& file, const QString& key);
void WriteIntList(QSettings& file, const QString& key, const QList<int>& values);
std::optional<QString> ReadString(const QSettings& file, const QString& key, qsizetype maxLength);
// A list of strings; a lone string counts as a list of one.
std::optional<QStringList> ReadStringList(const QSettings& file, const QString& key);
std::optional<QList<QByteArray>> ReadByteArrayList(const QSettings& file, const QString& key);
void WriteByteArrayList(QSettings& file, const QString& key, const QList<QByteArray>& values);
std::optional<QRect> ReadRect(const QSettings& file, const QString& key);

}  // namespace settings
