// Ordinary conditions of the file system met from the window (a folder removed
// from outside, one that cannot be entered, a file list that cannot be read
// again): each is told on the status line, both lists show the nearest folder
// that can be shown, no box opens, and the results stay.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "WindowTestSupport.h"
#include "tests/support/Mouse.h"
#include "tests/support/QtSystemOnly.h"
#include "ui/common/DisplayText.h"
#include "ui/common/UnexpectedError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/TApplication.h"
#include "ui/results/ResultsModel.h"

namespace {

using Condition = std::function<void(WindowFixture&)>;

int RowOf(const DirectoryListBox& list, const QByteArray& path) {
    for (int i = 0; i < list.ItemCount(); ++i) {
        if (list.ItemPath(i) == path) {
            return i;
        }
    }
    return -1;
}

void DoubleClickFolder(TForm1& w, const QByteArray& path) {
    DirectoryListBox& list = *w.DirectoryListBox1;
    const int row = RowOf(list, path);
    QVERIFY2(row >= 0, path.constData());
    list.scrollTo(list.model()->index(row, 0));
    DoubleClick(list.viewport(), list.visualRect(list.model()->index(row, 0)).center());
}

}  // namespace

class FolderConditionTests : public QObject {
    Q_OBJECT

  private slots:
    void conditionIsToldWithoutABox_data();
    void conditionIsToldWithoutABox();
    void unforeseenFaultSaysWhatHappenedAboveTheQuestion();
};

// Each row: what the user does, the folder the status line names and why, and
// the folder both lists then show ("" for the temporary folder, else a name in it).
void FolderConditionTests::conditionIsToldWithoutABox_data() {
    QTest::addColumn<Condition>("condition");
    QTest::addColumn<QByteArray>("named");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QString>("posixOnly");  // why the row needs POSIX; empty: it does not

    // F5 after the folder shown was removed from outside: its parent shows.
    QTest::newRow("F5 on a removed folder") << Condition([](WindowFixture& f) {
        f.form->DirectoryListBox1->SetDirectory(f.Path("sub/deep"));
        std::filesystem::remove_all(f.Path("sub").toStdString());
        QTest::keyClick(f.form->DirectoryListBox1, Qt::Key_F5);
    }) << QByteArray("sub/deep") << QString("no existe")
                                            << QByteArray() << QString();
    // A folder removed after it was listed, entered with a double click.
    QTest::newRow("double click on a removed folder") << Condition([](WindowFixture& f) {
        f.form->DirectoryListBox1->SetDirectory(f.Path());
        std::filesystem::remove_all(f.Path("sub").toStdString());
        DoubleClickFolder(*f.form, f.Path("sub"));
    }) << QByteArray("sub") << QString("no existe") << QByteArray()
                                                      << QString();
    // A folder that cannot be entered, whoever the user is: a link turned into
    // a loop after it was listed.
    QTest::newRow("double click on a folder that cannot be entered")
        << Condition([](WindowFixture& f) {
               const std::string link = f.Path("link").toStdString();
               std::filesystem::create_directory_symlink("sub", link);
               f.form->DirectoryListBox1->SetDirectory(f.Path());
               std::filesystem::remove(link);
               std::filesystem::create_directory_symlink("link", link);
               DoubleClickFolder(*f.form, f.Path("link"));
           })
        << QByteArray("link") << QString("hay enlaces en círculo") << QByteArray()
        << QString("symbolic links, which Wine cannot make");
    // The file list reads its folder again for a new mask, and finds it gone.
    QTest::newRow("filter chosen in a removed folder") << Condition([](WindowFixture& f) {
        f.form->DirectoryListBox1->SetDirectory(f.Path("sub/deep"));
        std::filesystem::remove_all(f.Path("sub/deep").toStdString());
        QTest::keyClick(f.form->FilterComboBox1, Qt::Key_Down);
    }) << QByteArray("sub/deep") << QString("no existe")
                                                       << QByteArray("sub") << QString();
}

void FolderConditionTests::conditionIsToldWithoutABox() {
    QFETCH(Condition, condition);
    QFETCH(QByteArray, named);
    QFETCH(QString, why);
    QFETCH(QByteArray, shown);
    QFETCH(QString, posixOnly);
    if (!posixOnly.isEmpty()) {
        TIVOZA_QT_POSIX_ONLY(posixOnly);
    }
    WindowFixture f;
    TForm1& w = *f.form;
    int boxes = 0;
    qobject_cast<TApplication*>(qApp)->OnException = [&boxes] { ++boxes; };
    f.Write("a.txt", "hola");
    QVERIFY(QDir(f.dir.path()).mkpath("sub/deep"));
    f.ShowDirectory();
    f.TypeSearchText("hola");
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    const qint64 rows = w.Results()->GridRowCount();
    QVERIFY(rows > 0);

    condition(f);

    QCOMPARE(boxes, 0);
    const QByteArray expected = f.Path(shown);
    QCOMPARE(w.StatusText(), "No se pudo abrir " + PathDisplayText(f.Path(named)) + ": " + why);
    QCOMPARE(w.DirectoryListBox1->Directory(), expected);
    QCOMPARE(w.FileListBox1->Directory(), expected);
    QCOMPARE(w.Results()->GridRowCount(), rows);

    // The window goes on: a search of the folder shown finds its file again.
    if (shown.isEmpty()) {
        w.CheckBox1->setChecked(false);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(boxes, 0);
        QVERIFY(w.Results()->GridRowCount() > rows);
    }
}

// A fault no one foresaw still asks, and says in one line what went wrong.
void FolderConditionTests::unforeseenFaultSaysWhatHappenedAboveTheQuestion() {
    WindowFixture f;
    QString text;
    AnswerNextModal([&text](QWidget* box) {
        text = box->property("text").toString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    ReportingFailures([] { throw std::runtime_error("index out\nof range"); });
    QCOMPARE(text, QString("Error inesperado: index out of range\n"
                           "¿Desea continuar usando esta aplicación?"));
    QVERIFY(f.form->isVisible());
}

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    FolderConditionTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "FolderConditionTests.moc"
