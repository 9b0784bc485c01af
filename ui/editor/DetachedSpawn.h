#pragma once
#include <QByteArray>
#include <QList>

// Unix: starts arguments[0] (looked for in PATH when it holds no '/') with the rest as its
// arguments, byte for byte, in a session of its own, as a grandchild that init adopts, so
// that it neither becomes a zombie nor dies with this program. False when it could not be
// started. What QProcess::startDetached does, for arguments that are not text.
bool SpawnDetached(const QList<QByteArray>& arguments);
