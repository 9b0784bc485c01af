#pragma once
// The options bar: the next search's settings in sight, as toggle buttons
// above the text box. Each button is one of the "Opciones" menu's own
// actions (SearchOptionsMenu), so the two are always in step: checking one
// checks the other, and a search that disables the menu's items disables
// the buttons. Each button has its access key and a tooltip that says what
// it changes. A toolbar: when the window is narrow, the buttons that do not
// fit go behind its extension arrow instead of widening the window.
//
// While files are limited by size or date ("Tamaño y fecha..."), one more
// button says so: checked, its tooltip stating the limits. A click opens the
// dialog that changes them (LimitsClicked); unchecking it drops them
// (LimitsDropped). It is in the bar only while limits are set.

#include <QString>
#include <QToolBar>

class QAction;
class QToolButton;
class SearchOptionsMenu;

class SearchOptionsBar final : public QToolBar {
    Q_OBJECT
  public:
    // The kinds, then subcarpetas, mayúsculas, palabras completas and todas
    // las codificaciones.
    SearchOptionsBar(const SearchOptionsMenu& menu, QWidget* parent);

    // One more button for action: label holds its access key ("&Documentos").
    void AddToggle(QAction* action, const QString& label, const QString& toolTip);

    // Shows the limits' button with that description of the limits, or takes it
    // away when the description is empty.
    void ShowLimits(const QString& description);
    // The limits' button; none until limits were first set.
    QToolButton* LimitsButton() const { return limitsButton_; }

  signals:
    void LimitsClicked();
    void LimitsDropped();

  private:
    QToolButton* limitsButton_ = nullptr;
    QAction* limitsItem_ = nullptr;  // the bar's item that holds the button
};
