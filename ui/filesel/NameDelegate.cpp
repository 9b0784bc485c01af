#include "ui/filesel/NameDelegate.h"

#include <QHelpEvent>
#include <QListView>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

NameDelegate::NameDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {
    view->setTextElideMode(Qt::ElideMiddle);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // nothing lies beyond
    if (auto* list = qobject_cast<QListView*>(view)) {
        list->setResizeMode(QListView::Adjust);
    }
}

int NameDelegate::Indent(const QModelIndex& /*index*/) const {
    return 0;
}

void NameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem shifted(option);
    shifted.rect.adjust(Indent(index), 0, 0, 0);
    QStyledItemDelegate::paint(painter, shifted, index);
    // Where the keyboard is, whatever the style draws: the current item of the
    // list that has the focus is framed.
    if (view_->hasFocus() && index == view_->currentIndex()) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Active, QPalette::Highlight));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

// As wide as the name needs, but no wider than the list: what does not fit is elided.
QSize NameDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize whole = QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(index), 0);
    return {std::min(whole.width(), view_->viewport()->width()), whole.height()};
}

bool NameDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const int needed = QStyledItemDelegate::sizeHint(option, index).width() + Indent(index);
    if (needed <= view->viewport()->width()) {
        return false;  // the list's own tooltip
    }
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                       option.rect);
    return true;
}
