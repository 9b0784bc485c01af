/*
 * Gives one menu bar a proxy style that answers yes to Alt key navigation and leaves other hints
 * to the base style.
 */
#include "ui/common/AltKeyMenuStyle.h"

#include <QApplication>
#include <QMenuBar>
#include <QProxyStyle>

namespace {

class AltKeyMenuStyle final : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void UseAltKeyForMenus(QMenuBar* menuBar) {
    // Passing the name gives the proxy its own base instance; passing the application's style
    // object would take ownership of it.
    auto* menuStyle = new AltKeyMenuStyle(QApplication::style()->name());
    // setStyle takes no ownership, so the parent frees the style.
    menuStyle->setParent(menuBar);
    menuBar->setStyle(menuStyle);
}
