// Enter anywhere in a window presses the push button that has the focus, or the window's default
// button; a field (a number box, say) would otherwise take the key for itself.
#pragma once

class QPushButton;
class QWidget;

void PressOnEnter(QWidget& window, QPushButton& defaultButton);
