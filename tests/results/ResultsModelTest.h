/*
 * Declares a Qt Test class whose private slots the test runner finds through the meta-object and
 * calls in the order declared here.
 */
#pragma once

#include <QObject>

class ResultsModelTest final : public QObject {
    Q_OBJECT
  private slots:
    void modelStaysConsistent();
    /* Paired with twoFileLayout by the _data suffix alone, so both must be renamed together. */
    void twoFileLayout_data();
    void twoFileLayout();
    void separatorOnlyWhenTableHoldsResults();
    void rowsWaitForPublish();
    void clearDropsEditsAndTableRefills();
    void protocolOverwritesTypedText();
    void exactBytesSurvive();
    void eachRowKeepsItsEncoding();
    void quotesKeepTheirMatchsPlace();
    void matchesAtOnceAsOneByOne_data();
    void matchesAtOnceAsOneByOne();
    void numbersAndBytesShowForReading();
    void toolTips_data();
    void toolTips();
    void markupToolTipShowsAsText();
    void budgetRefusesAndKeepsRows();
    void rowsHeldElsewhereCountInTheBudget();
    void allocationFailureRefuses();
    /* Called once to fill the table; budgetHeedsControlGroups then runs once per row. */
    void budgetHeedsControlGroups_data();
    void budgetHeedsControlGroups();
    void budgetHeedsTheAddressSpaceLimit();
};
