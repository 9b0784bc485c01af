/*
 * Presents the flat rows of the folder list as a tree, working out parents and children from the
 * rows' levels whenever they are asked for. Qt gets a DirectoryTree for the list from Factory, and
 * the tree and its items reach each other's rows through ItemOf. That function makes one
 * DirectoryItem per list and row and remembers its id in a map shared by all lists. An item knows
 * its folder only by row number, so any change of rows drops that list's items. Focus and
 * selection events are sent through these same items.
 */
#include "ui/filesel/DirectoryListAccessible.h"

#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QPointer>
#include <map>
#include <utility>

#include "ui/filesel/DirectoryListBox.h"

namespace {

// Dynamic property set on a list once its signals are connected, so that ItemOf connects them a
// single time.
constexpr const char* kWatched = "tivozaAccessibleItemsWatched";

int LevelOf(const DirectoryListBox& list, int row) {
    return list.model()->index(row, 0).data(DirectoryListBox::LevelRole).toInt();
}

// The row's parent: the nearest row above it one level less deep; -1 for the tree.
int ParentRow(const DirectoryListBox& list, int row) {
    const int level = LevelOf(list, row);
    // Siblings and deeper rows in between are passed over. With levels 0, 1, 2, 2, row 3 skips row
    // 2 and finds row 1.
    for (int above = row - 1; above >= 0; --above) {
        if (LevelOf(list, above) < level) {
            return above;
        }
    }
    return -1;
}

// The rows whose parent is `parent` (-1: the tree's own), in order.
QList<int> ChildRows(const DirectoryListBox& list, int parent) {
    QList<int> rows;
    // A folder's descendants follow it without a gap, so the first row as shallow as the parent
    // ends the search. With levels 0, 1, 2, 2, the children of row 1 are rows 2 and 3, and those
    // of -1 are row 0 alone.
    for (int row = parent + 1; row < list.model()->rowCount(); ++row) {
        if (ParentRow(list, row) == parent) {
            rows.append(row);
        } else if (parent >= 0 && LevelOf(list, row) <= LevelOf(list, parent)) {
            break;
        }
    }
    return rows;
}

// One folder of the list; valid while its row exists.
class DirectoryItem final : public QAccessibleInterface {
  public:
    DirectoryItem(DirectoryListBox* list, int row) : list_(list), row_(row) {}

    // The QPointer becomes null when the list is destroyed. The methods that read the list use it
    // without a check of their own, so they need this to hold first.
    bool isValid() const override { return list_ && row_ < list_->model()->rowCount(); }
    // A row is no QObject, so its window has to come from the tree and Qt knows the item by its
    // registered id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Tree()->window(); }
    QAccessibleInterface* Tree() const { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return int(ChildRows(*list_, row_).size()); }
    int indexOfChild(const QAccessibleInterface* child) const override;
    // Child folders are drawn in rows of their own, outside this row's rectangle, so no point in
    // it leads to a child.
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return list_->model()->index(row_, 0).data().toString();
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    // visualRect counts from the viewport's corner while screen readers expect screen coordinates;
    // mapping from the list itself would miss the frame around the viewport.
    QRect rect() const override {
        const QRect box = list_->visualRect(list_->model()->index(row_, 0));
        return QRect(list_->viewport()->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const QModelIndex index = list_->model()->index(row_, 0);
        state.selectable = true;
        state.focusable = true;
        state.selected = list_->selectionModel()->isSelected(index);
        // The list keeps its current row when the keyboard focus goes elsewhere, so the row alone
        // does not prove focus.
        state.focused = list_->hasFocus() && list_->currentIndex() == index;
        state.expandable = true;
        // Open means that child rows are listed: true for the folders on the path above the one
        // shown, and for that one if it has subfolders.
        state.expanded = childCount() > 0;
        return state;
    }
    // The depth from the root, as the list indents it.
    int Level() const { return LevelOf(*list_, row_) + 1; }
    int Row() const { return row_; }

  private:
    QPointer<DirectoryListBox> list_;
    int row_;
};

QAccessibleInterface* ItemOf(DirectoryListBox* list, int row);

// The interface of the list itself. Its direct children are the rows with nothing shallower above
// them, which for a filled path is the root; deeper folders are reached through their parents.
class DirectoryTree final : public QAccessibleWidget {
  public:
    explicit DirectoryTree(DirectoryListBox* list) : QAccessibleWidget(list, QAccessible::Tree) {}

    DirectoryListBox* List() const { return static_cast<DirectoryListBox*>(widget()); }
    int childCount() const override { return int(ChildRows(*List(), -1).size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<int> rows = ChildRows(*List(), -1);
        return index >= 0 && index < rows.size() ? ItemOf(List(), rows[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // An interface that is not a folder item gives a null cast and -1; indexOf also gives -1
        // for a folder deeper in the tree.
        const auto* item = dynamic_cast<const DirectoryItem*>(child);
        return item ? int(ChildRows(*List(), -1).indexOf(item->Row())) : -1;
    }
    // The current folder, wherever it stands in the tree.
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = List()->currentIndex();
        return current.isValid() ? ItemOf(List(), current.row()) : nullptr;
    }
};

QAccessibleInterface* DirectoryItem::parent() const {
    const int above = ParentRow(*list_, row_);
    return above < 0 ? Tree() : ItemOf(list_, above);
}

QAccessibleInterface* DirectoryItem::child(int index) const {
    const QList<int> rows = ChildRows(*list_, row_);
    return index >= 0 && index < rows.size() ? ItemOf(list_, rows[index]) : nullptr;
}

int DirectoryItem::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const DirectoryItem*>(child);
    return item ? int(ChildRows(*list_, row_).indexOf(item->Row())) : -1;
}

// Items are registered with QAccessible, which owns them, and kept per list and row
// until the list's rows change.
std::map<std::pair<const DirectoryListBox*, int>, QAccessible::Id>& Items() {
    static std::map<std::pair<const DirectoryListBox*, int>, QAccessible::Id> items;
    return items;
}

// Deletes the items along with their ids, so a pointer obtained from ItemOf must not be kept
// across a change of rows.
void ForgetItems(const DirectoryListBox* list) {
    auto& items = Items();
    for (auto it = items.begin(); it != items.end();) {
        if (it->first.first == list) {
            QAccessible::deleteAccessibleInterface(it->second);
            it = items.erase(it);
        } else {
            ++it;
        }
    }
}

QAccessibleInterface* ItemOf(DirectoryListBox* list, int row) {
    auto& items = Items();
    const auto key = std::pair<const DirectoryListBox*, int>(list, row);
    if (const auto it = items.find(key); it != items.end()) {
        return QAccessible::accessibleInterface(it->second);
    }
    // Done with the first item, since before it there is nothing to forget. The connections are to
    // the model the list has at this moment, so the list must keep that model.
    if (!list->property(kWatched).toBool()) {
        list->setProperty(kWatched, true);
        // Rows renumbered or gone: their items go with them.
        QObject::connect(list->model(), &QAbstractItemModel::modelReset, list,
                         [list] { ForgetItems(list); });
        QObject::connect(list->model(), &QAbstractItemModel::rowsRemoved, list,
                         [list] { ForgetItems(list); });
        QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list,
                         [list] { ForgetItems(list); });
        // When destroyed is emitted only the QObject part of the list is left. The pointer
        // therefore serves just as a key to compare and is never followed.
        QObject::connect(list, &QObject::destroyed, [list] { ForgetItems(list); });
    }
    auto* item = new DirectoryItem(list, row);
    // Registering passes ownership to QAccessible, so the map holds the id and nothing here
    // deletes the item directly.
    items[key] = QAccessible::registerAccessibleInterface(item);
    return item;
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // The class name is what makes the cast below valid. A null result lets Qt go on to its other
    // factories.
    if (className == QLatin1String("DirectoryListBox") && object && object->isWidgetType()) {
        return new DirectoryTree(static_cast<DirectoryListBox*>(object));
    }
    return nullptr;
}

}  // namespace

QAccessibleInterface* DirectoryListItem(DirectoryListBox* list, int row) {
    return row >= 0 && row < list->model()->rowCount() ? ItemOf(list, row) : nullptr;
}

void NotifyDirectoryListItem(DirectoryListBox* list, int row, QAccessible::Event what) {
    // With nobody listening, no items are made or registered for mere movement in the list.
    if (!QAccessible::isActive()) {
        return;
    }
    if (QAccessibleInterface* item = DirectoryListItem(list, row)) {
        QAccessibleEvent event(item, what);
        QAccessible::updateAccessibility(&event);
    }
}

void InstallDirectoryListAccessibility() {
    // A local static is initialised once, so each list can call this without adding the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}
