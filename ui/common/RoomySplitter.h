#pragma once
// Room to work: a splitter whose handles show a grip, so that they can be seen
// and grabbed, and whose first pane (a side column) keeps its share of the
// width as the window grows; and where the window stands on its first start.

#include <QRect>
#include <QSize>
#include <QSplitter>

// With KeepFirstPaneShare, a resize keeps the first pane's share of the width
// it had before (as set by setSizes or by dragging the handle), but never less
// than `leastWidth`, nor less than its own minimum, nor so much that the second
// pane would go below its minimum.
class RoomySplitter final : public QSplitter {
    Q_OBJECT
  public:
    explicit RoomySplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    // For a horizontal splitter with two panes; off until called.
    void KeepFirstPaneShare(int leastWidth);
    // The first pane's width for a splitter this wide (handle included) and
    // this share, within the limits above.
    int FirstPaneWidth(int width, double share) const;

  protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool keepsShare_ = false;
    int leastWidth_ = 0;
};

// The window's frame on its first start: about two thirds of the screen's
// available area, never less than `minimum`, centred in the available area.
QRect FirstStartGeometry(const QRect& available, const QSize& minimum);
