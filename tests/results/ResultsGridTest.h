#pragma once

#include <QObject>

class ResultsGridTest final : public QObject {
    Q_OBJECT
  private slots:
    void settings();
    void noCurrentCellUntilChosen();
    void clickFollowsSelectRule_data();
    void clickFollowsSelectRule();
    void dragFollowsSelectRule();
    void keysFollowSelectRule_data();
    void keysFollowSelectRule();
    void doubleClickEditsOnlyChosenCells();
    void clearLeavesNoCurrentCell();
    void addingRowsKeepsViewAndCell();
    void shrinkingModelCannotMoveOntoEmptyCell();
};
