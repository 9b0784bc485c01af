// How soon the preview panel shows a match, and how long its line number takes to count.
//
//   preview_bench FILE POSITION LENGTH [RUNS]
//
// POSITION is 1-based, as the results table shows it. Prints:
//   shown first MS median MS max MS runs N
//   counted S MB next MS
// "shown": from ShowMatch to the panel painted, with the file's cached pages dropped
// before the first run (posix_fadvise), the runs alternating between the match and one
// a few lines on so that each paints anew; "counted": from ShowMatch to the line number,
// the index empty, with the bytes counted; "next": a match nearby afterwards, its line
// number now found at once from the kept index.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/PageCache.h"
#include "ui/preview/PreviewPanel.h"

namespace {

double Milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fputs("usage: preview_bench FILE POSITION LENGTH [RUNS]\n", stderr);
        return 2;
    }
    const QByteArray path = argv[1];
    const qint64 position = std::atoll(argv[2]);
    const qint64 length = std::atoll(argv[3]);
    const int runs = argc > 4 ? std::atoi(argv[4]) : 21;
    const preview::PreviewRequest requests[2] = {
        {path, position, length, engine::Encoding::Utf8, {}, {}},
        {path, position + 200, length, engine::Encoding::Utf8, {}, {}},
    };

    std::vector<double> shown;
    {
        PreviewPanel panel;
        panel.resize(1000, 300);
        panel.show();
        DropCachedPages(argv[1]);
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            panel.ShowMatch(requests[i % 2]);
            panel.repaint();
            shown.push_back(Milliseconds(timer));
        }
    }
    const double first = shown.front();
    std::sort(shown.begin(), shown.end());

    PreviewPanel panel;
    int counted = 0;
    QEventLoop loop;
    QObject::connect(&panel, &PreviewPanel::LineCounted, &loop, [&] {
        ++counted;
        loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    panel.ShowMatch(requests[0]);
    if (panel.Content().lineNumber == 0) {
        loop.exec();
    }
    const bool done = panel.Content().lineNumber > 0;
    const double countMs = Milliseconds(timer);
    timer.restart();
    panel.ShowMatch(requests[1]);
    const double nextMs = Milliseconds(timer);
    const bool nextAtOnce = counted <= 1 && panel.Content().lineNumber > 0;

    std::printf("shown first %.2f median %.2f max %.2f runs %d\n", first, shown[shown.size() / 2],
                shown.back(), runs);
    std::printf("counted %.3f s %lld MB next %.2f ms%s%s\n", countMs / 1000,
                static_cast<long long>(panel.Content().offset >> 20), nextMs,
                done ? "" : " (never counted)", nextAtOnce ? "" : " (next not at once)");
    return done && nextAtOnce ? 0 : 1;
}
