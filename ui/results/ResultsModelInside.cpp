// Rows inside a file: a member of an archive, the text of a document. The
// block keeps the file's path and the member apart; the Ruta cell joins them.
#include "ui/results/ResultsModel.h"

namespace {

// Between a path and each member component, as the Ruta cell shows them.
const QByteArray& SeparatorBytes() {
    static const QByteArray separator = QString::fromUtf16(ResultsModel::MemberSeparator).toUtf8();
    return separator;
}

}  // namespace

bool ResultsModel::OpenInnerBlock(const QByteArray& path, const Inside& inside, qint64 size,
                                  bool byteSequence, const engine::FileStamp& stamp) {
    QByteArray member;
    for (const QByteArray& component : inside.member) {
        member.append('\0');
        member.append(component);
    }
    const std::uint8_t flags = (inside.text ? InsideText : 0) | (inside.pdf ? InsidePdf : 0);
    if (!OpenBlockOf(path, member, flags, size, byteSequence, stamp)) {
        return false;
    }
    // Counted for good: a block withdrawn later leaves the column in the
    // exports, empty, which is harmless.
    memberBlocks_ += inside.member.isEmpty() ? 0 : 1;
    return true;
}

void ResultsModel::SetMatchPlace(qint64 back, const QString& where, quint32 page) {
    // The last row is the empty one that takes the next match.
    const qint64 modelRow = rows_.size() - 2 - back;
    if (modelRow >= 0 && PositionAt(modelRow) != kNoPosition) {
        textPlaces_.insert(modelRow, TextPlace{where, page});
    }
}

QByteArray ResultsModel::BlockPath(const Block& block) const {
    QByteArray path = Load(block.pathOffset, block.pathLength);
    if (block.memberLength > 0) {
        QByteArray member = Load(block.pathOffset + block.pathLength, block.memberLength);
        path.append(member.replace('\0', SeparatorBytes()));
    }
    return path;
}

QList<QByteArray> ResultsModel::MemberOf(const Block& block) const {
    if (block.memberLength == 0) {
        return {};
    }
    // The stored bytes begin with a NUL: the first part is empty.
    QList<QByteArray> member =
        Load(block.pathOffset + block.pathLength, block.memberLength).split('\0');
    member.removeFirst();
    return member;
}

void ResultsModel::AddInsideLines(const Block& block, qint64 modelRow, QStringList& lines) const {
    if ((block.inside & InsideText) == 0 || PositionAt(modelRow) == kNoPosition) {
        return;
    }
    lines << QStringLiteral("Posición en el texto del documento");
    const auto place = textPlaces_.constFind(modelRow);
    if (place != textPlaces_.cend() && !place->where.isEmpty()) {
        lines << QStringLiteral("Lugar: ") + place->where;
    }
}
