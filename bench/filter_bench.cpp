// What the walk's file filter costs per name: the masks alone, and with exclusions.
//
//   filter_bench [NAMES]
//
// Prints one line per filter: "<ns per name> <names kept> <filter>", the best of five
// passes over NAMES generated ASCII names (200000 by default).

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/filesel/Exclusions.h"
#include "ui/filesel/FileMask.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("File_" + std::to_string(i) + (i % 3 != 0 ? ".txt" : ".c"));
    }
    const auto run = [&](const char* label, const walk::FileFilter& filter) {
        double best = 1e18;
        int kept = 0;
        for (int pass = 0; pass < 5; ++pass) {
            const auto start = std::chrono::steady_clock::now();
            kept = 0;
            for (const std::string& name : names) {
                kept += filter(name) ? 1 : 0;
            }
            const std::chrono::duration<double, std::nano> took =
                std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count() / double(names.size()));
        }
        std::printf("%.1f %d %s\n", best, kept, label);
    };
    const QString exclusions = QStringLiteral(".git;node_modules;build*");
    run("Todos", MaskFilter(QStringLiteral("*.*")));
    run("Todos, no exclusions", MaskAndExclusionFilter(QStringLiteral("*.*"), QString()));
    run("Todos, .git;node_modules;build*",
        MaskAndExclusionFilter(QStringLiteral("*.*"), exclusions));
    run("*.c;*.h", MaskFilter(QStringLiteral("*.c;*.h")));
    run("*.c;*.h, .git;node_modules;build*",
        MaskAndExclusionFilter(QStringLiteral("*.c;*.h"), exclusions));
    return 0;
}
