#pragma once
#include <QByteArray>
#include <QString>

// File names and paths travel through the program as the file system's own bytes;
// a QString copy is made only to show them. Turning the shown text back into bytes
// would not give the same file for names that are not valid text.

// Order of names in the file lists: the shown texts compared without regard to letter
// case (simple Unicode case folding, then UTF-16 code unit by code unit, as
// QString::compare does); names that only differ in letter case, or in bytes shown alike,
// follow their raw bytes, so that the order is total and stable.
bool NameLess(const QString& leftShown, const QByteArray& leftNative, const QString& rightShown,
              const QByteArray& rightNative);
