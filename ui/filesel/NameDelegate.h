#pragma once
// Draws a file-selection list's names within the list's width: a name too long for it
// shows elided in its middle, so that its start and its extension stay in sight, and
// its tooltip is the whole name. Over a name that fits, the list's own tooltip shows.

#include <QStyledItemDelegate>

class QAbstractItemView;

class NameDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    // The view must live as long as the delegate; it elides in its middle from now on,
    // lays its items out again whenever its width changes, and scrolls only up and down.
    explicit NameDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  protected:
    // Room left free before an item, in pixels.
    virtual int Indent(const QModelIndex& index) const;

  private:
    QAbstractItemView* view_;
};
