#pragma once
// Some styles (Fusion among them) draw a disabled slider just like an enabled
// one. A widget faded while it is disabled shows that it cannot be used, in
// any style.

class QWidget;

// From now on the widget is drawn faded whenever it is disabled.
void FadeWhenDisabled(QWidget* widget);
