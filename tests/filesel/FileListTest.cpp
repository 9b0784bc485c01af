/*
 * Checks the file list box, the filter box that feeds it masks, and the sorting and display-text
 * functions beneath them against real files. A sample directory is built once and shared by the
 * tests, which only read it; tests that need special names or a directory that disappears make a
 * temporary one. Each test builds its own widgets, drives them with keys, clicks or direct calls,
 * then compares the names listed, the mask and the selected path. Names are compared as bytes,
 * because their shown text can differ from what is on disk.
 */
#include <QLineEdit>
#include <QScrollBar>
#include <QToolTip>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "tests/filesel/ReportedFailures.h"
#include "tests/filesel/SampleDirectory.h"
#include "tests/filesel/TestSuites.h"
#include "tests/support/Mouse.h"
#include "ui/common/DisplayText.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/filesel/NativeName.h"

namespace {

const QString ProgramFilter = QStringLiteral(
    "Todos|*.*|Textos|*.txt;*.doc;*.html;*.htm|Programas|*.pas;*.asm;*.c;*.bas|"
    "Ejecutables|*.exe;*.com;*.bat;*.pif");

QList<QByteArray> Names(const FileListBox& list) {
    QList<QByteArray> names;
    for (int i = 0; i < list.ItemCount(); ++i) {
        names.append(list.ItemName(i));
    }
    return names;
}

QList<QString> Texts(const FileListBox& list) {
    QList<QString> texts;
    for (int i = 0; i < list.ItemCount(); ++i) {
        texts.append(list.ItemText(i));
    }
    return texts;
}

// Gives -1 when the name is not listed, so a caller that goes on to use the index as a row relies
// on the name being there.
int IndexOf(const FileListBox& list, const QByteArray& name) {
    return int(Names(list).indexOf(name));
}

// The click goes to the viewport, since a scroll area receives its mouse events there and the
// item's rectangle is in viewport coordinates.
void ClickItem(FileListBox& list, int index) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.ItemRect(index).center());
}

// The filter box and the file list as the window links them, on the sample directory.
struct Chain {
    // The filter and the list are linked before the list has a directory, so the tests start from
    // a list that was filled with the link already in place.
    explicit Chain(const QByteArray& directory) {
        filter.SetFilter(ProgramFilter);
        filter.SetFileList(&list);
        list.SetDirectory(directory);
    }
    // Home goes to entry 0 and each Down moves one further, so entries on the way are chosen too:
    // Choose(3) passes through 1 and 2. Choose(1) from the first entry makes a single change,
    // which the test that counts signals depends on.
    void Choose(int entry) {
        QTest::keyClick(&filter, Qt::Key_Home);
        for (int i = 0; i < entry; ++i) {
            QTest::keyClick(&filter, Qt::Key_Down);
        }
    }
    FilterComboBox filter;
    FileListBox list;
};

}  // namespace

class FileListTest final : public QObject {
    Q_OBJECT
  private slots:
    // QtTest runs this slot before the others and takes a test's rows from the slot with the same
    // name plus _data. Rename the two together, or QFETCH finds no data.
    void initTestCase();
    void FilterEntryListsMatchingFilesInOrder_data();
    void FilterEntryListsMatchingFilesInOrder();
    void StartsOnFirstEntry();
    void ListsSortNamesTheSpanishWay_data();
    void ListsSortNamesTheSpanishWay();
    void NativeNamesSortAsTheListsSortEntries_data();
    void NativeNamesSortAsTheListsSortEntries();
    void PicturesTellProgramsFromDocuments();
    void NamesKeepTheirBytes();
    void NamesShowAsTheirDisplayText();
    void FileNameJoinsDirectoryAndSelection_data();
    void FileNameJoinsDirectoryAndSelection();
    void DoubleClickReportsTheClickedFile();
    void LongNamesAreElidedWithTheWholeNameInTheirTooltip();
    void UnreadableDirectoryChangesNothing_data();
    void UnreadableDirectoryChangesNothing();
    void FilterFallsBackWhenTheDirectoryVanished();
    void ExclusionsLeaveNamesOut();
    void EntriesShowTheirMasksAsTooltips();
    void TypedMasksApplyAndAreKept();
    void TypedEntryNameChoosesTheEntry();
    void TypedMasksKeepTheNewestFirst();
    void TypedMasksFallBackWhenTheDirectoryVanished();

  private:
    // Filled in initTestCase, which comes before the _data slots, because some of those already
    // build their rows from its path.
    std::unique_ptr<SampleDirectory> sample_;
};

void FileListTest::initTestCase() {
    sample_ = std::make_unique<SampleDirectory>();
}

void FileListTest::FilterEntryListsMatchingFilesInOrder_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<QList<QByteArray>>("expected");

    // Letter case does not order the names; names equal but for case follow their bytes.
    // Never listed: the FIFO "pipe.txt", the directories and the broken link "dead.txt".
    QTest::newRow("Todos") << 0 << "Todos"
                           << QList<QByteArray>{".hidden.txt",   SampleDirectory::NotUtf8Name,
                                                "b.txt",         "link.txt",
                                                "main.c",        "Makefile",
                                                "notes.doc",     "page.html",
                                                "prog.PAS",      "Readme.TXT",
                                                "run.sh",        "SETUP.EXE",
                                                "tab\tname.txt", "tool.Bat",
                                                "Zeta.txt",      "zeta.txt"};
    // Six of the sixteen names above fall away here, leaving ten. Later tests check the bare
    // counts 16 and 10, so a file added to the sample directory changes those as well as these
    // tables.
    QTest::newRow("Textos") << 1 << "Textos"
                            << QList<QByteArray>{".hidden.txt", SampleDirectory::NotUtf8Name,
                                                 "b.txt",       "link.txt",
                                                 "notes.doc",   "page.html",
                                                 "Readme.TXT",  "tab\tname.txt",
                                                 "Zeta.txt",    "zeta.txt"};
    // The mask is *.pas and the file prog.PAS: letter case does not matter to the masks either.
    QTest::newRow("Programas") << 2 << "Programas" << QList<QByteArray>{"main.c", "prog.PAS"};
    QTest::newRow("Ejecutables") << 3 << "Ejecutables"
                                 << QList<QByteArray>{"SETUP.EXE", "tool.Bat"};
}

void FileListTest::FilterEntryListsMatchingFilesInOrder() {
    QFETCH(int, entry);
    QFETCH(QString, entryName);
    QFETCH(QList<QByteArray>, expected);

    Chain chain(sample_->Path());
    chain.Choose(entry);
    // Confirms that the key presses reached the intended entry before the list is judged by it.
    QCOMPARE(chain.filter.currentText(), entryName);
    // The box and the list each report a mask, and the two have to agree after a choice.
    QCOMPARE(chain.list.Mask(), chain.filter.Mask());
    QCOMPARE(Names(chain.list), expected);
}

void FileListTest::StartsOnFirstEntry() {
    Chain chain(sample_->Path());
    // No key has been pressed yet: setting the filter and linking the list is enough for the first
    // entry to apply.
    QCOMPARE(chain.filter.count(), 4);
    QCOMPARE(chain.filter.currentText(), QStringLiteral("Todos"));
    QCOMPARE(chain.list.Mask(), QStringLiteral("*.*"));
}

void FileListTest::ListsSortNamesTheSpanishWay_data() {
    QTest::addColumn<bool>("asDirectories");
    QTest::newRow("file list") << false;
    QTest::newRow("directory list") << true;
}

// Accents sort with their letter and "ñ" after "n", letter case is ignored, and runs of
// digits sort by their value.
void FileListTest::ListsSortNamesTheSpanishWay() {
    QFETCH(bool, asDirectories);
    // Written in the wanted order, so the same list serves to create the entries and to check the
    // result. 9 precedes 10 by value, Árbol falls between abeja and avión as if spelled with a
    // plain a, and ñandú follows Nube.
    const QList<QByteArray> expected{"9",    "10",    "abeja", "Árbol", "avión",
                                     "Nube", "ñandú", "oso",   "Zeta"};
    QTemporaryDir temporary;
    const QByteArray path = QFile::encodeName(temporary.path());
    for (const QByteArray& name : expected) {
        const std::filesystem::path entry = (path + '/' + name).toStdString();
        if (asDirectories) {
            std::filesystem::create_directory(entry);
        } else {
            // The unnamed QFile is destroyed at the end of the statement, which closes it and
            // leaves an empty file behind.
            QFile(QFile::decodeName(path + '/' + name)).open(QIODevice::WriteOnly);
        }
    }

    DirectoryListBox directories;
    FileListBox files;
    // Only the directory list is given the path; the file list gets it through this link, so the
    // link has to be made before SetDirectory.
    directories.SetFileList(&files);
    directories.SetDirectory(path);
    QList<QByteArray> listed;
    if (asDirectories) {
        // The subdirectories are the last rows, after others whose number is not fixed here. With
        // nine expected names and, say, 12 rows, reading starts at row 3.
        const int subdirectories = directories.ItemCount() - int(expected.size());
        for (int i = subdirectories; i < directories.ItemCount(); ++i) {
            listed.append(
                directories.model()->index(i, 0).data(DirectoryListBox::NameRole).toByteArray());
        }
    } else {
        listed = Names(files);
    }
    QCOMPARE(listed, expected);
}

void FileListTest::NativeNamesSortAsTheListsSortEntries_data() {
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::newRow("Spanish letters")
        << QList<QByteArray>{"Zeta", "ñandú", "oso", "Nube", "avión", "Árbol", "abeja"}
        << QList<QByteArray>{"abeja", "Árbol", "avión", "Nube", "ñandú", "oso", "Zeta"};
    QTest::newRow("digits by value") << QList<QByteArray>{"a10", "a9", "a100", "a1"}
                                     << QList<QByteArray>{"a1", "a9", "a10", "a100"};
    // These three differ only in case, so their bytes decide: E (0x45) comes before e (0x65), and
    // Z (0x5A) before z (0x7A), giving ZETA, Zeta, zeta.
    QTest::newRow("case ties follow bytes")
        << QList<QByteArray>{"zeta", "Zeta", "ZETA"} << QList<QByteArray>{"ZETA", "Zeta", "zeta"};
    // Both bad bytes show as the same replacement character.
    QTest::newRow("bytes that are no text") << QList<QByteArray>{"b", "a\xf2o", "a", "a\xf1o"}
                                            << QList<QByteArray>{"a", "a\xf1o", "a\xf2o", "b"};
}

// The sort a walk is given must put names where the lists show them.
void FileListTest::NativeNamesSortAsTheListsSortEntries() {
    QFETCH(QList<QByteArray>, names);
    QFETCH(QList<QByteArray>, expected);

    // The same names go through two sorts, one given bare byte strings and one given entries that
    // already carry their shown text. Both must end in the same order.
    std::vector<std::string> native;
    std::vector<DirectoryEntry> entries;
    for (const QByteArray& name : names) {
        native.push_back(name.toStdString());
        entries.push_back({name, PathDisplayText(name)});
    }
    SortNativeNames(native);
    SortByName(entries);
    QList<QByteArray> sortedNative;
    QList<QByteArray> sortedEntries;
    // One index serves both results because the two vectors were filled together in the loop
    // above.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        sortedNative.append(QByteArray::fromStdString(native[i]));
        sortedEntries.append(entries[i].name);
        // Asks that no entry sorts before its predecessor, which also allows equal neighbours. The
        // first entry has no predecessor to compare with.
        if (i > 0) {  // the reference comparison agrees
            QVERIFY(!NameLess(entries[i].shown, entries[i].name, entries[i - 1].shown,
                              entries[i - 1].name));
        }
    }
    QCOMPARE(sortedNative, expected);
    QCOMPARE(sortedEntries, expected);
}

void FileListTest::PicturesTellProgramsFromDocuments() {
    FileListBox list;
    list.SetDirectory(sample_->Path());
    // The filter's entries do not decide this: run.sh is a program although Ejecutables has no
    // *.sh, while main.c and prog.PAS from Programas are expected as documents.
    const QList<QByteArray> programs{"run.sh", "SETUP.EXE", "tool.Bat"};
    const auto icon = [&list](int index) {
        return list.model()->index(index, 0).data(Qt::DecorationRole).value<QIcon>();
    };
    for (int i = 0; i < list.ItemCount(); ++i) {
        const auto expected = programs.contains(list.ItemName(i)) ? FileListBox::Picture::Program
                                                                  : FileListBox::Picture::Document;
        QCOMPARE(list.model()->index(i, 0).data(FileListBox::PictureRole).toInt(), int(expected));
        QVERIFY(!icon(i).isNull());
    }
    const QIcon program = icon(IndexOf(list, "run.sh"));
    const QIcon document = icon(IndexOf(list, "b.txt"));
    // QIcon has no equality operator, so both are drawn at the same size and their pixels
    // compared. This shows that the pictures really look different, which the role values alone
    // would not.
    QVERIFY(program.pixmap(13).toImage() != document.pixmap(13).toImage());
}

void FileListTest::NamesKeepTheirBytes() {
    FileListBox list;
    list.SetDirectory(sample_->Path());
    const int notUtf8 = IndexOf(list, SampleDirectory::NotUtf8Name);
    QVERIFY(notUtf8 >= 0);
    // The byte that is not UTF-8 shows as U+FFFD, the replacement character.
    QCOMPARE(list.ItemText(notUtf8), QString::fromUtf8("a\xef\xbf\xbdo.txt"));
    // A tab in a name shows as U+2409, the visible symbol for it, so it cannot upset the line.
    QVERIFY(Texts(list).contains(QString::fromUtf8("tab\xe2\x90\x89name.txt")));

    ClickItem(list, notUtf8);
    // The path has to come from the stored bytes. The shown text cannot give them back, since
    // different bad bytes show as the same character.
    QCOMPARE(list.FileName(), sample_->PathOf(SampleDirectory::NotUtf8Name));
    // Asks the file system itself, so a path that merely looks right would not pass.
    QVERIFY(std::filesystem::is_regular_file(list.FileName().toStdString()));
}

// The list reads plain names its own quicker way; every name must still show as
// PathDisplayText shows it.
void FileListTest::NamesShowAsTheirDisplayText() {
    const QByteArray names[] = {
        "plain.txt",
        "a\xc3\xb1o \xf0\x9f\x98\x80.txt",  // ñ, and a character beyond 16 bits
        "a\xf1o.txt",                       // Windows-1252, not UTF-8
        "next\xc2\x85line",                 // U+0085, a line break
        "para\xe2\x80\xa9graph",            // U+2029, another one
        "c1\xc2\x90-control",               // U+0090
        "del\x7f",
        "replacement\xef\xbf\xbd",  // U+FFFD itself
        "overlong\xc0\xaf",
        "surrogate\xed\xa0\x80",
        "beyond\xf4\x90\x80\x80",  // past U+10FFFF
    };
    QTemporaryDir temporary;
    const std::filesystem::path directory = temporary.path().toStdString();
    for (const QByteArray& name : names) {
        // The names go to the file system as raw bytes through std::filesystem; QFile would take a
        // QString, which cannot carry some of them.
        std::ofstream(directory / name.toStdString()) << 'x';
    }
    const DirectoryContents contents = ReadDirectory(QFile::encodeName(temporary.path()));
    // The loop below checks only what was read back, so a name that was skipped has to be caught
    // by this count.
    QCOMPARE(contents.files.size(), std::size(names));
    for (const DirectoryEntry& file : contents.files) {
        QCOMPARE(file.shown, PathDisplayText(file.name));
    }
    // With an error code remove_all reports a failure instead of throwing. It runs before the
    // temporary directory's destructor, which would otherwise have these names to remove.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);  // QDir cannot name some of them
}

void FileListTest::FileNameJoinsDirectoryAndSelection_data() {
    QTest::addColumn<QByteArray>("directory");
    QTest::addColumn<QByteArray>("expectedDirectory");
    const QByteArray path = sample_->Path();
    QTest::newRow("plain") << path << path;
    QTest::newRow("trailing separator") << path + '/' << path;
    // Sub exists in the sample directory; going into it, staying and coming back up must leave the
    // plain path, not the path as written.
    QTest::newRow("dot parts") << path + "/Sub/./.." << path;
    // The root is the one directory here that keeps its final separator, because nothing would be
    // left without it.
    QTest::newRow("root") << QByteArray("/") << QByteArray("/");
}

void FileListTest::FileNameJoinsDirectoryAndSelection() {
    QFETCH(QByteArray, directory);
    QFETCH(QByteArray, expectedDirectory);

    FileListBox list;
    if (directory == "/") {
        // The root's own files vary from machine to machine: show a known one.
        list.ShowFiles("/", {{"x.txt", QStringLiteral("x.txt")}});
    } else {
        list.SetDirectory(directory);
    }
    QCOMPARE(list.Directory(), expectedDirectory);
    // With nothing selected the file name is empty rather than the directory alone.
    QCOMPARE(list.FileName(), QByteArray());

    // Takes the last row, which needs a list with at least one file. For the root that is the
    // single x.txt given above.
    const int index = list.ItemCount() - 1;
    ClickItem(list, index);
    const QByteArray name = list.ItemName(index);
    // The root already ends in a separator, so x.txt gives /x.txt there and not //x.txt.
    const QByteArray expected =
        expectedDirectory == "/" ? "/" + name : expectedDirectory + '/' + name;
    QCOMPARE(list.FileName(), expected);
}

void FileListTest::DoubleClickReportsTheClickedFile() {
    FileListBox list;
    list.SetDirectory(sample_->Path());
    QSignalSpy activated(&list, &FileListBox::FileActivated);
    // The file is not clicked beforehand: the double click alone must both select it and report
    // it, once.
    const int index = IndexOf(list, "notes.doc");
    DoubleClick(list.viewport(), list.ItemRect(index).center());
    QCOMPARE(activated.count(), 1);
    QCOMPARE(list.FileName(), sample_->PathOf("notes.doc"));
}

// A name too long for the list shows its start and its end; its tooltip is the
// whole name. A name that fits leaves the list's own tooltip.
void FileListTest::LongNamesAreElidedWithTheWholeNameInTheirTooltip() {
    const QString longName =
        QStringLiteral("informe-trimestral-de-ventas-por-region-y-por-producto-2026.txt");
    FileListBox list;
    list.setToolTip(QStringLiteral("the list's own"));
    // Narrow enough that the long name cannot fit while a.txt does, so one list covers both cases.
    list.resize(150, 120);
    list.ShowFiles("/d", {{"a.txt", QStringLiteral("a.txt")}, {longName.toUtf8(), longName}});
    // The list has to be on screen: a scroll bar in a hidden window is not visible whatever the
    // width, and the check below would prove nothing.
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.textElideMode(), Qt::ElideMiddle);
    QVERIFY(list.ItemRect(1).width() <= list.viewport()->width());
    QVERIFY(!list.horizontalScrollBar()->isVisible());
    // Returns the tooltip that appears over an item, or an empty string when none appears in time.
    // The help event is sent straight to the viewport, so there is no hover delay to wait for.
    const auto tipOver = [&](int index) -> QString {
        QToolTip::hideText();
        // hideText takes effect after a short delay. Without this wait the text of the previous
        // tooltip could be read as the new one.
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) {
            return QStringLiteral("(the tooltip before stays shown)");
        }
        const QPoint point = list.ItemRect(index).center();
        QHelpEvent event(QEvent::ToolTip, point, list.viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(list.viewport(), &event);
        return QTest::qWaitFor([] { return QToolTip::isVisible(); }) ? QToolTip::text() : QString();
    };
    QCOMPARE(tipOver(1), longName);
    QCOMPARE(tipOver(0), QStringLiteral("the list's own"));
    // Wide enough, the long name is whole and takes the list's tooltip too.
    list.resize(900, 120);
    // The items may be laid out again only once events have run after the resize, so the condition
    // is tried repeatedly. The rectangle must exceed the bare text width.
    QTRY_VERIFY(list.ItemRect(1).width() > list.fontMetrics().horizontalAdvance(longName));
    QCOMPARE(tipOver(1), QStringLiteral("the list's own"));
}

void FileListTest::UnreadableDirectoryChangesNothing_data() {
    QTest::addColumn<QByteArray>("directory");
    // A file, a FIFO and a missing path are three ways of not being a directory, and the same
    // outcome is expected for each.
    QTest::newRow("a file") << sample_->PathOf("b.txt");
    QTest::newRow("a FIFO") << sample_->PathOf("pipe.txt");
    QTest::newRow("missing") << sample_->PathOf("no such directory");
}

void FileListTest::UnreadableDirectoryChangesNothing() {
    QFETCH(QByteArray, directory);
    FileListBox list;
    list.SetDirectory(sample_->Path());
    // Something is selected first, so the test can tell a kept selection from one that was empty
    // from the start.
    ClickItem(list, 0);
    const QList<QByteArray> before = Names(list);
    const QByteArray selected = list.FileName();

    // After the exception the directory, the names and the selection must all be the earlier ones,
    // so a failed read may not clear the list before it knows the outcome.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, list.SetDirectory(directory));
    QCOMPARE(list.Directory(), sample_->Path());
    QCOMPARE(Names(list), before);
    QCOMPARE(list.FileName(), selected);
}

void FileListTest::FilterFallsBackWhenTheDirectoryVanished() {
    QTemporaryDir doomed;
    const QByteArray path = QFile::encodeName(doomed.path());
    QFile(doomed.filePath(QStringLiteral("kept.c"))).open(QIODevice::WriteOnly);
    Chain chain(path);
    // The directory goes while the list still shows it; the next change of mask has to read it
    // again and fails.
    QVERIFY(doomed.remove());

    // An ordinary condition: the list says it to the directory list, not to the error box.
    const ReportedFailures failures;
    QSignalSpy unreadable(&chain.list, &FileListBox::DirectoryUnreadable);
    chain.Choose(1);
    QCOMPARE(failures.Count(), 0);
    // One entry was passed on the way to the choice, so one failed read and one signal are
    // expected, carrying the path and the reason.
    QCOMPARE(unreadable.count(), 1);
    QCOMPARE(unreadable.first().at(0).toByteArray(), path);
    QCOMPARE(unreadable.first().at(1).toString(), QString("no existe"));
    // The box returns to the entry that still describes the list. Otherwise it would say Textos
    // over names chosen by *.*.
    QCOMPARE(chain.filter.currentText(), QStringLiteral("Todos"));
    QCOMPARE(chain.filter.Mask(), QStringLiteral("*.*"));
    QCOMPARE(chain.list.Mask(), QStringLiteral("*.*"));
    // The file no longer exists, but the names read earlier stay listed.
    QCOMPARE(Names(chain.list), QList<QByteArray>{"kept.c"});
}

void FileListTest::ExclusionsLeaveNamesOut() {
    Chain chain(sample_->Path());
    chain.Choose(1);  // Textos
    // Of the ten names in Textos, zeta* removes Zeta.txt and zeta.txt, .HIDDEN.txt removes
    // .hidden.txt, and the question mark stands for the tab in the fourth, which leaves six.
    chain.list.SetExclusions(QStringLiteral("zeta*;.HIDDEN.txt;tab?name.txt"));
    QCOMPARE(Names(chain.list),
             (QList<QByteArray>{SampleDirectory::NotUtf8Name, "b.txt", "link.txt", "notes.doc",
                                "page.html", "Readme.TXT"}));
    QCOMPARE(chain.list.Exclusions(), QStringLiteral("zeta*;.HIDDEN.txt;tab?name.txt"));

    chain.list.SetExclusions(QString());
    // Clearing the exclusions brings the names back without setting the directory again, and the
    // Textos masks still apply.
    QCOMPARE(chain.list.ItemCount(), 10);
}

void FileListTest::EntriesShowTheirMasksAsTooltips() {
    Chain chain(sample_->Path());
    QCOMPARE(chain.filter.itemData(1, Qt::ToolTipRole).toString(),
             QStringLiteral("*.txt;*.doc;*.html;*.htm"));
    QCOMPARE(chain.filter.itemData(3, Qt::ToolTipRole).toString(),
             QStringLiteral("*.exe;*.com;*.bat;*.pif"));
}

namespace {

// Needs a box that has had AllowTypedMasks called, since QComboBox has no line edit while it is
// not editable. Selecting everything first makes the keys replace the old text rather than add to
// it.
void Type(FilterComboBox& box, const QString& text) {
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), text);
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
}

}  // namespace

void FileListTest::TypedMasksApplyAndAreKept() {
    Chain chain(sample_->Path());
    QVERIFY(!chain.filter.isEditable());
    chain.filter.AllowTypedMasks();
    chain.filter.show();

    Type(chain.filter, QStringLiteral(" *.c ; *.pas;*.C"));
    // The blanks go, and *.C is dropped as a repeat of *.c, so the list and the box both carry the
    // tidied text, not the typed one.
    QCOMPARE(chain.list.Mask(), QStringLiteral("*.c;*.pas"));
    QCOMPARE(Names(chain.list), (QList<QByteArray>{"main.c", "prog.PAS"}));
    QCOMPARE(chain.filter.count(), 5);  // the four entries stay
    // The filter's own entries keep positions 0 to 3, so the first typed mask lands at 4.
    QCOMPARE(chain.filter.currentIndex(), 4);
    QCOMPARE(chain.filter.currentText(), QStringLiteral("*.c;*.pas"));
    QCOMPARE(chain.filter.itemData(4, Qt::ToolTipRole).toString(), QStringLiteral("*.c;*.pas"));
    QCOMPARE(chain.filter.TypedMasks(), QStringList{QStringLiteral("*.c;*.pas")});

    // Choosing it again from the drop-down applies it as an entry.
    chain.filter.setCurrentIndex(0);
    // Sixteen is the whole sample directory under *.*, which shows that the typed mask was really
    // left before it is chosen again.
    QCOMPARE(chain.list.ItemCount(), 16);
    chain.filter.setCurrentIndex(4);
    QCOMPARE(Names(chain.list), (QList<QByteArray>{"main.c", "prog.PAS"}));

    // Text without a mask changes nothing, and the box shows what applies.
    Type(chain.filter, QStringLiteral(" ; "));
    QCOMPARE(chain.list.Mask(), QStringLiteral("*.c;*.pas"));
    QCOMPARE(chain.filter.currentText(), QStringLiteral("*.c;*.pas"));
    QCOMPARE(chain.filter.count(), 5);
}

void FileListTest::TypedEntryNameChoosesTheEntry() {
    Chain chain(sample_->Path());
    chain.filter.AllowTypedMasks();
    chain.filter.show();
    Type(chain.filter, QStringLiteral("Programas"));
    // Text equal to an entry's name selects that entry. It is not taken as a mask, so the count
    // below stays at four.
    QCOMPARE(chain.filter.currentIndex(), 2);
    QCOMPARE(chain.list.Mask(), QStringLiteral("*.pas;*.asm;*.c;*.bas"));
    QCOMPARE(chain.filter.count(), 4);

    // The same without Enter: the focus leaving the box ends the typing.
    chain.filter.ApplyText(QStringLiteral("Textos"));
    QCOMPARE(chain.filter.currentIndex(), 1);
    QCOMPARE(chain.list.ItemCount(), 10);
}

void FileListTest::TypedMasksKeepTheNewestFirst() {
    Chain chain(sample_->Path());
    chain.filter.AllowTypedMasks();
    // Adds two masks more than are kept, so the oldest two, *.0 and *.1, must drop out. The
    // literals *.11 and *.2 below hold for a limit of ten and change with it.
    for (int i = 0; i < FilterComboBox::MaxTypedMasks + 2; ++i) {
        chain.filter.ApplyText(QStringLiteral("*.%1").arg(i));
    }
    QCOMPARE(chain.filter.count(), 4 + FilterComboBox::MaxTypedMasks);
    QCOMPARE(chain.filter.TypedMasks().first(), QStringLiteral("*.11"));
    QCOMPARE(chain.filter.TypedMasks().last(), QStringLiteral("*.2"));

    chain.filter.ApplyText(QStringLiteral("*.5"));  // already kept: moves up, no repeat
    QCOMPARE(chain.filter.TypedMasks().first(), QStringLiteral("*.5"));
    // The mask moved to the front must also have left its old place further down.
    QCOMPARE(chain.filter.TypedMasks().count(QStringLiteral("*.5")), 1);
    QCOMPARE(chain.filter.currentText(), QStringLiteral("*.5"));

    // Restored lists keep their order; the current one stays chosen.
    chain.filter.SetTypedMasks({QStringLiteral("*.h"), QStringLiteral(" *.x ;"), QString()});
    // The mask in use stays in front although the restored list lacks it. After it come *.h, then
    // " *.x ;" tidied to *.x, and the empty string is dropped.
    QCOMPARE(chain.filter.TypedMasks(),
             (QStringList{QStringLiteral("*.5"), QStringLiteral("*.h"), QStringLiteral("*.x")}));
    QCOMPARE(chain.filter.currentText(), QStringLiteral("*.5"));
    QCOMPARE(chain.list.Mask(), QStringLiteral("*.5"));
}

void FileListTest::TypedMasksFallBackWhenTheDirectoryVanished() {
    QTemporaryDir doomed;
    const QByteArray path = QFile::encodeName(doomed.path());
    QFile(doomed.filePath(QStringLiteral("kept.c"))).open(QIODevice::WriteOnly);
    Chain chain(path);
    chain.filter.AllowTypedMasks();
    chain.filter.ApplyText(QStringLiteral("*.c"));
    QVERIFY(doomed.remove());

    // Typed text passes the failure on to the caller as an exception, where choosing an entry ends
    // in the list's DirectoryUnreadable signal. In both cases the earlier mask comes back.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, chain.filter.ApplyText(QStringLiteral("*.h")));
    QCOMPARE(chain.filter.currentText(), QStringLiteral("*.c"));
    QCOMPARE(chain.filter.Mask(), QStringLiteral("*.c"));
    QCOMPARE(chain.list.Mask(), QStringLiteral("*.c"));
    QCOMPARE(Names(chain.list), QList<QByteArray>{"kept.c"});
}

// A QApplication must exist before this runs, because the tests create widgets. The result is zero
// only when no test failed.
int RunFileListTests(int argc, char** argv) {
    FileListTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FileListTest.moc"
