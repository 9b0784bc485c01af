/*
 * Drives a DirectoryListBox tied to a FileListBox and checks that both stay on the same directory.
 * The directory list is flat: the root, the parts of the current path, then the subdirectories.
 * Opening a row by double click or Enter moves both lists and signals once, while a failed opening
 * must leave both as they were. The accessibility tests read the same rows as a tree and compare
 * depths with the rows' levels. Most tests share one sample directory; the failure and long path
 * tests build their own.
 */
#include <QAccessible>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "tests/filesel/ReportedFailures.h"
#include "tests/filesel/SampleDirectory.h"
#include "tests/filesel/TestSuites.h"
#include "tests/support/Mouse.h"
#include "tests/walk/WalkTestSupport.h"
#include "ui/filesel/DirectoryListAccessible.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"

namespace {

// Reads one role from every row, top to bottom, as bytes, so that names and paths are compared
// without going through text decoding.
QList<QByteArray> ItemData(const DirectoryListBox& list, int role) {
    QList<QByteArray> values;
    for (int i = 0; i < list.ItemCount(); ++i) {
        values.append(list.model()->index(i, 0).data(role).toByteArray());
    }
    return values;
}

QList<QByteArray> FileNames(const FileListBox& list) {
    QList<QByteArray> names;
    for (int i = 0; i < list.ItemCount(); ++i) {
        names.append(list.ItemName(i));
    }
    return names;
}

// "/", then every directory down to the given one, as the path's own parts.
QList<QByteArray> PathParts(const QByteArray& directory) {
    // A leading slash makes split() give an empty first piece, which is dropped: "/tmp/x" becomes
    // "/", "tmp", "x", the same names as the list's path rows.
    QList<QByteArray> parts{"/"};
    for (const QByteArray& part : directory.split('/')) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts;
}

// Gives -1 when the path is not listed, so a test that relies on the row checks it first or uses a
// path known to be there.
int RowOf(const DirectoryListBox& list, const QByteArray& path) {
    return int(ItemData(list, DirectoryListBox::PathRole).lastIndexOf(path));
}

// visualRect() is in viewport coordinates, which is why the clicks below go to the viewport and
// not to the list.
QPoint CenterOf(const DirectoryListBox& list, int row) {
    return list.visualRect(list.model()->index(row, 0)).center();
}

void DoubleClickRow(DirectoryListBox& list, int row) {
    DoubleClick(list.viewport(), CenterOf(list, row));
}

// The click makes the row current and Enter then acts on the current row; the key goes to the list
// itself.
void ClickRowAndPressEnter(DirectoryListBox& list, int row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CenterOf(list, row));
    QTest::keyClick(&list, Qt::Key_Return);
}

struct Lists {
    Lists() {
        // From here on the file list follows the directory list, so tests set a directory on one
        // and read it back from the other.
        directories.SetFileList(&files);
        directories.resize(300, 600);  // every row on screen, so that it can be clicked
    }
    DirectoryListBox directories;
    FileListBox files;
};

}  // namespace

class DirectoryListTest final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void ListsPathThenSubdirectories();
    void ScreenReadersGetATreeWithLevels();
    void ScreenReadersAreToldTheCurrentFolderAsATreeItem();
    void SingleClickOpensNothing();
    void OpensItem_data();
    void OpensItem();
    void UnreadableDirectoryChangesNothing();
    void EntersADirectoryPastThePathLimit();

  private:
    // Filled by initTestCase, which QTest runs before any other slot, so OpensItem_data can use it
    // too.
    std::unique_ptr<SampleDirectory> sample_;
};

void DirectoryListTest::initTestCase() {
    sample_ = std::make_unique<SampleDirectory>();
}

void DirectoryListTest::ListsPathThenSubdirectories() {
    Lists lists;
    lists.directories.SetDirectory(sample_->Path());

    const QList<QByteArray> path = PathParts(sample_->Path());
    // The order ignores case, as byte order would put "Sub" first, and "folder.txt" is a directory
    // in spite of its name.
    const QList<QByteArray> subdirectories{"alpha", "folder.txt", "Sub"};
    QCOMPARE(ItemData(lists.directories, DirectoryListBox::NameRole), path + subdirectories);
    QCOMPARE(lists.directories.model()->index(0, 0).data().toString(), QStringLiteral("/"));
    // The current row is the last part of the path: for "/", "tmp", "x" it is row 2, and the first
    // subdirectory is row 3.
    QCOMPARE(lists.directories.currentIndex().row(), path.size() - 1);
    QCOMPARE(lists.directories.ItemPath(int(path.size())), sample_->PathOf("alpha"));
    QCOMPARE(lists.files.Directory(), sample_->Path());
    QVERIFY(FileNames(lists.files).contains("b.txt"));
}

// The tree's items in reading order, each with its depth below the tree (1 for the root).
void Walk(QAccessibleInterface* node, int depth, QList<std::pair<QString, int>>& items) {
    // A failed check leaves this call alone, not the test; the list then stays short and the
    // caller's comparison fails as well.
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* item = node->child(i);
        QVERIFY(item != nullptr);
        QCOMPARE(item->role(), QAccessible::TreeItem);
        // Parent and index must lead back to where the child was found, as a screen reader moves
        // both up and down.
        QCOMPARE(item->parent(), node);
        QCOMPARE(node->indexOfChild(item), i);
        // Added before its children, so the items come out in the order of the flat rows.
        items.append({item->text(QAccessible::Name), depth});
        Walk(item, depth + 1, items);
    }
}

// Each row as the tree reads it: its name, its level from 1 at the root.
QList<std::pair<QString, int>> Rows(const DirectoryListBox& list) {
    QList<std::pair<QString, int>> rows;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        const QModelIndex index = list.model()->index(row, 0);
        // LevelRole counts from 0 at the root, while Walk starts at 1.
        rows.append({index.data().toString(), index.data(DirectoryListBox::LevelRole).toInt() + 1});
    }
    return rows;
}

void DirectoryListTest::ScreenReadersGetATreeWithLevels() {
    Lists lists;
    DirectoryListBox& list = lists.directories;
    list.SetDirectory(sample_->Path());
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&list);
    QCOMPARE(tree->role(), QAccessible::Tree);
    QCOMPARE(tree->childCount(), 1);  // the root

    // The tree interface is fetched once and kept while the list changes directory, so it has to
    // follow the list's present rows.
    for (const QByteArray& shown : {sample_->Path(), sample_->PathOf("alpha")}) {
        list.SetDirectory(shown);
        QList<std::pair<QString, int>> items;
        Walk(tree, 1, items);
        QCOMPARE(items, Rows(list));
        const int pathLength = int(PathParts(shown).size());
        QCOMPARE(items.size() > pathLength, shown == sample_->Path());  // alpha has none
        // For a path of three parts, the item at index 2 is the folder shown and lies at level 3.
        QCOMPARE(items[pathLength - 1].second, pathLength);             // the folder shown
    }
    // The folder shown is expanded, its subfolders under it.
    list.SetDirectory(sample_->Path());
    QAccessibleInterface* item = tree->child(0);
    // Goes down one level for each path part after the root, checking that each ancestor is
    // expanded, and stops on the folder shown.
    for (int depth = 1; depth < PathParts(sample_->Path()).size(); ++depth) {
        QVERIFY(item->state().expanded);
        item = item->child(0);
    }
    QCOMPARE(item->childCount(), 3);
    QCOMPARE(item->child(0)->text(QAccessible::Name), QStringLiteral("alpha"));
    // A subfolder's own contents are not listed, so it must read as collapsed.
    QVERIFY(!item->child(0)->state().expanded);
}

// The current folder is the tree's focused item, found where the tree puts it: a list
// view would name it by its flat row, which the tree reads as another item or none.
void DirectoryListTest::ScreenReadersAreToldTheCurrentFolderAsATreeItem() {
    Lists lists;
    DirectoryListBox& list = lists.directories;
    list.SetDirectory(sample_->Path());
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&list);
    // Both folders are rows of one listing: the last part of the path and a subfolder below it.
    for (const QByteArray& folder : {sample_->Path(), sample_->PathOf("alpha")}) {
        const int row = RowOf(list, folder);
        list.setCurrentIndex(list.model()->index(row, 0));
        QAccessibleInterface* focused = tree->focusChild();
        QVERIFY(focused != nullptr);
        // Compares pointers: the focused child must be the very interface object handed out for
        // that row.
        QCOMPARE(focused, DirectoryListItem(&list, row));
        QCOMPARE(focused->text(QAccessible::Name), list.model()->index(row, 0).data().toString());
        // Reached from the tree's root down, level by level.
        QAccessibleInterface* above = focused;
        int depth = 0;
        // Counts the steps up to the tree: an item at level 2 takes three, through two ancestors
        // and then the tree itself.
        while (above != tree) {
            above = above->parent();
            ++depth;
        }
        QCOMPARE(depth, list.model()->index(row, 0).data(DirectoryListBox::LevelRole).toInt() + 1);
    }
}

void DirectoryListTest::SingleClickOpensNothing() {
    Lists lists;
    lists.directories.SetDirectory(sample_->Path());
    const int sub = RowOf(lists.directories, sample_->PathOf("Sub"));
    QTest::mouseClick(lists.directories.viewport(), Qt::LeftButton, {},
                      CenterOf(lists.directories, sub));
    // The click may select the row, but both lists stay put until a double click or Enter.
    QCOMPARE(lists.directories.Directory(), sample_->Path());
    QCOMPARE(lists.files.Directory(), sample_->Path());
}

void DirectoryListTest::OpensItem_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QList<QByteArray>>("expectedFiles");
    const QByteArray sample = sample_->Path();
    const QByteArray sub = sample_->PathOf("Sub");
    // Tries each gesture in both directions, down into a subdirectory and up to an ancestor;
    // either target is a row of the listing it starts from.
    for (const bool byEnter : {false, true}) {
        const char* how = byEnter ? "Enter" : "double click";
        QTest::addRow("subdirectory by %s", how)
            << byEnter << sample << sub << QList<QByteArray>{"inner.txt"};
        QTest::addRow("ancestor by %s", how)
            << byEnter << sub << sample << QList<QByteArray>{"b.txt", "link.txt"};
    }
}

void DirectoryListTest::OpensItem() {
    QFETCH(bool, byEnter);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, target);
    QFETCH(QList<QByteArray>, expectedFiles);

    Lists lists;
    lists.directories.SetDirectory(start);
    // Made after SetDirectory, so it counts the user's opening and not the preparation.
    QSignalSpy changed(&lists.directories, &DirectoryListBox::DirectoryChanged);
    const int row = RowOf(lists.directories, target);
    QVERIFY(row >= 0);
    if (byEnter) {
        ClickRowAndPressEnter(lists.directories, row);
    } else {
        DoubleClickRow(lists.directories, row);
    }
    QCOMPARE(lists.directories.Directory(), target);
    // A double click also contains single presses, yet the change must be signalled once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toByteArray(), target);
    QCOMPARE(lists.files.Directory(), target);
    const QList<QByteArray> files = FileNames(lists.files);
    // Looks for these names without demanding an exact list, so other files in the folder do no
    // harm.
    for (const QByteArray& name : expectedFiles) {
        QVERIFY2(files.contains(name), name.constData());
    }
    QCOMPARE(ItemData(lists.directories, DirectoryListBox::NameRole).mid(0, 1),
             QList<QByteArray>{"/"});
}

// Root reads every directory whatever its mode, so the directory vanishes instead.
void DirectoryListTest::UnreadableDirectoryChangesNothing() {
    QTemporaryDir temporary;
    const QByteArray path = QFile::encodeName(temporary.path());
    QVERIFY(QDir(temporary.path()).mkdir(QStringLiteral("gone")));
    QFile(temporary.filePath(QStringLiteral("kept.txt"))).open(QIODevice::WriteOnly);
    Lists lists;
    lists.directories.SetDirectory(path);
    // Removed after the listing was read, so the list still has a row for a directory that no
    // longer exists.
    QVERIFY(QDir(temporary.path()).rmdir(QStringLiteral("gone")));
    const QList<QByteArray> before = ItemData(lists.directories, DirectoryListBox::PathRole);
    const int row = RowOf(lists.directories, path + "/gone");
    QSignalSpy changed(&lists.directories, &DirectoryListBox::DirectoryChanged);

    // Opened by the user, the failure is said, never sent to the error handler.
    const ReportedFailures failures;
    QSignalSpy notShown(&lists.directories, &DirectoryListBox::NotShown);
    // The second attempt reuses the row number, which holds because a failed opening must not
    // rebuild the list; the two attempts account for the two NotShown signals.
    DoubleClickRow(lists.directories, row);
    ClickRowAndPressEnter(lists.directories, row);
    QCOMPARE(failures.Count(), 0);
    QCOMPARE(notShown.count(), 2);
    QCOMPARE(notShown.first().at(0).toByteArray(), path + "/gone");
    QCOMPARE(notShown.first().at(1).toString(), QString("no existe"));
    // A call from code throws instead of signalling NotShown; the path names a plain file, so it
    // cannot be listed.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             lists.directories.SetDirectory(path + "/kept.txt"));

    // Checked after all three failed attempts, so none of them may have changed either list.
    QCOMPARE(lists.directories.Directory(), path);
    QCOMPARE(ItemData(lists.directories, DirectoryListBox::PathRole), before);
    QCOMPARE(lists.files.Directory(), path);
    QCOMPARE(FileNames(lists.files), QList<QByteArray>{"kept.txt"});
    QCOMPARE(changed.count(), 0);
}

// The path limit (4,096 bytes with its end) is passed by the last step: the start is a
// directory any path call reaches, the target one only a handle reaches.
void DirectoryListTest::EntersADirectoryPastThePathLimit() {
    constexpr std::size_t PathLimit = 4096;
    constexpr int NameLength = 250;
    walktest::ScratchTree tree;
    // Each level adds a slash and 250 bytes. With a root of 20 bytes, (4096 - 20) / 251 gives 16
    // levels that fit, and one more makes 17: the start has 20 + 16 * 251 = 4036 bytes and the
    // target 4287.
    const int depth = int((PathLimit - tree.Root().size()) / (NameLength + 1)) + 1;
    const std::string deep = walktest::BuildDeepChain(tree, "", depth, NameLength);
    tree.File(deep + "/tool", 0755);
    tree.File(deep + "/notes.txt");
    const QByteArray target = QByteArray::fromStdString(tree.Root() + '/' + deep);
    const QByteArray start = target.left(target.lastIndexOf('/'));
    // Confirms that the two paths really lie on either side of the limit; otherwise the test would
    // pass without trying it.
    QVERIFY(start.size() < qsizetype(PathLimit) && target.size() >= qsizetype(PathLimit));

    Lists lists;
    lists.directories.SetDirectory(start);
    const int row = RowOf(lists.directories, target);
    QVERIFY(row >= 0);
    const ReportedFailures failures;
    // Made current directly, not by a click, so the row need not be on screen among the many path
    // rows.
    lists.directories.setCurrentIndex(lists.directories.model()->index(row, 0));
    QTest::keyClick(&lists.directories, Qt::Key_Return);

    QCOMPARE(failures.Count(), 0);
    QCOMPARE(lists.directories.Directory(), target);
    QCOMPARE(lists.files.Directory(), target);
    // This order fixes the row numbers used below: "notes.txt" is 0 and "tool" is 1.
    QCOMPARE(FileNames(lists.files), (QList<QByteArray>{"notes.txt", "tool"}));
    const auto picture = [&lists](int index) {
        return lists.files.model()->index(index, 0).data(FileListBox::PictureRole).toInt();
    };
    QCOMPARE(picture(0), int(FileListBox::Picture::Document));
    QCOMPARE(picture(1), int(FileListBox::Picture::Program));  // by its execute bit alone
    lists.files.SelectItem(1);
    // The full name of the selected file is longer still than the directory's and must come back
    // whole.
    QCOMPARE(lists.files.FileName(), target + "/tool");
}

// Returns QTest's result, which is 0 when every test passed.
int RunDirectoryListTests(int argc, char** argv) {
    DirectoryListTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DirectoryListTest.moc"
