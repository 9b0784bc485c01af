#pragma once

#include <QObject>

// Rows inside archives and documents: how the table keeps and shows them,
// and how the exports write them.
class ResultsInsideTest final : public QObject {
    Q_OBJECT
  private slots:
    void memberStaysApartFromItsContainer();
    void documentRowsSayWhereTheyLie();
    void exportsNameMembersAndText();
};
