// A folder whose path is past the system's limit for one lookup, shown and
// searched through the real window.
#include <QPushButton>
#include <QTest>
#include <string>

#include "WindowTestSupport.h"
#include "tests/walk/WalkTestSupport.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/forms/TApplication.h"
#include "ui/results/ResultsModel.h"

namespace {

// Nested folders past the system's limit on one path, under the tree's root.
std::string DeepChain(const walktest::ScratchTree& tree) {
    return walktest::BuildDeepChain(tree, "", walktest::PastPathLimit.depth,
                                    walktest::PastPathLimit.nameLength);
}

// The chain's full path, as the window shows it.
QByteArray DeepDirectory(const walktest::ScratchTree& tree, const std::string& deep) {
    return NativePath(QByteArray::fromStdString(tree.Root() + '/' + deep));
}

}  // namespace

class LongPathTests : public QObject {
    Q_OBJECT

  private slots:
    void bothCommandsFindAFileDeeperThanThePathLimit_data();
    void bothCommandsFindAFileDeeperThanThePathLimit();
    void startPathReachesAFileDeeperThanThePathLimit();
};

void LongPathTests::bothCommandsFindAFileDeeperThanThePathLimit_data() {
    QTest::addColumn<bool>("selectedOnly");
    QTest::newRow("Busca aquí") << false;
    QTest::newRow("Revisa este") << true;
}

void LongPathTests::bothCommandsFindAFileDeeperThanThePathLimit() {
    QFETCH(bool, selectedOnly);
    WindowFixture f;
    const walktest::ScratchTree tree;
    // Past the system's limit (on Linux 20 levels of 250 bytes, more than
    // 5,000 bytes). The file holds its own relative path, which ends in
    // "hola.txt".
    const std::string deep = DeepChain(tree);
    tree.File(deep + "/hola.txt");
    const QByteArray directory = DeepDirectory(tree, deep);
    QVERIFY(std::size_t(directory.size()) > walktest::PastPathLimit.systemLimit);

    QVERIFY_THROWS_NO_EXCEPTION(f.form->DirectoryListBox1->SetDirectory(directory));
    QCOMPARE(f.form->FileListBox1->ItemCount(), 1);
    f.TypeSearchText("hola");
    if (selectedOnly) {
        f.form->FileListBox1->SelectName("hola.txt");
    }
    QTest::mouseClick(selectedOnly ? f.form->Button2 : f.form->Button1, Qt::LeftButton);

    QCOMPARE(f.form->Results()->GridRowCount(), 3);
    QCOMPARE(f.Cell(0, 1), QString::fromUtf8(NativePath(directory + "/hola.txt")));
    QCOMPARE(f.Cell(1, 1), QString::number(deep.size() + 2));
    QVERIFY2(f.Cell(2, 1).endsWith("[hola].txt"), qPrintable(f.Cell(2, 1)));
    QCOMPARE(f.form->StatusText(), QString("Archivos encontrados: 1"));
}

void LongPathTests::startPathReachesAFileDeeperThanThePathLimit() {
    WindowFixture f;
    const walktest::ScratchTree tree;
    const std::string deep = DeepChain(tree);
    tree.File(deep + "/hola.txt");
    const QByteArray directory = DeepDirectory(tree, deep);
    const QByteArray file = NativePath(directory + "/hola.txt");

    f.form->Folders()->ShowStartPath(file);
    QCOMPARE(f.form->DirectoryListBox1->Directory(), directory);
    QCOMPARE(f.form->FileListBox1->FileName(), file);
    QCOMPARE(f.form->StatusText(), QString());

    f.form->Folders()->ShowStartPath(NativePath(directory + "/falta.txt"));
    QCOMPARE(f.form->FileListBox1->FileName(), file);
    QVERIFY(f.form->StatusText().startsWith("No se pudo abrir "));
}

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    LongPathTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "LongPathTests.moc"
