// The preview panel as a user and a screen reader meet it: the text at once, the match
// highlighted under the caret, the line numbers when they are counted.

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "tests/preview/PreviewFiles.h"
#include "tests/support/Accessible.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/preview/PreviewView.h"

using preview::PreviewRequest;

namespace {

// Finds the label by its object name, so the panel has to keep that name; with no such child the
// result is null.
QLabel* Header(const PreviewPanel& panel) {
    return panel.findChild<QLabel*>(QStringLiteral("PreviewHeader"));
}

// Turns the first occurrence of the match into a 1-based byte position. In the binary test "hola"
// is at index 8, so the request says position 9, length 4. A match that is not in the bytes would
// give position 0, so pass text that occurs.
PreviewRequest RequestFor(const QByteArray& path, const QByteArray& bytes,
                          const QByteArray& match) {
    return {path, bytes.indexOf(match) + 1, match.size(), engine::Encoding::Utf8, {}, match};
}

// The match's highlight is read as the view's first extra selection, separate from the caret's own
// selection; no highlight gives an empty string.
QString Selected(const PreviewView& view) {
    const QList<QTextEdit::ExtraSelection> selections = view.extraSelections();
    return selections.isEmpty() ? QString() : selections.first().cursor.selectedText();
}

}  // namespace

class PreviewPanelTest final : public QObject {
    Q_OBJECT
  private slots:
    void ShowsTheLinesAndWhereTheMatchIs();
    void DeepMatchShowsAtOnceAndItsLineFollows();
    void NewMatchDropsTheCountBefore();
    void SaysWhenTheContentIsBinaryOrChanged();

  private:
    PreviewFiles files_;
};

void PreviewPanelTest::ShowsTheLinesAndWhereTheMatchIs() {
    const QByteArray bytes = NumberedLines(100);
    const QByteArray path = files_.Write(QStringLiteral("hundred"), bytes);
    PreviewPanel panel;
    panel.resize(600, 300);
    panel.show();
    panel.ShowMatch(RequestFor(path, bytes, "ne 50"));

    QCOMPARE(AccessibleName(Header(panel)), QStringLiteral("Línea 50, columna 3 · UTF-8"));
    PreviewView* view = panel.View();
    QCOMPARE(AccessibleName(view), QStringLiteral("Vista previa"));
    // As many lines on each side as the view's height shows (more than four at 300 px).
    const int around = panel.ContextLinesThatFit();
    // Without more room than the minimum context, the lines compared below could not show that the
    // height decides how many there are.
    QVERIFY(around > preview::ContextLines);
    QStringList lines;
    for (int line = 50 - around; line <= 50 + around; ++line) {
        lines.append(QStringLiteral("line %1").arg(line));
    }
    QCOMPARE(AccessibleText(view), lines.join(u'\n'));
    QCOMPARE(Selected(*view), QStringLiteral("ne 50"));
    // The caret stands at the start of the match, where a screen reader begins, not at its end.
    QCOMPARE(view->textCursor().position(), AccessibleText(view).indexOf(QStringLiteral("ne 50")));
    QVERIFY(view->isReadOnly());
    QCOMPARE(view->FirstLineNumber(), 50 - around);
    QVERIFY(view->MarginWidth() > 0);

    // Clearing has to empty text, header and margin together, or line numbers would stay beside no
    // text.
    panel.Clear();
    QCOMPARE(AccessibleText(view), QString());
    QCOMPARE(AccessibleName(Header(panel)), QString());
    QCOMPARE(view->MarginWidth(), 0);
}

void PreviewPanelTest::DeepMatchShowsAtOnceAndItsLineFollows() {
    const QByteArray bytes = NumberedLines(400000);
    const QByteArray path = files_.Write(QStringLiteral("deep"), bytes);
    PreviewPanel panel;
    panel.show();
    // The spy must exist before ShowMatch starts the count, or it could miss the signal.
    QSignalSpy counted(&panel, &PreviewPanel::LineCounted);

    panel.ShowMatch(RequestFor(path, bytes, "line 300000\n"));
    QVERIFY(AccessibleText(panel.View()).contains(QStringLiteral("line 299996\n")));
    QCOMPARE(AccessibleName(Header(panel)), QStringLiteral("Contando las líneas... · UTF-8"));
    // No margin until the count ends: the text is already there, but its line numbers are still
    // unknown.
    QCOMPARE(panel.View()->MarginWidth(), 0);

    // Waiting runs the event loop, which lets the answer reach the panel, and fails after ten
    // seconds.
    QVERIFY(counted.wait(10000));
    QCOMPARE(AccessibleName(Header(panel)), QStringLiteral("Línea 300000, columna 1 · UTF-8"));
    QCOMPARE(panel.View()->FirstLineNumber(), 300000 - panel.ContextLinesThatFit());
    QVERIFY(panel.View()->MarginWidth() > 0);

    // The file's count is kept: a match nearby shows its line at once.
    panel.ShowMatch(RequestFor(path, bytes, "line 300100\n"));
    QCOMPARE(AccessibleName(Header(panel)), QStringLiteral("Línea 300100, columna 1 · UTF-8"));
}

void PreviewPanelTest::NewMatchDropsTheCountBefore() {
    const QByteArray bytes = NumberedLines(400000);
    const QByteArray path = files_.Write(QStringLiteral("deep"), bytes);
    PreviewPanel panel;
    QSignalSpy counted(&panel, &PreviewPanel::LineCounted);
    panel.ShowMatch(RequestFor(path, bytes, "line 399999\n"));
    panel.ShowMatch(RequestFor(path, bytes, "line 7\n"));
    QCOMPARE(AccessibleName(Header(panel)), QStringLiteral("Línea 7, columna 1 · UTF-8"));
    // The dropped count has ended, and whatever it answered is delivered.
    panel.Locator()->WaitForWorkers();
    // No event loop runs in this test, so without this step the spy would be empty even if a late
    // answer were on its way. It has to follow the wait, when the answer has been posted.
    QCoreApplication::sendPostedEvents(panel.Locator());
    QCOMPARE(counted.size(), 0);
    QCOMPARE(AccessibleName(Header(panel)), QStringLiteral("Línea 7, columna 1 · UTF-8"));
    // Four lines of context above the match: 7 - 4 = 3.
    QCOMPARE(panel.View()->FirstLineNumber(), 3);
}

void PreviewPanelTest::SaysWhenTheContentIsBinaryOrChanged() {
    // The length is given because the text holds zero bytes and would otherwise end after four.
    // The literal is split because "\x7f" followed by "E" would read as one longer hex escape.
    const QByteArray bytes(
        "\x7f"
        "ELF\0\0\0 hola\0\0",
        14);
    const QByteArray path = files_.Write(QStringLiteral("program"), bytes);
    PreviewPanel panel;
    PreviewRequest request = RequestFor(path, bytes, "hola");
    panel.ShowMatch(request);
    QCOMPARE(AccessibleName(Header(panel)), QStringLiteral("Contenido binario"));
    // Binary content is shown in hex, so the highlight covers the four bytes of "hola" as digit
    // pairs with the spaces between them.
    QCOMPARE(Selected(*panel.View()), QStringLiteral("68 6f 6c 61"));
    QCOMPARE(panel.View()->MarginWidth(), 0);

    // A recorded size of 15 against the real 14 is enough to make the file count as changed; the
    // notice joins the binary one instead of replacing it.
    request.recorded = {bytes.size() + 1, 0};
    panel.ShowMatch(request);
    QCOMPARE(AccessibleName(Header(panel)),
             QStringLiteral("Contenido binario · El archivo cambió desde la búsqueda"));

    // The panel still shows the program from before, so this also checks that a failed open
    // removes the old text.
    panel.ShowMatch({"/no/such/file", 1, 1, engine::Encoding::Utf8, {}, {}});
    QCOMPARE(AccessibleName(Header(panel)), QStringLiteral("No se pudo abrir /no/such/file"));
    QCOMPARE(AccessibleText(panel.View()), QString());
}

int RunPreviewPanelTests(int argc, char** argv) {
    PreviewPanelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PreviewPanelTest.moc"
