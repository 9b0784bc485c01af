// Memory of the results table: fills the model with ten million matches
// (about 30-byte quotes, a new file every 1000 matches) and prints what the
// process's resident memory grew by, per row. With --view the rows go to a
// shown ResultsGrid (offscreen unless QT_QPA_PLATFORM says otherwise), published in batches
// as a search does, and the longest announcement of a batch (published and shown) is timed
// in CPU time. With --export PATH the rows are then written to a CSV file (JSON Lines for a
// PATH ending in .jsonl) as the window's export does, dispatching events at every step, and
// the time is printed.
// Usage: results_memory [matches] [--view] [--export PATH]

#include <sys/resource.h>

#include <time.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstring>
#include <memory>

#include "ui/results/CsvExport.h"
#include "ui/results/JsonLinesExport.h"
#include "ui/results/ResultsGrid.h"
#include "ui/results/ResultsModel.h"

namespace {

long long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

long long PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// CPU time rather than wall time: on a busy machine the wall clock also
// counts the time other processes run.
long long ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    const long long matches = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    bool withView = false;
    const char* exportPath = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--view") == 0) {
            withView = true;
        } else if (std::strcmp(argv[i], "--export") == 0 && i + 1 < argc) {
            exportPath = argv[++i];
        }
    }
    constexpr long long kMatchesPerFile = 1000;
    constexpr long long kBatch = 10'000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ResultsModel model;
    std::unique_ptr<ResultsGrid> grid;
    if (withView) {
        grid = std::make_unique<ResultsGrid>();
        grid->setModel(&model);
        grid->resize(366, 238);
        grid->show();
        QApplication::processEvents();
    }
    const long long before = ResidentBytes();
    QElapsedTimer timer;
    timer.start();

    long long quoteBytes = 0;
    long long longestAnnouncementNs = 0;
    QByteArray quote("0123456789[hola]abcdefghijklm");  // 29 bytes
    const engine::QuoteShape shape{.before = 10, .after = 13};
    for (long long i = 0; i < matches; ++i) {
        if (i % kMatchesPerFile == 0) {
            model.OpenFileBlock(
                "/home/usuario/documentos/archivo-" + QByteArray::number(i) + ".txt", 1234567);
        }
        quote[static_cast<int>(i % 10)] = static_cast<char>('a' + i % 26);
        model.AddMatch(i * 7 + 1, quote, shape, engine::Encoding::Utf8);
        quoteBytes += quote.size();
        if (i % kBatch == 0) {
            const long long started = ThreadCpuNs();
            model.PublishRows();
            if (withView) {
                QApplication::processEvents();
            }
            if (i > 0) {  // the first one paints the grid for the first time
                longestAnnouncementNs = std::max(longestAnnouncementNs, ThreadCpuNs() - started);
            }
        }
    }
    model.PublishRows();
    QApplication::processEvents();
    const double seconds = timer.elapsed() / 1000.0;

    const long long grown = ResidentBytes() - before;
    const double rows = static_cast<double>(model.GridRowCount() - 1);
    std::printf("matches %lld  grid rows %lld  quote bytes/row %.1f\n", matches,
                model.GridRowCount(), quoteBytes / rows);
    std::printf("RSS growth %.1f MiB = %.1f bytes/row (%.1f beyond the quote bytes)\n",
                grown / 1048576.0, grown / rows, (grown - quoteBytes) / rows);
    std::printf("allocated by the model %.1f bytes/row; peak RSS %.1f MiB; %s, %.2f s\n",
                model.StorageBytes() / rows, PeakResidentBytes() / 1048576.0,
                withView ? "shown in a grid" : "no view", seconds);
    std::printf("longest announcement of %lld rows: %.2f ms of CPU time\n", kBatch,
                longestAnnouncementNs / 1e6);
    if (exportPath != nullptr) {
        timer.restart();
        const long long cpuStart = ThreadCpuNs();
        const QString path = QString::fromLocal8Bit(exportPath);
        const auto exportTo = path.endsWith(".jsonl") ? ExportJsonLines : ExportCsv;
        // The table's files are made up: no lines are counted.
        const ExportResult result = exportTo(
            model, path,
            [](qint64, qint64) {
                QApplication::processEvents();
                return true;
            },
            nullptr);
        if (result.outcome != ExportOutcome::Saved) {
            std::fprintf(stderr, "%s\n", qPrintable(result.message));
            return 1;
        }
        std::printf("exported %lld rows to %s in %.2f s (cpu %.2f s)\n", model.MatchRowCount(),
                    exportPath, timer.elapsed() / 1000.0, (ThreadCpuNs() - cpuStart) / 1e9);
    }
    return 0;
}
