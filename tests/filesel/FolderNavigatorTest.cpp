// The folder navigator over lists of its own, with a host that says whether a
// search runs: no way of reaching a folder moves the lists during a search, and
// the recent folders keep the newest, as many as the navigator was given.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

#include "tests/filesel/SampleDirectory.h"
#include "tests/filesel/TestSuites.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FolderNavigator.h"

namespace {

class RecordingHost final : public FolderHost {
  public:
    bool searching = false;
    QString status;

    bool Searching() const override { return searching; }
    void SetStatus(const QString& text) override { status = text; }
};

// The controls as the main window creates them, and the navigator over them.
struct NavigatedLists {
    explicit NavigatedLists(int mostRecentFolders)
        : navigator(host,
                    {.window = &window,
                     .directories = directories,
                     .files = files,
                     .openFolderItem = openFolder,
                     .goToPathItem = goToPath,
                     .recentFoldersMenu = recent},
                    mostRecentFolders, nullptr) {
        directories->SetFileList(files);
    }

    QWidget window;
    DirectoryListBox* directories = new DirectoryListBox(&window);
    FileListBox* files = new FileListBox(&window);
    QAction* openFolder = new QAction(&window);
    QAction* goToPath = new QAction(&window);
    QMenu* recent = new QMenu(&window);
    RecordingHost host;
    FolderNavigator navigator;
};

QStringList MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* item : menu->actions()) {
        texts << item->text();
    }
    return texts;
}

// Drops the folder on the window as a file manager does; true when taken.
bool Drop(QWidget& window, const QByteArray& folder) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromUtf8(folder))});
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

}  // namespace

class FolderNavigatorTest final : public QObject {
    Q_OBJECT
  private slots:
    void NothingMovesWhileASearchRuns_data();
    void NothingMovesWhileASearchRuns();
    void RecentFoldersKeepTheNewest();
};

void FolderNavigatorTest::NothingMovesWhileASearchRuns_data() {
    QTest::addColumn<QString>("way");
    for (const char* way : {"path", "drop", "recent folder", "folder dialog", "typed path"}) {
        QTest::newRow(way) << QString(way);
    }
}

// Each way, refused during a search, shows the folder once the search has ended.
void FolderNavigatorTest::NothingMovesWhileASearchRuns() {
    QFETCH(QString, way);
    const SampleDirectory sample;
    const QByteArray start = sample.Path();
    const QByteArray folder = sample.PathOf("Sub");
    NavigatedLists lists(3);
    lists.directories->SetDirectory(start);
    lists.navigator.SetRecentFolders({folder});
    int asked = 0;
    lists.navigator.ChooseFolder = [&] {
        ++asked;
        return QString::fromUtf8(folder);
    };
    const auto reach = [&] {
        if (way == "path") {
            return lists.navigator.ShowPath(folder);
        }
        if (way == "drop") {
            return Drop(lists.window, folder);
        }
        if (way == "recent folder") {
            lists.recent->actions().value(0)->trigger();
        } else if (way == "folder dialog") {
            lists.openFolder->trigger();
        } else {
            lists.goToPath->trigger();
            auto* dialog = lists.window.findChild<QDialog*>("PathDialog");
            if (dialog == nullptr) {
                return false;
            }
            dialog->findChild<QLineEdit*>("PathEdit")->setText(QString::fromUtf8(folder));
            dialog->accept();
        }
        return lists.files->Directory() == folder;
    };

    lists.host.searching = true;
    QVERIFY(!reach());
    QCOMPARE(lists.files->Directory(), start);
    QCOMPARE(lists.navigator.RecentFolders(), QList<QByteArray>{folder});
    QCOMPARE(asked, 0);
    QVERIFY(lists.window.findChildren<QDialog*>().isEmpty());

    lists.host.searching = false;
    QVERIFY(reach());
    QCOMPARE(lists.files->Directory(), folder);
    QCOMPARE(lists.directories->Directory(), folder);
    QCOMPARE(lists.navigator.RecentFolders().value(0), folder);
}

void FolderNavigatorTest::RecentFoldersKeepTheNewest() {
    const SampleDirectory sample;
    NavigatedLists lists(3);
    QCOMPARE(MenuTexts(lists.recent), QStringList{"Ninguna todavía"});
    QVERIFY(!lists.recent->actions().value(0)->isEnabled());
    for (const QByteArray& name : {"a", "b", "c", "d"}) {
        QVERIFY(QDir().mkpath(QString::fromUtf8(sample.PathOf(name))));
        QVERIFY(lists.navigator.ShowPath(sample.PathOf(name)));
    }
    // Shown again, a folder moves to the front rather than coming in twice.
    QVERIFY(lists.navigator.ShowPath(sample.PathOf("b")));
    const QList<QByteArray> newest{sample.PathOf("b"), sample.PathOf("d"), sample.PathOf("c")};
    QCOMPARE(lists.navigator.RecentFolders(), newest);
    QCOMPARE(MenuTexts(lists.recent),
             (QStringList{QString::fromUtf8(newest[0]), QString::fromUtf8(newest[1]),
                          QString::fromUtf8(newest[2])}));
    // A path that cannot be shown says why and counts as no folder.
    QVERIFY(!lists.navigator.ShowPath(sample.PathOf("nada")));
    QCOMPARE(lists.host.status,
             "No se pudo abrir " + QString::fromUtf8(sample.PathOf("nada")) + ": no existe");
    QCOMPARE(lists.navigator.RecentFolders(), newest);
    QCOMPARE(lists.files->Directory(), sample.PathOf("b"));
}

int RunFolderNavigatorTests(int argc, char** argv) {
    FolderNavigatorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FolderNavigatorTest.moc"
