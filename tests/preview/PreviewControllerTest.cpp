// The preview controller over a table and a panel of its own, with a host that
// records what it is asked: "Abre en el editor" without an editor command hands
// the file to the desktop, and deep in a large file starts the editor once the
// lines are counted, saying so meanwhile.
#include <QAction>
#include <QFile>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/preview/PreviewFiles.h"
#include "tests/support/FakeEditor.h"
#include "tests/support/QtSystemOnly.h"
#include "ui/preview/LineLocator.h"
#include "ui/preview/PreviewController.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

namespace {

class RecordingHost final : public PreviewHost {
  public:
    QString status;
    QList<QByteArray> opened;

    void SetStatus(const QString& text) override { status = text; }
    void OpenFile(const QByteArray& path) override { opened.append(path); }
};

// The widgets as the main window creates them, and the controller over them.
struct ControlledPreview {
    ControlledPreview()
        : controller(host,
                     {.results = model,
                      .grid = grid,
                      .splitter = splitter,
                      .panel = panel,
                      .previewItem = previewItem,
                      .editorItem = editorItem},
                     nullptr) {}

    QWidget window;
    ResultsModel* model = new ResultsModel(&window);
    QSplitter* splitter = new QSplitter(Qt::Vertical, &window);
    ResultsGrid* grid = [this] {
        auto* table = new ResultsGrid(splitter);
        table->setModel(model);
        return table;
    }();
    PreviewPanel* panel = new PreviewPanel(nullptr, splitter);
    QAction* previewItem = new QAction(&window);
    QAction* editorItem = new QAction(&window);
    RecordingHost host;
    PreviewController controller;

    // One file whose one match is `matched` at 1-based `position`: grid row 1.
    void AddMatch(const QByteArray& path, qint64 size, qint64 position, const QByteArray& matched) {
        QVERIFY(model->OpenFileBlock(path, size));
        QVERIFY(model->AddMatch(position, "[" + matched + "]", engine::QuoteShape{0, 0},
                                engine::Encoding::Utf8));
        model->PublishRows();
    }
};

}  // namespace

class PreviewControllerTest final : public QObject {
    Q_OBJECT
  private slots:
    void WithoutACommandTheDesktopOpensTheFile();
    void DeepInALargeFileTheEditorStartsOnceCounted();
};

void PreviewControllerTest::WithoutACommandTheDesktopOpensTheFile() {
    const PreviewFiles files;
    const QByteArray path = files.Write(QStringLiteral("a.txt"), "uno hola\n");
    ControlledPreview preview;
    preview.AddMatch(path, 9, 5, "hola");
    QVERIFY(preview.controller.SetEditorCommandText(QString()));
    QVERIFY(preview.controller.EditorCommandChosen());
    preview.controller.OpenInEditor(0);  // the header
    preview.controller.OpenInEditor(2);  // the empty last row
    QVERIFY(preview.host.opened.isEmpty());
    preview.controller.OpenInEditor(1);
    QCOMPARE(preview.host.opened, QList<QByteArray>{path});

    // Forgotten, the command is the desktop's suggestion again.
    preview.controller.ForgetEditorCommand();
    QVERIFY(!preview.controller.EditorCommandChosen());
}

void PreviewControllerTest::DeepInALargeFileTheEditorStartsOnceCounted() {
    TIVOZA_QT_POSIX_ONLY("a shell script stands in for the editor");
    const PreviewFiles files;
    const int lines = 200000;
    const QByteArray bytes = NumberedLines(lines) + "  hola\n";
    QVERIFY(bytes.size() > 2 * preview::LineLocator::QuickBytes);
    const QByteArray path = files.Write(QStringLiteral("deep.txt"), bytes);
    const QByteArray record = files.Write(QStringLiteral("argv"), {}) + ".out";
    const QByteArray editor = WriteFakeEditor(record + ".sh", record);
    ControlledPreview preview;
    preview.AddMatch(path, bytes.size(), bytes.size() - 4, "hola");
    QVERIFY(preview.controller.SetEditorCommandText("'" + QString::fromLocal8Bit(editor) +
                                                    "' {línea} {columna} {archivo}"));

    preview.controller.OpenInEditor(1);
    QCOMPARE(preview.host.status, "Contando las líneas de " + QString::fromUtf8(path) + "...");
    const QString recorded = QString::fromLocal8Bit(record);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recorded), 10000);
    QFile out(recorded);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray::number(lines + 1) + "\n3\n" + path + "\n");
    QCOMPARE(preview.host.status, QString());
}

int RunPreviewControllerTests(int argc, char** argv) {
    PreviewControllerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PreviewControllerTest.moc"
