// The question asked before a running job is stopped by closing one of its windows (the
// progress window, the disk-change window) instead of pressing their stop button.
#pragma once

class QWidget;

namespace partivo::gui {

// Asks "処理を中止してもよろしいですか？" (Yes/No) over parent: true when the user answers Yes.
bool ConfirmStopRun(QWidget* parent);

}  // namespace partivo::gui
