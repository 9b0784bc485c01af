/*
 * Declares the export test slots, which Qt Test runs in this order; a slot ending in _data runs
 * before its namesake, which then runs once for each row added.
 */
#pragma once

#include <QObject>

class ResultsExportTest final : public QObject {
    Q_OBJECT
  private slots:
    void copyRange_data();
    void copyRange();
    void copyAll();
    void csvFile();
    void csvSeparatorFollowsTheLocale_data();
    void csvSeparatorFollowsTheLocale();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void csvStepsAndCancel();
    void specialFilesAreNeverReplaced();
    void csvGuardsFormulas();
    void jsonLinesFile();
    void jsonLinesKeepsNamesApart();
    void fileErrorReasons_data();
    void fileErrorReasons();
};
