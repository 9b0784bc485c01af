/*
 * Gives a widget an opacity effect and an event filter that switches the effect with the widget's
 * enabled state; both are children of the widget and go with it.
 */
#include "ui/common/FadedWhenDisabled.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace {

// Turns the fade on and off as the widget it watches is disabled and enabled.
class FadeFollowsEnabled final : public QObject {
  public:
    FadeFollowsEnabled(QWidget* widget, QGraphicsOpacityEffect* fade)
        : QObject(widget), fade_(fade) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            fade_->setEnabled(!static_cast<QWidget*>(watched)->isEnabled());
        }
        // False lets the widget handle the change itself as well.
        return false;
    }

  private:
    QGraphicsOpacityEffect* fade_;
};

}  // namespace

void FadeWhenDisabled(QWidget* widget) {
    auto* fade = new QGraphicsOpacityEffect(widget);
    fade->setOpacity(0.4);
    // The filter hears only later changes, so the present state is applied here.
    fade->setEnabled(!widget->isEnabled());
    widget->setGraphicsEffect(fade);
    widget->installEventFilter(new FadeFollowsEnabled(widget, fade));
}
