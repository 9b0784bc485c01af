// Sorting and filtering the results as the window does it (ResultsOrder over
// a ResultsModel shown in a ResultsGrid): fills the model with N matches
// (about 30-byte quotes whose context differs, 1000 matches a file, files
// named in a shuffled order), then times
//  - a sort by each column, from the header's click until the rows show, and
//    the longest gap of the event loop meanwhile (a 1 ms timer's ticks);
//  - a filter typed one letter at a time over the first M rows, each
//    keystroke from the box's change until its rows show.
// Wall time: run it on a quiet machine.
// Usage: order_bench [sort-rows] [filter-rows]

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/ResultsOrder.h"

namespace {

void Fill(ResultsModel& model, long long matches) {
    constexpr long long kMatchesPerFile = 1000;
    QByteArray quote("0123456789[hola]abcdefghijklm");
    const engine::QuoteShape shape{.before = 10, .after = 13};
    for (long long i = 0; i < matches; ++i) {
        if (i % kMatchesPerFile == 0) {
            // Names out of the search's order, so that the path sort moves files.
            const long long file = (i / kMatchesPerFile * 7919) % 100'003;
            model.OpenFileBlock(
                "/home/usuario/documentos/archivo-" + QByteArray::number(file) + ".txt",
                1000 + file % 977);
        }
        // Context that differs from match to match, as lines of text do.
        for (long long k = 0, digits = i * 2654435761 % 1'000'000'007; k < 10; ++k, digits /= 26) {
            quote[int(k)] = static_cast<char>('a' + digits % 26);
        }
        model.AddMatch((i * 7919) % 5'000'000 + 1, quote, shape, engine::Encoding::Utf8);
        if (i % 10'000 == 0) {
            model.PublishRows();
        }
    }
    model.PublishRows();
}

// Runs the event loop until the order shows what was asked; returns the
// wall time and the longest gap between two ticks of a 1 ms timer.
struct Timing {
    double ms = 0;
    double longestGapMs = 0;
};

Timing WaitShown(ResultsOrder& order, QElapsedTimer& since) {
    Timing timing;
    QElapsedTimer tick;
    tick.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        timing.longestGapMs = std::max(timing.longestGapMs, tick.nsecsElapsed() / 1e6);
        tick.restart();
    });
    ticker.start(1);
    while (order.IsBusy()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    timing.ms = since.nsecsElapsed() / 1e6;
    timing.longestGapMs = std::max(timing.longestGapMs, tick.nsecsElapsed() / 1e6);
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    const long long sortRows = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    const long long filterRows = argc > 2 ? std::atoll(argv[2]) : 1'000'000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ResultsModel model;
    ResultsGrid grid;
    grid.setModel(&model);
    grid.resize(800, 600);
    grid.show();
    ResultsOrder order(model);

    Fill(model, sortRows);
    QApplication::processEvents();
    const char* names[] = {"path", "position", "quote", "size"};
    for (int col = 0; col < ResultsModel::kColumnCount; ++col) {
        for (const SortDirection direction :
             {SortDirection::Ascending, SortDirection::Descending}) {
            QElapsedTimer since;
            since.start();
            order.SetSort(col, direction);
            const Timing timing = WaitShown(order, since);
            std::printf("sort %lld rows by %s %s: %.0f ms, longest gap %.1f ms\n",
                        model.StoredMatchRowCount(), names[col],
                        direction == SortDirection::Ascending ? "up" : "down", timing.ms,
                        timing.longestGapMs);
        }
    }
    order.SetSort(-1, SortDirection::None);

    model.Clear();
    Fill(model, filterRows);
    QApplication::processEvents();
    QString typed;
    // From text in every path to text in few quotes.
    for (const QChar letter : QStringLiteral("archivo-1 kq")) {
        typed += letter;
        QElapsedTimer since;
        since.start();
        order.SetFilter(typed);
        const Timing timing = WaitShown(order, since);
        std::printf("filter %lld rows by \"%s\": %lld shown in %.1f ms, longest gap %.1f ms\n",
                    model.StoredMatchRowCount(), qPrintable(typed), model.MatchRowCount(),
                    timing.ms, timing.longestGapMs);
    }
    return 0;
}
