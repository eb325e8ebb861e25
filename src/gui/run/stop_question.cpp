/*
 * Asks the stop question through the current Dialogs object; any answer other than Yes counts as
 * no.
 */
#include "gui/run/stop_question.h"

#include <QString>

#include "gui/common/dialogs.h"
#include "gui/common/ui_text.h"

namespace partivo::gui {

bool ConfirmStopRun(QWidget* parent) {
    return Dialogs::Current().AskYesNo(parent, QTr("処理を中止してもよろしいですか？")) ==
           DialogAnswer::Yes;
}

}  // namespace partivo::gui
