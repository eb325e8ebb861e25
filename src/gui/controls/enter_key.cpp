#include "gui/controls/enter_key.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

void PressOnEnter(QWidget& window, QPushButton& defaultButton) {
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(key, &window);
        enter->setContext(Qt::WindowShortcut);
        QObject::connect(enter, &QShortcut::activated, &window, [&window, &defaultButton] {
            auto* focused = qobject_cast<QPushButton*>(window.focusWidget());
            (focused != nullptr && focused->isEnabled() ? focused : &defaultButton)->click();
        });
    }
}
