// Runs the results table's test classes in one process; they share the
// QApplication the grid tests need.

#include <QApplication>
#include <QTest>

#include "DisplayTextTest.h"
#include "ResultsExportTest.h"
#include "ResultsGridTest.h"
#include "ResultsInsideTest.h"
#include "ResultsModelTest.h"
#include "ResultsOrderTest.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // qExec returns how many tests failed in a class, so the sum covers all six and a failing
    // class does not keep the later ones from running.
    int failures = 0;
    {
        // The block destroys each test object before the next class starts, while app outlives
        // them all.
        DisplayTextTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        ResultsModelTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        ResultsOrderTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        ResultsInsideTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        ResultsExportTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        ResultsGridTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    // Reduced to 0 or 1 because many systems keep only the exit status's low eight bits, where 256
    // failures would read as success.
    return failures == 0 ? 0 : 1;
}
