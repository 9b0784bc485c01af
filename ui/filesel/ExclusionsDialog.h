#pragma once
// "Excluye...": asks for the names of folders and files that are neither
// listed nor searched (Exclusions.h gives their syntax).

#include <QString>
#include <optional>

class QWidget;

// A small modal dialog, given the current exclusions; nothing on Cancel.
std::optional<QString> AskExclusionsInDialog(QWidget* parent, const QString& current);
