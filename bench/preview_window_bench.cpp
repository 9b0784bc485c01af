// How soon the main window's preview shows a match once its row is selected.
//
//   preview_window_bench FILE POSITION LENGTH [RUNS]
//
// POSITION is 1-based, as the results table shows it. The window's table gets two rows
// of FILE, at POSITION and 200 bytes on, as a search would write them; the preview is
// turned on; then each run clicks the other row and times the click until the window is
// painted. The file's cached pages are dropped before the first run. Prints:
//   window first MS median MS max MS runs N

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/PageCache.h"
#include "engine/FileAccess.h"
#include "engine/FileStamp.h"
#include "ui/forms/Unit1.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

namespace {

// The bytes at a 1-based position, bracketed as a quote with no context.
std::string QuoteAt(const std::string& path, qint64 position, qint64 length) {
    engine::ScanHandle file;
    std::string bytes(std::size_t(length), '\0');
    if (!file.Open(path) || file.ReadAt(bytes.data(), length, position - 1) != length) {
        return {};
    }
    return "[" + bytes + "]";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fputs("usage: preview_window_bench FILE POSITION LENGTH [RUNS]\n", stderr);
        return 2;
    }
    const std::string path = argv[1];
    const qint64 position = std::atoll(argv[2]);
    const qint64 length = std::atoll(argv[3]);
    const int runs = argc > 4 ? std::atoi(argv[4]) : 21;

    TForm1 form;
    Form1 = &form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        return 1;
    }
    engine::ScanHandle file;
    int error = 0;
    ResultsModel& results = *form.Results();
    if (!file.Open(path) ||
        !results.OpenFileBlock(QByteArray::fromStdString(path), file.Size(error), false,
                               engine::StampOf(file))) {
        return 1;
    }
    for (const qint64 at : {position, position + 200}) {
        const std::string quote = QuoteAt(path, at, length);
        if (quote.empty() || !results.AddMatch(at, QByteArray::fromStdString(quote), {0, 0, false},
                                               engine::Encoding::Utf8)) {
            return 1;
        }
    }
    form.Results()->PublishRows();
    form.Vistaprevia1->trigger();
    QCoreApplication::processEvents();

    ResultsGrid& grid = *form.StringGrid1;
    std::vector<double> shown;
    DropCachedPages(argv[1]);
    for (int i = 0; i < runs; ++i) {
        const QPoint cell = grid.CellRect({2, 1 + (i % 2)}).center();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
        form.repaint();
        shown.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (form.PreviewPanel1->Content().text.isEmpty()) {
            std::fputs("the preview showed nothing\n", stderr);
            return 1;
        }
    }
    const double first = shown.front();
    std::sort(shown.begin(), shown.end());
    std::printf("window first %.2f median %.2f max %.2f runs %d\n", first, shown[shown.size() / 2],
                shown.back(), runs);
    Form1 = nullptr;
    return 0;
}
