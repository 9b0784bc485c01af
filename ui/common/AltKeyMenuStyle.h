#pragma once
// Alt alone, pressed and released, moves the keyboard into the menu bar, in
// any style: Qt's menu bar does so only where its style asks for it.

class QMenuBar;

// The menu bar takes the keyboard on Alt alone from now on.
void UseAltKeyForMenus(QMenuBar* menuBar);
