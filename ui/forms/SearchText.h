#pragma once
// The search text box's own rules: its hint, which names the chosen kind of
// pattern with examples, the count of characters beside it, and whether its
// text may start a search.

#include <QString>
#include <optional>

#include "engine/Engine.h"

// "Establece el texto a buscar: <kind>", then examples of that kind.
QString SearchTextHint(engine::PatternKind kind);

// Characters as the user sees them: a letter and its combining accent, or an
// emoji of two code units, are one each.
qsizetype CharacterCount(const QString& text);

// Why text is no pattern of the options' kind (as the status line says it);
// nothing when it may be searched for.
std::optional<QString> SearchTextFault(const QString& text, const engine::PatternOptions& options);
