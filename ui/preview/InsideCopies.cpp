#include "ui/preview/InsideCopies.h"

#include <QDir>
#include <QFile>

#include "search/InsideCopy.h"

InsideCopies& InsideCopies::Program() {
    // Destroyed at exit: the folder and the copies go with it.
    static InsideCopies copies;
    return copies;
}

QByteArray InsideCopies::Key(const QByteArray& path, const QList<QByteArray>& member, bool text) {
    QByteArray key = path;
    for (const QByteArray& component : member) {
        key += '\0' + component;
    }
    key += '\0';
    key += text ? 't' : 'b';
    return key;
}

QByteArray InsideCopies::MadeCopyOf(const QByteArray& path, const QList<QByteArray>& member,
                                    bool text) const {
    return copies_.value(Key(path, member, text));
}

QByteArray InsideCopies::CopyOf(const QByteArray& path, const QList<QByteArray>& member, bool text,
                                QString& failure) {
    const QByteArray key = Key(path, member, text);
    if (const auto made = copies_.constFind(key); made != copies_.cend()) {
        return *made;
    }
    std::vector<std::string> parts;
    for (const QByteArray& component : member) {
        parts.push_back(component.toStdString());
    }
    const search::InsideBytes read = search::ReadInside(path.toStdString(), parts, text);
    if (!read.failure.empty() && (read.bytes.empty() || !text)) {
        failure = QString::fromStdString(read.failure);
        return {};
    }
    if (!folder_) {
        folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tivoza-XXXXXX");
    }
    // A folder of its own for each copy keeps the member's own name, which
    // tells the desktop what program opens it.
    const QString own = folder_->filePath(QString::number(++made_));
    const QByteArray last = member.isEmpty() ? path : member.last();
    QByteArray name = last.mid(last.lastIndexOf('/') + 1);
    if (text) {
        name += ".txt";
    }
    const QString file = own + '/' + QFile::decodeName(name);
    QFile out(file);
    if (!folder_->isValid() || !QDir().mkpath(own) || !out.open(QIODevice::WriteOnly) ||
        out.write(read.bytes.data(), qint64(read.bytes.size())) != qint64(read.bytes.size())) {
        failure = QStringLiteral("no se pudo copiar en la carpeta temporal");
        return {};
    }
    out.close();
    out.setPermissions(QFileDevice::ReadOwner);
    const QByteArray copy = QFile::encodeName(file);
    copies_.insert(key, copy);
    return copy;
}

bool ReadAsOwnFile(ResultsModel::Match& match, bool make, QString* failure) {
    if (match.member.isEmpty() && !match.inText) {
        return true;
    }
    InsideCopies& copies = InsideCopies::Program();
    QString why;
    const QByteArray copy = make ? copies.CopyOf(match.path, match.member, match.inText, why)
                                 : copies.MadeCopyOf(match.path, match.member, match.inText);
    if (failure != nullptr) {
        *failure = why;
    }
    if (copy.isEmpty()) {
        return false;
    }
    match.path = copy;
    match.stamp = {};
    match.fileGridRow = -2;  // another row's read gets its own path again
    return true;
}
