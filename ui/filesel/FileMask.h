#pragma once
#include <QByteArray>
#include <QString>

// Whether a file name matches one of the ';'-separated masks. '*' stands for any run of
// characters, '?' for one character; letter case is ignored. As in the masks of the
// Windows file dialogs, a mask ending in ".*" also matches names without that dot:
// "*.*" matches every name, "read.*" also matches "read". Empty masks match nothing.
bool MatchesMask(const QByteArray& name, const QString& masks);
