/*
 * Runs the five preview test suites in turn under one QApplication, going on after failures, and
 * exits with 1 if any failed.
 */
#include <QApplication>

#include "tests/preview/PreviewFiles.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += RunLineIndexTests(argc, argv);
    failures += RunPreviewContentTests(argc, argv);
    failures += RunPreviewPanelTests(argc, argv);
    failures += RunPreviewControllerTests(argc, argv);
    failures += RunFileMatchLinesTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
