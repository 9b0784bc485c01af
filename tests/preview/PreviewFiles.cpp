/*
 * Writes the preview tests' sample files byte for byte and builds numbered text, ending the whole
 * run when a file cannot be written completely, since no test could go on without it.
 */
#include "tests/preview/PreviewFiles.h"

#include <QFile>

QByteArray PreviewFiles::Write(const QString& name, const QByteArray& content) const {
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write a preview test file");
    }
    return QFile::encodeName(file.fileName());
}

QByteArray NumberedLines(int count) {
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        text += "line " + QByteArray::number(i) + '\n';
    }
    return text;
}
