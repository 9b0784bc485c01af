/*
 * Serves rows to a view by role, from one vector that is replaced as a whole. Requests pass
 * through At, whose null for an index outside the rows becomes an empty QVariant. A picture not
 * yet known is found by Picture on request and kept in its row.
 */
#include "ui/filesel/NameListModel.h"

#include <algorithm>
#include <climits>

NameListModel::NameListModel(QList<QIcon> pictures, PictureOf pictureOf, QObject* parent)
    : QAbstractListModel(parent),
      pictures_(std::move(pictures)),
      pictureOf_(std::move(pictureOf)) {}

void NameListModel::SetRows(std::vector<Row> rows) {
    beginResetModel();
    // Pointers obtained from At must not be used after this.
    rows_ = std::move(rows);
    endResetModel();
}

int NameListModel::RowCount() const {
    // Qt counts rows in int, so a larger vector is capped instead of overflowing.
    return int(std::min<std::size_t>(rows_.size(), INT_MAX));
}

const NameListModel::Row* NameListModel::At(int row) const {
    return row >= 0 && row < RowCount() ? &rows_[std::size_t(row)] : nullptr;
}

int NameListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowCount();
}

int NameListModel::Picture(const Row& row) const {
    if (row.picture == PictureUnknown && pictureOf_) {
        // The field is mutable so that const calls can store the answer.
        row.picture = pictureOf_(row);
    }
    return row.picture;
}

QVariant NameListModel::data(const QModelIndex& index, int role) const {
    const Row* row = index.isValid() ? At(index.row()) : nullptr;
    if (row == nullptr) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return row->shown;
        case Qt::DecorationRole: {
            const int picture = Picture(*row);
            // PictureUnknown, being -1, fails this test and gives no icon.
            return picture >= 0 && picture < pictures_.size() ? pictures_[picture] : QVariant();
        }
        case NameRole:
            return row->name;
        case PictureRole:
            return Picture(*row);
        case PathRole:
            return row->path;
        case LevelRole:
            return row->level;
        default:
            return {};
    }
}
