#pragma once
// The options bar: the next search's settings in sight, as toggle buttons
// above the text box. Each button is one of the "Opciones" menu's own
// actions (SearchOptionsMenu), so the two are always in step: checking one
// checks the other, and a search that disables the menu's items disables
// the buttons. Each button has its access key and a tooltip that says what
// it changes. A toolbar: when the window is narrow, the buttons that do not
// fit go behind its extension arrow instead of widening the window.

#include <QString>
#include <QToolBar>

class QAction;
class SearchOptionsMenu;

class SearchOptionsBar final : public QToolBar {
    Q_OBJECT
  public:
    // The kinds, then subcarpetas, mayúsculas, palabras completas and todas
    // las codificaciones.
    SearchOptionsBar(const SearchOptionsMenu& menu, QWidget* parent);

    // One more button for action: label holds its access key ("&Documentos").
    void AddToggle(QAction* action, const QString& label, const QString& toolTip);
};
