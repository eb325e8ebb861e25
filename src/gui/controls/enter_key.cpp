#include "gui/controls/enter_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Sees Enter before the widget that has the focus does. Only keys aimed at a widget of this
// window count: an open list (a combo box's drop-down) is a window of its own, so its Enter
// only picks the item, as on Windows, and a message box keeps its own Enter.
class EnterKeyFilter : public QObject {
  public:
    EnterKeyFilter(QWidget& window, QPushButton& defaultButton)
        : QObject(&window), window_(window), defaultButton_(defaultButton) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != &window_) return false;
        auto* focused = qobject_cast<QPushButton*>(window_.focusWidget());
        (focused != nullptr && focused->isEnabled() ? focused : &defaultButton_)->click();
        return true;
    }

  private:
    QWidget& window_;
    QPushButton& defaultButton_;
};

}  // namespace

void PressOnEnter(QWidget& window, QPushButton& defaultButton) {
    // Destroyed with the window, which takes it off the application's filters.
    qApp->installEventFilter(new EnterKeyFilter(window, defaultButton));
}
