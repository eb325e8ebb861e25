#include "gui/common/show_modal.h"

#include <QDialog>
#include <QWindow>

namespace partivo::gui {

int ShowModalOver(QDialog& dialog, QWidget* owner) {
    if (owner != nullptr) {
        const QRect area = owner->frameGeometry();
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
        // Owned by the window it serves, so it stays above it.
        dialog.winId();
        if (dialog.windowHandle() != nullptr && owner->window()->windowHandle() != nullptr)
            dialog.windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
    return dialog.exec();
}

}  // namespace partivo::gui
