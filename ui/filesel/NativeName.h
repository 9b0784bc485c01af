#pragma once
#include <QByteArray>
#include <QString>

class QCollator;

// File names and paths travel through the program as the file system's own bytes;
// a QString copy is made only to show them. Turning the shown text back into bytes
// would not give the same file for names that are not valid text.

// PathDisplayText(name), sooner for the usual names: the lists show every name of a
// directory, so this runs once per entry.
QString ShownName(const QByteArray& name);

// The collation of names in the file lists: that of the user interface's language when
// it is Spanish, otherwise Spanish of Spain. Accents sort with their letter, letter case
// is ignored and runs of digits sort by their value. A collator is for one thread at a
// time (it prepares itself at its first comparison): this one is the window thread's;
// work on another thread makes its own with MakeNameCollator.
const QCollator& NameCollator();
QCollator MakeNameCollator();

// Order of names in the file lists: the shown texts by the collator; names that it
// finds equal (they differ in letter case only, or in bytes shown alike) follow their
// raw bytes, so that the order is total and stable.
bool NameLess(const QCollator& collator, const QString& leftShown, const QByteArray& leftNative,
              const QString& rightShown, const QByteArray& rightNative);
// The same by NameCollator, on the window's thread.
bool NameLess(const QString& leftShown, const QByteArray& leftNative, const QString& rightShown,
              const QByteArray& rightNative);
