#pragma once
// The results table's view. Every move of the current cell asks the select
// handler first (clicks, drags, keys, and moves the view makes on its own);
// a refused move leaves the current cell where it was. There is no current
// cell until the user picks one the handler accepts, and none after a reset.

#include <QPersistentModelIndex>
#include <QTableView>
#include <functional>

class ResultsGrid final : public QTableView {
    Q_OBJECT
  public:
    explicit ResultsGrid(QWidget* parent = nullptr);

    // col and gridRow in grid coordinates: gridRow 0 is the header row, so a
    // model row r is gridRow r + 1. Returning false refuses the move.
    using SelectCellHandler = std::function<bool(int col, qint64 gridRow)>;
    void SetSelectCellHandler(SelectCellHandler handler);

    void keyboardSearch(const QString& search) override;

  protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    bool Allows(const QModelIndex& index);
    bool MayMoveTo(const QModelIndex& index);
    bool RefusesMoveAt(const QPoint& pos);

    SelectCellHandler handler_;
    QPersistentModelIndex approved_;
    bool focusing_ = false;
    bool pressRefused_ = false;
};
