// A window of the program shown modally over the window it serves.
#pragma once

class QDialog;
class QWidget;

namespace partivo::gui {

// Centres dialog on owner (when there is one), keeps it above the owner's window, also above a
// window that is always on top, and runs it; returns its result.
int ShowModalOver(QDialog& dialog, QWidget* owner);

}  // namespace partivo::gui
