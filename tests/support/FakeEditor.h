#pragma once
#include <QByteArray>
#include <QFile>

// Writes at `script` a program that writes each of its arguments on a line of
// `record`, which appears whole once the program is done; returns `script`.
inline QByteArray WriteFakeEditor(const QByteArray& script, const QByteArray& record) {
    QFile file(QFile::decodeName(script));
    if (file.open(QIODevice::WriteOnly)) {
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                   ".part'\nmv '" + record + ".part' '" + record + "'\n");
    }
    file.close();
    QFile::setPermissions(QFile::decodeName(script),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}
