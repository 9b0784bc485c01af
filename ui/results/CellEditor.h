#pragma once
// The line edit that opens over a cell of the results grid. Enter keeps what
// it holds and Escape drops it; leaving it any other way (a click elsewhere,
// Tab, another window) keeps it too, as item views do.

#include <QLineEdit>

class CellEditor final : public QLineEdit {
    Q_OBJECT
  public:
    explicit CellEditor(QWidget* parent);

  signals:
    // Emitted once; keep tells whether the text is to be stored.
    void Finished(bool keep);

  protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void Finish(bool keep);

    bool finished_ = false;
};
