#pragma once
// What screen readers get of a few controls where Qt's own answer misleads.
//
// On Linux Qt names a combo box by its current text, counting on a label's
// relation that our boxes, named by accessibleName alone, do not have: such a
// box (NameComboBoxByItsLabel) is named by its accessibleName and gives its
// current text as its value. A widget marked HideFromScreenReaders (a part of
// a word drawn in two pieces) is reported invisible, so that the word is read
// once, by the piece that carries its whole name.

class QComboBox;
class QWidget;

void NameComboBoxByItsLabel(QComboBox* box);
void HideFromScreenReaders(QWidget* widget);
