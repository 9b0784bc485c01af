// The default mode: the real main window, offscreen, through one search, and
// what its table and status line then show.

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "Modes.h"
#include "Output.h"
#include "engine/PatternError.h"
#include "ui/filesel/DirectoryListBox.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/ResultsActions.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/results/ResultsModel.h"
#include "ui/settings/AppSettings.h"

namespace probe {

namespace {

constexpr int TimerIntervalMs = 5;

// The longest wait between two turns of a short timer while the search runs:
// how long the window could not have reacted to the user.
class GapMeter {
  public:
    GapMeter() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Turn(); });
    }
    void Start() {
        clock_.start();
        timer_.start(TimerIntervalMs);
    }
    void Stop() {
        Turn();
        timer_.stop();
    }
    double MaxGapMs() const { return double(maxGapNs_) / 1e6; }

  private:
    void Turn() {
        const qint64 now = clock_.nsecsElapsed();
        maxGapNs_ = std::max(maxGapNs_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 maxGapNs_ = 0;
};

// Exports the table through "Exporta resultados...", with the path in place
// of the save dialog; a failure goes to stderr instead of a message box.
bool ExportTable(TForm1& form, const std::string& path) {
    if (!form.Exportaresultados1->isEnabled()) {
        std::fputs("tivoza-probe: no rows to export\n", stderr);
        return false;
    }
    ResultsActions& actions = *form.Actions();
    actions.ChooseExportFile = [&path] {
        return QFile::decodeName(QByteArray::fromStdString(path));
    };
    bool failed = false;
    actions.ShowExportFailure = [&failed](const QString& message) {
        std::fprintf(stderr, "tivoza-probe: %s\n", message.toLocal8Bit().constData());
        failed = true;
    };
    form.Exportaresultados1->trigger();
    return !failed;
}

// Types the masks into the filter box, as a user does, and finishes with Enter.
void TypeMasks(TForm1& form, const std::string& masks) {
    QLineEdit* field = form.FilterComboBox1->lineEdit();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QString::fromStdString(masks));
    QTest::keyClick(field, Qt::Key_Return);
}

#ifdef _WIN32
// The working set stands for the resident memory.
double ResidentMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return double(counters.WorkingSetSize) / 1048576.0;
}

double PeakResidentMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return double(counters.PeakWorkingSetSize) / 1048576.0;
}
#else
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}
#endif

// "Copia todo" with the clock running: its time, the longest gap of the event
// loop meanwhile, what it put on the clipboard, whether it asked to export
// instead (answered no), and the memory before and at most since.
void CopyAll(TForm1& form) {
    ResultsActions& actions = *form.Actions();
    bool asked = false;
    actions.AskExportInstead = [&asked](const QString&) {
        asked = true;
        return false;
    };
    QGuiApplication::clipboard()->clear();
    const double resident = ResidentMiB();
    const double peakBefore = PeakResidentMiB();
    GapMeter gaps;
    QElapsedTimer clock;
    gaps.Start();
    clock.start();
    actions.Copiatodo1->trigger();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    gaps.Stop();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    const qsizetype bytes = copied != nullptr ? copied->data("text/plain").size() : 0;
    std::printf(
        "copy-seconds %.3f copy-maxgap-ms %.1f copy-bytes %lld copy-asked %d "
        "resident-before-mib %.1f peak-before-mib %.1f peak-after-mib %.1f\n",
        seconds, gaps.MaxGapMs(), static_cast<long long>(bytes), asked ? 1 : 0, resident,
        peakBefore, PeakResidentMiB());
}

void PrintTable(const TForm1& form, bool withRows) {
    const ResultsModel& model = *form.Results();
    LineWriter out(stdout);
    for (qint64 row = 1; withRows && row < model.GridRowCount(); ++row) {
        for (int col = 0; col < ResultsModel::kColumnCount; ++col) {
            if (col > 0) {
                out.Char('\t');
            }
            const QByteArray cell = model.CellBytes(col, row);
            out.Escaped(std::string_view(cell.constData(), std::size_t(cell.size())));
        }
        out.Char('\n');
    }
    out.Raw("status\t");
    out.Escaped(form.StatusText().toUtf8().toStdString());
    out.Char('\n');
    // A search that never started, an invalid pattern, leaves the panel empty.
    const QString summary = form.SummaryText();
    if (!summary.isEmpty()) {
        out.Raw("summary\t");
        out.Escaped(summary.toUtf8().toStdString());
        out.Char('\n');
    }
    for (const SkippedPlace& place : form.UnreadPlaces()) {
        PrintSkipped(out, place.path.toStdString(), place.reason, place.detail.toStdString());
    }
}

int Search(const Options& options) {
    int argc = 1;
    char name[] = "tivoza-probe";
    char* argv[] = {name, nullptr};
    TApplication application(argc, argv);
    TForm1 form;
    Form1 = &form;
    TForm2 about;
    Form2 = &about;
    std::optional<AppSettings> settings;
    if (options.settingsFile) {
        settings.emplace(QString::fromStdString(*options.settingsFile));
        form.Settings()->UseSettings(&*settings);
        form.Folders()->ShowStartFolder(std::nullopt, settings->LastFolder());
    }
    form.show();

    form.DirectoryListBox1->SetDirectory(QByteArray::fromStdString(options.dir));
    form.FilterComboBox1->setCurrentIndex(0);  // "Todos"
    if (options.mask != "*.*") {
        TypeMasks(form, options.mask);
    }
    if (!options.exclude.empty()) {
        form.AskExclusions = [&options](const QString&) {
            return std::optional<QString>(QString::fromStdString(options.exclude));
        };
        form.Excluye1->trigger();
    }
    form.Omitearchivosbinarios1->setChecked(options.skipBinary);
    form.Buscadentro1->setChecked(options.inside);
    form.TrackBar1->setValue(options.radius);
    form.Edit1->setText(QString::fromUtf8(options.text));
    form.Ignoramaysculas1->setChecked(options.ignoreCase);
    form.Todaslascodificaciones1->setChecked(options.allEncodings);
    form.Incluyesubcarpetas1->setChecked(options.subdirs);
    form.Palabrascompletas1->setChecked(options.wholeWords);
    switch (options.kind) {
        case engine::PatternKind::Literal:
            form.Textoliteral1->setChecked(true);
            break;
        case engine::PatternKind::Regex:
            form.Expresinregular1->setChecked(true);
            break;
        case engine::PatternKind::Bytes:
            form.Bytesenhexadecimal1->setChecked(true);
            break;
    }
    // A text that is not a valid pattern starts no search: the table keeps
    // nothing to print, and the status line says why.
    const bool valid = !engine::CheckPattern(options.text, PatternOptionsOf(options));
    form.SearchThreads = options.threads;
    QPushButton* button = form.Button1;
    if (options.file) {
        if (!form.FileListBox1->SelectName(QByteArray::fromStdString(*options.file))) {
            std::fprintf(stderr, "tivoza-probe: no such file in the list: %s\n",
                         options.file->c_str());
            return ExitFailure;
        }
        button = form.Button2;
    }

    // The window is painted once before the clock starts, as a user sees it
    // before pressing the button; its first paint is no gap of the search.
    QCoreApplication::processEvents();
    GapMeter gaps;
    QElapsedTimer clock;
    if (options.stopAfterMs >= 0) {
        QTimer::singleShot(options.stopAfterMs, form.Button3, &QPushButton::click);
    }
    gaps.Start();
    clock.start();
    button->click();  // the search runs in here, dispatching events as it goes
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    gaps.Stop();

    if (options.quiet) {
        std::printf("rows %lld files %d seconds %.3f maxgap-ms %.1f",
                    static_cast<long long>(form.Results()->GridRowCount() - 1), form.FilesFound(),
                    seconds, gaps.MaxGapMs());
        // From the moment the stop was due to the end of the search: what a
        // user who clicks "Detiene" waits.
        if (options.stopAfterMs >= 0) {
            std::printf(" stop-latency-ms %.1f", seconds * 1e3 - options.stopAfterMs);
        }
        std::printf("\n");
    } else {
        PrintTable(form, valid);
    }
    if (options.copyAll) {
        CopyAll(form);
    }
    std::fflush(stdout);
    QElapsedTimer exportClock;
    exportClock.start();
    const bool exported = !options.exportPath || ExportTable(form, *options.exportPath);
    if (options.quiet && options.exportPath && exported) {
        std::printf("export-seconds %.3f\n", double(exportClock.nsecsElapsed()) / 1e9);
    }
    Form2 = nullptr;
    Form1 = nullptr;
    return exported ? ExitOk : ExitFailure;
}

}  // namespace

int RunWindowMode(const Arguments& arguments) {
    const auto options = ParseOptions(arguments, true);
    if (!options || options->radius < 10) {
        std::fprintf(stderr,
                     "usage: tivoza-probe [--radius 10..50] [--quiet] %s [--file NAME] "
                     "[--stop-after MS] [--export PATH] [--copy-all] [--settings FILE] TEXT DIR\n",
                     PatternUsage);
        return ExitUsage;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return Search(*options);
}

}  // namespace probe
