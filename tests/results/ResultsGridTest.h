/*
 * Declares a Qt Test class whose private slots the test runner calls in the order they stand here,
 * except that a slot ending in _data only supplies the rows with which the test slot of the same
 * name is then run.
 */
#pragma once

#include <QObject>

class ResultsGridTest final : public QObject {
    Q_OBJECT
  private slots:
    void settings();
    void noCurrentCellUntilChosen();
    /* Paired with the next slot by name alone, so both must be renamed together. */
    void clickFollowsSelectRule_data();
    void clickFollowsSelectRule();
    void dragFollowsSelectRule();
    void keysMoveToNearestAcceptedCell_data();
    void keysMoveToNearestAcceptedCell();
    void shiftSelectsRange();
    void rightPressForContextMenu();
    void doubleClickActivatesAndTypingJumps();
    void ctrlASelectsEveryCell();
    void quoteColumnFillsAndPathsElide();
    void editorKeepsOrDropsText_data();
    void editorKeepsOrDropsText();
    void enterActivatesCurrentRow();
    void clearLeavesNoCurrentCell();
    void clearClosesEditor();
    void addingRowsKeepsViewAndCell();
    void wheelAndScrollBarsMoveTheCells();
    void shrinkingModelCannotMoveOntoEmptyCell();
    void headerEdgeDoubleClickFitsRowsInView();
    void fitColumnsKeepsUserWidths();
    void toolTipsComeFromModel();
    void focusFrameMarksCurrentCell();
};
