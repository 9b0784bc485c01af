#pragma once
// The places a search could not read: folders it could not enter, files it
// could not open or read to their end, files on virtual file systems. The
// window keeps them per search command and lists them, with their reasons,
// in "Programa" > "Lugares no leídos..." or from a click on the summary.

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <vector>

#include "search/SearchWindow.h"

class QWidget;

struct SkippedPlace {
    QByteArray path;  // as the file system spells it; a member after " › "
    search::SkipReason reason;
    QString detail{};  // the reason of a place inside a file (SkipReason::Kind::Inside)
};

// Whether the reason makes the place unread (a file a regular expression
// searched only in part was read, and is not).
bool IsUnread(search::SkipReason reason);

// Why, in Spanish: "permiso denegado", "no se pudo entrar: ...".
QString SkipReasonText(search::SkipReason reason);

// The places as a table of two columns, "Ruta" and "Motivo".
class SkippedPlacesModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit SkippedPlacesModel(const std::vector<SkippedPlace>& places, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    const std::vector<SkippedPlace>& places_;
};

// A modal dialog, "Lugares no leídos", that lists the places.
void ShowSkippedPlaces(QWidget* parent, const std::vector<SkippedPlace>& places);
