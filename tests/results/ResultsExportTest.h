#pragma once

#include <QObject>

class ResultsExportTest final : public QObject {
    Q_OBJECT
  private slots:
    void copyRange_data();
    void copyRange();
    void copyAll();
    void csvFile();
    void csvFailureLeavesNoFile_data();
    void csvFailureLeavesNoFile();
    void csvStepsAndCancel();
};
