/*
 * Draws the splitter's grips and divides its width anew at each resize. resizeEvent reads the pane
 * sizes before the base class changes them, turns them into a share and has FirstPaneWidth bring
 * the result within the limits. The share itself is not stored: each resize starts from the sizes
 * that the last one, a setSizes or a drag left.
 */
#include "ui/common/RoomySplitter.h"

#include <QPainter>
#include <QResizeEvent>
#include <QSplitterHandle>
#include <algorithm>

namespace {

// A handle with a row of dots across its middle, in the palette's mid tone.
class GripHandle final : public QSplitterHandle {
  public:
    using QSplitterHandle::QSplitterHandle;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A horizontal splitter has upright handles, so the dots run downwards.
        const bool across = orientation() == Qt::Horizontal;
        const QPoint centre = rect().center();
        // For a handle 9 pixels thick the dots are 3 wide, their centres 9 apart.
        const int dot = std::max(2, (across ? width() : height()) / 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Mid));
        for (int i = -2; i <= 2; ++i) {
            const QPoint at =
                across ? centre + QPoint(0, i * 3 * dot) : centre + QPoint(i * 3 * dot, 0);
            painter.drawEllipse(QRect(at - QPoint(dot / 2, dot / 2), QSize(dot, dot)));
        }
    }
};

}  // namespace

RoomySplitter::RoomySplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {}

void RoomySplitter::KeepFirstPaneShare(int leastWidth) {
    keepsShare_ = true;
    leastWidth_ = leastWidth;
}

// Needs both panes in place, as it asks each for its minimum.
int RoomySplitter::FirstPaneWidth(int width, double share) const {
    const int total = width - handleWidth();
    const int most = total - widget(1)->minimumSizeHint().width();
    const int least = widget(0)->minimumSizeHint().width();
    const int wanted = std::max(int(total * share + 0.5), leastWidth_);
    // The first pane's own minimum is applied last and so wins. With a total of 1000, a share of
    // 0.25 and leastWidth_ 300, 300 is wanted; a second pane needing 750 cuts that to 250, but a
    // first pane needing 280 still gets 280.
    return std::max(least, std::min(wanted, most));
}

QSplitterHandle* RoomySplitter::createHandle() {
    return new GripHandle(orientation(), this);
}

void RoomySplitter::resizeEvent(QResizeEvent* event) {
    const QList<int> before = sizes();
    const int oldTotal = before.value(0) + before.value(1);
    QSplitter::resizeEvent(event);
    // Before the first layout the sizes are the ones set for it.
    if (!keepsShare_ || count() != 2 || event->oldSize().width() <= 0 || oldTotal <= 0) {
        return;
    }
    const int first = FirstPaneWidth(width(), double(before.value(0)) / oldTotal);
    setSizes({first, width() - handleWidth() - first});
}

QRect FirstStartGeometry(const QRect& available, const QSize& minimum) {
    // An area of 1920 by 1080 gives 1280 by 720. A minimum larger than the area wins, and the
    // frame then reaches beyond it.
    const QSize size = (available.size() * 2 / 3)
                           .expandedTo(minimum)
                           .boundedTo(available.size().expandedTo(minimum));
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(available.center());
    return frame;
}
