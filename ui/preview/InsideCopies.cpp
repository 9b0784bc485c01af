/*
 * Turns a place inside a file, given as path, member and text flag, into a file on disk, one for
 * each key. CopyOf looks the key up, reads the bytes on a miss and passes them to Store, which
 * writes them and records the path; ReadAsOwnFile only looks up. An empty path means there is no
 * copy. The folder, map and counter are touched under the mutex, the slow read outside it.
 */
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
        // The NUL keeps members {"ab", "c"} and {"a", "bc"} of one archive apart; the closing
        // letter separates a document's text from its bytes.
        key += '\0' + component;
    }
    key += '\0';
    key += text ? 't' : 'b';
    return key;
}

QByteArray InsideCopies::MadeCopyOf(const QByteArray& path, const QList<QByteArray>& member,
                                    bool text) const {
    const std::lock_guard lock(mutex_);
    return copies_.value(Key(path, member, text));
}

QByteArray InsideCopies::CopyOf(const QByteArray& path, const QList<QByteArray>& member, bool text,
                                QString& failure, const std::atomic<bool>* stop) {
    const QByteArray key = Key(path, member, text);
    if (QByteArray made = MadeCopyOf(path, member, text); !made.isEmpty()) {
        return made;
    }
    if (BeforeCopy) {
        BeforeCopy(member);
    }
    std::vector<std::string> parts;
    for (const QByteArray& component : member) {
        parts.push_back(component.toStdString());
    }
    // Read without the lock: two copies of one place may then be made at
    // once, and the first one kept.
    const search::InsideBytes read = search::ReadInside(path.toStdString(), parts, text, stop);
    // Tested before the result is looked at, so that bytes cut short by a stop are not stored as a
    // finished copy.
    if (stop != nullptr && stop->load()) {
        failure = QStringLiteral("detenido");
        return {};
    }
    // Text that came with a failure is still kept as far as it got; a member's bytes are refused
    // then, even if some arrived.
    if (!read.failure.empty() && (read.bytes.empty() || !text)) {
        failure = QString::fromStdString(read.failure);
        return {};
    }
    return Store(key, member.isEmpty() ? path : member.last(), text, read.bytes, failure);
}

QByteArray InsideCopies::Store(const QByteArray& key, const QByteArray& last, bool text,
                               const std::string& bytes, QString& failure) {
    const std::lock_guard lock(mutex_);
    // Another thread may have stored this key since CopyOf looked; its file wins and these bytes
    // are dropped.
    if (const auto made = copies_.constFind(key); made != copies_.cend()) {
        return *made;
    }
    if (!folder_) {
        folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tivoza-XXXXXX");
    }
    // A folder of its own for each copy keeps the member's own name, which
    // tells the desktop what program opens it.
    const QString own = folder_->filePath(QString::number(++made_));
    // Without a slash lastIndexOf gives -1, so the whole name is taken. The text of "docs/a.pdf"
    // becomes "a.pdf.txt".
    QByteArray name = last.mid(last.lastIndexOf('/') + 1);
    if (text) {
        name += ".txt";
    }
    const QString file = own + '/' + QFile::decodeName(name);
    QFile out(file);
    // The folder must exist before the file is opened. On failure nothing enters copies_, so a
    // later call tries again under a new number.
    if (!folder_->isValid() || !QDir().mkpath(own) || !out.open(QIODevice::WriteOnly) ||
        out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        failure = QStringLiteral("no se pudo copiar en la carpeta temporal");
        return {};
    }
    out.close();
    out.setPermissions(QFileDevice::ReadOwner);
    const QByteArray copy = QFile::encodeName(file);
    copies_.insert(key, copy);
    return copy;
}

bool LiesInside(const ResultsModel::Match& match) {
    return !match.member.isEmpty() || match.inText;
}

// The member and inText stay set, so LiesInside still holds afterwards: calling ReadAsOwnFile
// again would look for a copy of the copy.
void ReadFromCopy(ResultsModel::Match& match, const QByteArray& copy) {
    match.path = copy;
    match.stamp = {};
    match.fileGridRow = -2;  // another row's read gets its own path again
}

bool ReadAsOwnFile(ResultsModel::Match& match) {
    if (!LiesInside(match)) {
        return true;
    }
    const QByteArray copy =
        InsideCopies::Program().MadeCopyOf(match.path, match.member, match.inText);
    if (copy.isEmpty()) {
        return false;
    }
    ReadFromCopy(match, copy);
    return true;
}
