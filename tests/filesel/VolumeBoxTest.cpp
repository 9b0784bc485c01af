/*
 * Checks which mounts count as searchable and how the volume box, the directory list and the file
 * list keep in step. The mount filter is tested from a table, while the other tests build real
 * widgets on the machine's own volumes, so they rely on the root every system has or on a second
 * box instead of a fixed list. SetDirList and SetFileList chain the widgets: a choice in the box
 * travels down to both lists, and a change of directory travels back up to the box.
 */
#include <QtTest>
#include <algorithm>

#include "tests/filesel/TestSuites.h"
#include "tests/support/NativePath.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/DriveComboBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/Volumes.h"

namespace {

// The root every system lists: "/", or on Windows the system's drive, which
// the box shows by its lower-case letter ("c: [Sistema]").
#ifdef _WIN32
const QByteArray kRoot = "C:\\";
const QString kRootShown = QStringLiteral("c:");
#else
const QByteArray kRoot = "/";
const QString kRootShown = QStringLiteral("/");
#endif

// Finds the row by the path stored under RootRole, since the shown text may carry a label after
// the letter. Returns -1 when no row has that root.
int RowOfRoot(const DriveComboBox& box, const QByteArray& root) {
    for (int i = 0; i < box.count(); ++i) {
        if (box.itemData(i, DriveComboBox::RootRole).toByteArray() == root) {
            return i;
        }
    }
    return -1;
}

}  // namespace

class VolumeBoxTest final : public QObject {
    Q_OBJECT
  private slots:
    void MountFilter_data();
    void MountFilter();
    void ListsRootAndStartsOnCurrentVolume();
    void ListsDriveLettersWithTheirLabels();
    void ChoosingRootMovesTheLists();
    void FollowsTheDirectoryList();
};

void VolumeBoxTest::MountFilter_data() {
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("searchable");
    QTest::newRow("disk") << QByteArray("/home") << QByteArray("ext4") << true;
    QTest::newRow("container root") << QByteArray("/") << QByteArray("overlay") << true;
    // The root is accepted whatever its type, so the type is not enough to refuse a mount.
    QTest::newRow("root of any type") << QByteArray("/") << QByteArray("rootfs") << true;
    QTest::newRow("removable") << QByteArray("/media/usb") << QByteArray("vfat") << true;
    QTest::newRow("tmpfs for the user") << QByteArray("/tmp") << QByteArray("tmpfs") << true;
    QTest::newRow("tmpfs under /run") << QByteArray("/run/user/0") << QByteArray("tmpfs") << false;
    QTest::newRow("tmpfs under /dev") << QByteArray("/dev/shm") << QByteArray("tmpfs") << false;
    QTest::newRow("tmpfs under /sys")
        << QByteArray("/sys/fs/cgroup") << QByteArray("tmpfs") << false;
    // Begins with the letters of /run but does not lie below it, so a filter that compared the
    // bare prefix would wrongly refuse it.
    QTest::newRow("tmpfs beside /run") << QByteArray("/runner") << QByteArray("tmpfs") << true;
    // These types are refused at an ordinary path, so here the type alone decides.
    for (const char* type : {"proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue",
                             "securityfs", "debugfs", "tracefs", "configfs", "fusectl", "pstore",
                             "bpf", "autofs", "binfmt_misc", "hugetlbfs"}) {
        QTest::addRow("%s", type) << QByteArray("/somewhere") << QByteArray(type) << false;
    }
}

void VolumeBoxTest::MountFilter() {
    QFETCH(QByteArray, root);
    QFETCH(QByteArray, type);
    QFETCH(bool, searchable);
    QCOMPARE(IsSearchableMount(root, type), searchable);
}

void VolumeBoxTest::ListsRootAndStartsOnCurrentVolume() {
    DriveComboBox box;
    QVERIFY(RowOfRoot(box, kRoot) >= 0);
    QVERIFY(box.itemText(RowOfRoot(box, kRoot)).startsWith(kRootShown));
    const QByteArray current = NativePath(QDir::currentPath());
    QVERIFY(current.startsWith(box.Drive()));
    for (int i = 0; i < box.count(); ++i) {
        const QByteArray root = box.itemData(i, DriveComboBox::RootRole).toByteArray();
        QVERIFY2(!root.startsWith("/proc") && !root.startsWith("/sys"), root.constData());
        // A longer root that also holds the current directory would be a closer match, so none may
        // be listed. With the box on "/" and the current directory /home/x, a row "/home" fails: 5
        // is more than 1 and the path starts with "/home/". The separator keeps "/home" from
        // matching /homework.
        QVERIFY2(
            root.size() <= box.Drive().size() || !current.startsWith(root + walk::NativeSeparator),
            "the box shows the innermost volume of the current directory");
    }
}

// Wine's drives: C: (its own folder) and Z: (the Linux tree), fixed disks both.
void VolumeBoxTest::ListsDriveLettersWithTheirLabels() {
#ifndef _WIN32
    QSKIP("[Windows only] drive letters");
#else
    const std::vector<Volume> volumes = SearchableVolumes();
    const auto c = std::find_if(volumes.begin(), volumes.end(),
                                [](const Volume& volume) { return volume.root == "C:\\"; });
    QVERIFY(c != volumes.end());
    QVERIFY2(c->shown == "c:" || (c->shown.startsWith("c: [") && c->shown.endsWith(u']')),
             qPrintable(c->shown));
    for (const Volume& volume : volumes) {
        // A root is letter, colon and backslash, hence three bytes, and the shown text opens with
        // the first two in lower case.
        QCOMPARE(volume.root.size(), 3);
        QCOMPARE(volume.shown.left(2), QString::fromLatin1(volume.root.left(2)).toLower());
    }
    DriveComboBox box;
    QVERIFY(RowOfRoot(box, "C:\\") >= 0);
#endif
}

void VolumeBoxTest::ChoosingRootMovesTheLists() {
    QTemporaryDir temporary;
    DirectoryListBox directories;
    FileListBox files;
    DriveComboBox box;
    box.SetDirList(&directories);
    directories.SetFileList(&files);
    // Starts in another directory, so that the move to the root can be seen in both lists.
    directories.SetDirectory(NativePath(temporary.path()));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // Picked from the open list, as a user does, also when the root is the
    // volume shown.
    box.showPopup();
    QAbstractItemView* popup = box.view();
    QVERIFY(QTest::qWaitForWindowExposed(popup->window()));
    // visualRect answers in the viewport's coordinates, so the click must go to the viewport and
    // not to the view itself. The popup has to be exposed first, or the row has no settled place.
    const QRect rect = popup->visualRect(popup->model()->index(RowOfRoot(box, kRoot), 0));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, rect.center());

    QCOMPARE(box.Drive(), kRoot);
    QCOMPARE(directories.Directory(), kRoot);
    QVERIFY(directories.ItemCount() >= 1);
    QCOMPARE(files.Directory(), kRoot);
}

void VolumeBoxTest::FollowsTheDirectoryList() {
    QTemporaryDir temporary;
    const QByteArray path = NativePath(temporary.path());
    DirectoryListBox directories;
    DriveComboBox box;
    box.SetDirList(&directories);
    directories.SetDirectory(kRoot);
    directories.SetDirectory(path);
    // A box tied to no list gives the expected volume, so the test holds whether or not the
    // temporary directory lies on a mount of its own.
    DriveComboBox fresh;
    fresh.ShowVolumeOf(path);
    QCOMPARE(box.Drive(), fresh.Drive());
    QVERIFY(path.startsWith(box.Drive()));
}

int RunVolumeBoxTests(int argc, char** argv) {
    VolumeBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "VolumeBoxTest.moc"
