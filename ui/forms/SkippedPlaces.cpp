#include "ui/forms/SkippedPlaces.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <cerrno>

#include "ui/common/DisplayText.h"

namespace {

// The system's words for the common causes, in Spanish; qt_error_string's
// (the system's own language) otherwise.
QString ErrorText(int error) {
    struct Known {
        int code;
        const char* text;
    };
    static constexpr Known kKnown[] = {
        {EACCES, "permiso denegado"},
        {EPERM, "operación no permitida"},
        {ENOENT, "ya no existe"},
        {EIO, "error de entrada/salida"},
        {ELOOP, "demasiados enlaces simbólicos"},
        {ENAMETOOLONG, "el nombre es demasiado largo"},
        {EMFILE, "hay demasiados archivos abiertos"},
        {ENFILE, "hay demasiados archivos abiertos"},
        {ENOMEM, "no queda memoria"},
        {ENOTDIR, "una parte de la ruta no es una carpeta"},
    };
    for (const Known& known : kKnown) {
        if (known.code == error) {
            return QString::fromUtf8(known.text);
        }
    }
    return qt_error_string(error);
}

QString WithCause(const char* what, int error) {
    const QString text = QString::fromUtf8(what);
    return error == 0 ? text : text + QStringLiteral(": ") + ErrorText(error);
}

}  // namespace

bool IsUnread(search::SkipReason reason) {
    return reason.kind != search::SkipReason::Kind::PartlySearched &&
           reason.kind != search::SkipReason::Kind::MatchesCut;
}

QString SkipReasonText(search::SkipReason reason) {
    using Kind = search::SkipReason::Kind;
    switch (reason.kind) {
        case Kind::VirtualFileSystem:
            return QStringLiteral("sistema de archivos virtual: no se lee");
        case Kind::CannotOpen:
            return WithCause("no se pudo abrir", reason.error);
        case Kind::CannotEnter:
            return WithCause("no se pudo entrar", reason.error);
        case Kind::ReadFailed:
            return WithCause("no se pudo leer entero", reason.error);
        case Kind::MatchesCut:
            return QStringLiteral("una coincidencia pudo pasar de 64 KiB y se cortó");
        case Kind::Inside:
            return QStringLiteral("no se pudo leer por dentro");
        case Kind::PartlySearched:
            break;
    }
    return QStringLiteral("la expresión regular no se pudo probar en todo el texto");
}

SkippedPlacesModel::SkippedPlacesModel(const std::vector<SkippedPlace>& places, QObject* parent)
    : QAbstractTableModel(parent), places_(places) {}

int SkippedPlacesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(places_.size());
}

int SkippedPlacesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant SkippedPlacesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const SkippedPlace& place = places_[static_cast<std::size_t>(index.row())];
    if (index.column() == 0) {
        return PathDisplayText(place.path);
    }
    return place.detail.isEmpty() ? SkipReasonText(place.reason) : place.detail;
}

QVariant SkippedPlacesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return section == 0 ? QStringLiteral("Ruta") : QStringLiteral("Motivo");
}

void ShowSkippedPlaces(QWidget* parent, const std::vector<SkippedPlace>& places) {
    QDialog dialog(parent);
    dialog.setObjectName("LugaresNoLeidos");
    dialog.setWindowTitle(QStringLiteral("Lugares no leídos"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new QTableView(&dialog);
    table->setObjectName("LugaresTabla");
    table->setAccessibleName(QStringLiteral("Lugares no leídos"));
    table->setModel(new SkippedPlacesModel(places, table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeColumnToContents(0);
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(parent != nullptr ? parent->size() * 3 / 4 : QSize(640, 360));
    dialog.exec();
}
