// Which files the window lists and searches, through the real window: masks
// typed into the filter box, names left out with "Excluye...", and binary
// files skipped with "Omite archivos binarios", hidden names with "Omite ocultos".
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <optional>

#include "WindowTestSupport.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/TApplication.h"

namespace {

// Every file holds "hola".
void WriteTree(const WindowFixture& f) {
    // "build1" and "Build2" differ in letter case, so that one exclusion pattern can show that
    // case is ignored.
    for (const char* folder : {".git", "node_modules", "src", "src/build1", "src/Build2"}) {
        QDir(f.dir.path()).mkpath(folder);
    }
    // The first four lie in the folder shown and are what the file list can hold; the other six
    // are reached only by walking the subfolders. "build.c" shares its start with the build
    // folders, to show that exclusions also take files.
    for (const char* file : {"a.c", "b.h", "build.c", "c.txt", ".git/x.c", "node_modules/y.c",
                             "src/z.c", "src/d.txt", "src/build1/w.c", "src/Build2/v.h"}) {
        f.Write(file, "hola");
    }
}

void TypeMasks(const WindowFixture& f, const QString& masks) {
    QLineEdit* field = f.form->FilterComboBox1->lineEdit();
    field->setFocus();
    // Selected first, so that the typed masks replace the entry's text instead of joining it;
    // Return then applies them.
    field->selectAll();
    QTest::keyClicks(field, masks);
    QTest::keyClick(field, Qt::Key_Return);
}

void SetExclusions(const WindowFixture& f, const QString& exclusions) {
    // Answers in place of the box that would ask the user. The text is captured by value because
    // the form keeps the function after this helper has returned.
    f.form->AskExclusions = [exclusions](const QString&) {
        return std::optional<QString>(exclusions);
    };
    f.form->Excluye1->trigger();
}

}  // namespace

// Each test builds its own folder and window, so options set in one do not reach the next. Masks,
// exclusions and hidden names are checked in two places that must agree: the file list, which
// shows one folder, and the search, which may also walk its subfolders.
class FileChoiceTests : public QObject {
    Q_OBJECT

  private slots:
    void masksAndExclusionsChooseListedAndWalkedFiles_data();
    void masksAndExclusionsChooseListedAndWalkedFiles();
    void typedMasksStayInTheDropDownAndEntriesShowTheirMasks();
    void binaryFilesAreSkippedOnlyWhenAsked_data();
    void binaryFilesAreSkippedOnlyWhenAsked();
    void hiddenNamesAreLeftOutOnlyWhenAsked();
};

// Lists are compared element by element, so a new row must keep their order. In "found",
// "src/Build2" comes before "src/build1" because capitals sort before small letters.
void FileChoiceTests::masksAndExclusionsChooseListedAndWalkedFiles_data() {
    QTest::addColumn<QString>("masks");       // typed; empty: "Todos"
    QTest::addColumn<QString>("exclusions");  // empty: none
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("all files") << ""
                               << "" << QStringList{"a.c", "b.h", "build.c", "c.txt"}
                               << QStringList{".git/x.c",
                                              "a.c",
                                              "b.h",
                                              "build.c",
                                              "c.txt",
                                              "node_modules/y.c",
                                              "src/Build2/v.h",
                                              "src/build1/w.c",
                                              "src/d.txt",
                                              "src/z.c"};
    // "*.C" must take "a.c", and the space after the semicolon must not become part of the second
    // mask. Only the two .txt files drop out.
    QTest::newRow("typed masks, letter case ignored")
        << "*.C; *.h"
        << "" << QStringList{"a.c", "b.h", "build.c"}
        << QStringList{
               ".git/x.c",       "a.c",    "b.h", "build.c", "node_modules/y.c", "src/Build2/v.h",
               "src/build1/w.c", "src/z.c"};
    // "build*" takes the file "build.c" and both build folders, and with each folder the files in
    // it: "src/build1/w.c" and "src/Build2/v.h".
    QTest::newRow("exclusions, letter case ignored")
        << ""
        << ".git;node_modules;build*" << QStringList{"a.c", "b.h", "c.txt"}
        << QStringList{"a.c", "b.h", "c.txt", "src/d.txt", "src/z.c"};
    // Each '?' stands for exactly one character: "?uild?" matches the six letters of "build1" and
    // "Build2", but not the seven of "build.c", which stays. "src/d.txt" falls to the mask
    // instead.
    QTest::newRow("both") << "*.c"
                          << "node_modules;.git;?uild?" << QStringList{"a.c", "build.c"}
                          << QStringList{"a.c", "build.c", "src/z.c"};
}

void FileChoiceTests::masksAndExclusionsChooseListedAndWalkedFiles() {
    QFETCH(QString, masks);
    QFETCH(QString, exclusions);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, found);
    WindowFixture f;
    WriteTree(f);
    f.ShowDirectory();
    if (!masks.isEmpty()) {
        TypeMasks(f, masks);
    }
    SetExclusions(f, exclusions);
    f.form->Incluyesubcarpetas1->setChecked(true);
    f.TypeSearchText("hola");

    // The search runs inside click(), so its results can be read straight after it.
    f.form->Button1->click();

    QCOMPARE(ListedFiles(f), listed);
    QCOMPARE(SortedFilesFound(f), found);
    // The text is kept as it was given, separators and order included.
    QCOMPARE(f.form->Exclusions(), exclusions);
}

void FileChoiceTests::typedMasksStayInTheDropDownAndEntriesShowTheirMasks() {
    WindowFixture f;
    WriteTree(f);
    f.ShowDirectory();
    FilterComboBox& box = *f.form->FilterComboBox1;
    QVERIFY(box.isEditable());

    TypeMasks(f, "*.h;*.c");
    // The list goes by file name, not by the order of the masks: "a.c" comes first although "*.h"
    // was typed first.
    QCOMPARE(ListedFiles(f), (QStringList{"a.c", "b.h", "build.c"}));
    QVERIFY(box.toolTip().contains("*.h;*.c"));
    box.setCurrentIndex(0);  // "Todos"
    QCOMPARE(f.form->FileListBox1->ItemCount(), 4);

    QCOMPARE(box.count(), 5);
    QCOMPARE(box.itemText(4), "*.h;*.c");
    const QStringList masks{"*.*", "*.txt;*.doc;*.html;*.htm", "*.pas;*.asm;*.c;*.bas",
                            "*.exe;*.com;*.bat;*.pif"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(box.itemData(i, Qt::ToolTipRole).toString(), masks[i]);
    }
    // Chosen from the list this time, without typing, the entry must filter as it did when typed.
    box.setCurrentIndex(4);
    QCOMPARE(ListedFiles(f), (QStringList{"a.c", "b.h", "build.c"}));
}

void FileChoiceTests::binaryFilesAreSkippedOnlyWhenAsked_data() {
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QStringList>("found");
    // "late-nul.txt" and "utf16.txt" contain NUL bytes and yet stay in both rows: a NUL alone does
    // not make a file binary. Only "program.bin" goes.
    QTest::newRow("off: every file")
        << false << QStringList{"late-nul.txt", "program.bin", "text.txt", "utf16.txt"};
    QTest::newRow("on: binary files skipped")
        << true << QStringList{"late-nul.txt", "text.txt", "utf16.txt"};
}

void FileChoiceTests::binaryFilesAreSkippedOnlyWhenAsked() {
    QFETCH(bool, skip);
    QFETCH(QStringList, found);
    WindowFixture f;
    f.Write("text.txt", "hola");
    // The literal is split because E and F are hexadecimal digits and "\x7FELF" would read on into
    // them. The length is given because the text would otherwise end at the first NUL: 4 + 2 + 4 =
    // 10 bytes.
    f.Write("program.bin", QByteArray("\x7F"
                                      "ELF\0\0hola",
                                      10));
    // The NUL is at offset 8192, just after the first 8192 bytes, and "hola" follows it.
    f.Write("late-nul.txt", QByteArray(8192, 'x') + QByteArray(1, '\0') + "hola");
    // A little-endian byte order mark, then two bytes for each letter: 2 + 4 * 2 = 10.
    f.Write("utf16.txt", QByteArray("\xFF\xFEh\0o\0l\0a\0", 10));
    f.ShowDirectory();
    QVERIFY(!f.form->Omitearchivosbinarios1->isChecked());
    // In "utf16.txt" a NUL follows each letter, so the four plain bytes of "hola" are never side
    // by side there.
    f.form->Todaslascodificaciones1->setChecked(true);
    f.form->Omitearchivosbinarios1->setChecked(skip);
    f.TypeSearchText("hola");

    f.form->Button1->click();

    QCOMPARE(SortedFilesFound(f), found);
    // The status line must count only the files found, 4 or 3, without the one skipped.
    QCOMPARE(f.form->StatusText(), "Archivos encontrados: " + QString::number(found.size()));
}

// "Omite ocultos", off at start, takes names starting with '.' out of the file list at
// once and out of the walk: a hidden folder's files are not searched.
void FileChoiceTests::hiddenNamesAreLeftOutOnlyWhenAsked() {
    WindowFixture f;
    WriteTree(f);
    // One hidden file in the folder shown and one in a subfolder; with ".git" from the tree, both
    // the list and the walk have something to leave out.
    f.Write(".oculto.c", "hola");
    f.Write("src/.env", "hola");
    f.ShowDirectory();
    QVERIFY(!f.form->Omiteocultos1->isChecked());
    // Sorted here: where the dot goes in the list's order is the system's collation.
    QStringList listed = ListedFiles(f);
    listed.sort();
    QCOMPARE(listed, (QStringList{".oculto.c", "a.c", "b.h", "build.c", "c.txt"}));
    f.form->Omiteocultos1->trigger();
    // Read with no second ShowDirectory(): the action itself must refresh the list.
    QCOMPARE(ListedFiles(f), (QStringList{"a.c", "b.h", "build.c", "c.txt"}));
    f.form->Incluyesubcarpetas1->setChecked(true);
    f.TypeSearchText("hola");

    f.form->Button1->click();

    // Of the 12 files written, 3 are left out: ".oculto.c", "src/.env", and ".git/x.c", whose own
    // name is not hidden but whose folder's is.
    QCOMPARE(SortedFilesFound(f),
             (QStringList{"a.c", "b.h", "build.c", "c.txt", "node_modules/y.c", "src/Build2/v.h",
                          "src/build1/w.c", "src/d.txt", "src/z.c"}));
    // Triggering again turns the option off, and the hidden file must come back.
    f.form->Omiteocultos1->trigger();
    QVERIFY(ListedFiles(f).contains(QStringLiteral(".oculto.c")));
}

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    FileChoiceTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "FileChoiceTests.moc"
