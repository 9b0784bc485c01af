#pragma once
// The search options of the "Opciones" menu: what the search text is (literal
// text, a regular expression or bytes in hexadecimal, one of them checked) and
// the toggles that change how it matches and which files are searched. It owns
// their actions and answers what options the next search uses.
//
// Byte sequences have no letter case, encoding or words: with "Bytes en
// hexadecimal" chosen those three toggles are disabled, and so is every action
// while a search runs. Other controls (a bar of toggle buttons) may share the
// actions through KindItem and OptionItem; checking one there checks it here.

#include <QList>
#include <QObject>
#include <array>
#include <utility>

#include "engine/Engine.h"
#include "ui/settings/AppSettings.h"

class QAction;
class QMenu;

class SearchOptionsMenu final : public QObject {
    Q_OBJECT
  public:
    // Adds to menu the kinds (literal text checked), a separator, "Incluye
    // subcarpetas", "Ignora mayúsculas", "Palabras completas", "Todas las
    // codificaciones", a separator, "Omite archivos binarios", "Busca dentro
    // de documentos y comprimidos" and "Omite ocultos"; all off but "Busca
    // dentro" (DefaultOption).
    explicit SearchOptionsMenu(QMenu* menu);

    // The action that chooses kind.
    QAction* KindItem(engine::PatternKind kind) const;
    // The toggle of option; none for SearchOption::Preview, which is not a
    // search option.
    QAction* OptionItem(SearchOption option) const;
    // Every kind and every toggle with what it sets, in the menu's order.
    QList<std::pair<engine::PatternKind, QAction*>> KindItems() const;
    QList<std::pair<SearchOption, QAction*>> OptionItems() const;

    engine::PatternKind Kind() const;
    bool IncludesSubfolders() const;
    // Whether documents and archives are searched inside (SearchPlan::inside).
    bool SearchesInside() const;
    // Whether names starting with '.' are left out of the file list and the walk.
    bool SkipsHidden() const;
    // The options the next search uses, as its pattern's kind uses them.
    engine::PatternOptions Options() const;

    // Idle (true) or searching (false).
    void SetEnabled(bool enabled);

  signals:
    // Another kind was checked, from the menu or from code.
    void KindChanged(engine::PatternKind kind);

  private:
    void EnableForKind();

    // In the order of engine::PatternKind: literal, regex, bytes.
    std::array<QAction*, 3> kinds_{};
    // In the order of SearchOption, up to SkipHidden.
    std::array<QAction*, 7> options_{};
    bool enabled_ = true;
};
