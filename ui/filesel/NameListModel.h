#pragma once
#include <QAbstractListModel>
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

// The rows of a file-selection list. The rows come in one reset, already in order, so
// that a view takes time in proportion to their number: a sorted list widget searched
// its items at every insertion and needed minutes for a large folder.
class NameListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int NameRole = Qt::UserRole;         // QByteArray: the name's bytes
    static constexpr int PictureRole = Qt::UserRole + 1;  // int: index into the pictures
    static constexpr int PathRole = Qt::UserRole + 2;     // QByteArray: the path it stands for
    static constexpr int LevelRole = Qt::UserRole + 3;    // int: indent level, 0 for none

    // A row's picture that costs a look at the file: found out when a view first shows
    // the row, or asks for it.
    static constexpr int PictureUnknown = -1;

    struct Row {
        QByteArray name;          // the file system's exact bytes
        QString shown;            // PathDisplayText(name)
        QByteArray path;          // where the list needs one
        mutable int picture = 0;  // PictureUnknown until PictureOf has told
        int level = 0;
    };
    using PictureOf = std::function<int(const Row& row)>;

    // pictureOf is asked for the rows stored with PictureUnknown.
    explicit NameListModel(QList<QIcon> pictures, PictureOf pictureOf = nullptr,
                           QObject* parent = nullptr);

    void SetRows(std::vector<Row> rows);
    int RowCount() const;
    // Nothing for a row out of range.
    const Row* At(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    int Picture(const Row& row) const;

    QList<QIcon> pictures_;
    PictureOf pictureOf_;
    std::vector<Row> rows_;
};
