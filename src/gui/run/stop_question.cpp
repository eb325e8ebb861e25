#include "gui/run/stop_question.h"

#include <QString>

#include "gui/common/dialogs.h"

namespace partivo::gui {

bool ConfirmStopRun(QWidget* parent) {
    return Dialogs::Current().AskYesNo(
               parent, QStringLiteral("処理を中止してもよろしいですか？")) == DialogAnswer::Yes;
}

}  // namespace partivo::gui
