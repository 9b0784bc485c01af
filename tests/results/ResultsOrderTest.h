/*
 * Declares a Qt Test class whose private slots QTest::qExec runs in declaration order; a slot
 * ending in _data fills the table for the test it is named after.
 */
#pragma once

#include <QObject>

class ResultsOrderTest final : public QObject {
    Q_OBJECT
  private slots:
    void headerClicksCycle_data();
    void headerClicksCycle();
    void shownRowsReadAsTheyShow();
    void filterKeepsPathOrQuote_data();
    void filterKeepsPathOrQuote();
    void longerFilterMatchesAFreshOne();
    void laterRowsJoinTheView();
    void newSearchKeepsSortAndFilter();
    void newerRequestWins();
    void heldRowsWaitForTheirReader();
    void positionsSortAcrossTheirBytes();
    void quoteSnapshotOutlivesTheTable();
    void quoteSortSurvivesANewSearch();
};
