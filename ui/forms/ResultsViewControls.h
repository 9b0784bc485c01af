#pragma once
// How the results are shown: the row above the table with "Filtra:" and its
// box (Ctrl+Mayús+F goes there), the header's clicks that sort, and the count
// of rows shown in the summary. The order and the filter themselves are
// ResultsOrder's; this part only wires the window's widgets to it.

#include <QObject>

class QCollator;

class QHeaderView;
class QLabel;
class QLineEdit;
class QWidget;
class ResultsGrid;
class ResultsModel;
class ResultsOrder;
class SearchStatusBar;

class ResultsViewControls final : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        QWidget* window = nullptr;  // where the shortcut lives
        ResultsModel* results = nullptr;
        ResultsGrid* grid = nullptr;
        SearchStatusBar* statusBar = nullptr;
    };
    ResultsViewControls(const Parts& parts, QObject* parent);

    // The row to lay out above the table.
    QWidget* Row() const { return row_; }
    QLineEdit* FilterBox() const { return filterBox_; }
    ResultsOrder* Order() const { return order_; }

  private:
    void ShowOrder();

    Parts parts_;
    QWidget* row_ = nullptr;
    QLabel* label_ = nullptr;
    QLineEdit* filterBox_ = nullptr;
    ResultsOrder* order_ = nullptr;
};

// Paths in the order of the file lists: folder by folder, each part's name
// as the lists sort names.
bool PathLessByNames(const QByteArray& left, const QByteArray& right, const QCollator& collator);
// The same by the window thread's collator.
bool PathLessByNames(const QByteArray& left, const QByteArray& right);
