/*
 * Lets the base style draw each control first, then adds a highlight ring to push buttons, tab
 * captions and item view frames when the option reports both focus and a keyboard focus change.
 * Polishing an item view installs this style as its event filter, and unpolishing takes it off.
 * The filter asks for a repaint when focus comes or goes, which brings the view's frame back
 * through drawControl with its new state.
 */
#include "gui/controls/focus_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOption>

namespace {

bool KeyboardFocus(const QStyleOption* option) {
    return option->state.testFlag(QStyle::State_HasFocus) &&
           option->state.testFlag(QStyle::State_KeyboardFocusChange);
}

// A ring of width pixels just inside rect.
void Ring(QPainter* painter, const QRect& rect, const QPalette& palette, int width) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    QPen pen(palette.color(QPalette::Active, QPalette::Highlight));
    pen.setWidth(1);
    painter->setPen(pen);
    // drawRect with a one-pixel pen covers one pixel more than the given width and height, hence
    // the extra -1: a 10-pixel square gets outlines over 0 to 9, then 1 to 8.
    for (int i = 0; i < width; ++i) painter->drawRect(rect.adjusted(i, i, -1 - i, -1 - i));
    painter->restore();
}

}  // namespace

// The name makes QProxyStyle create a base of its own; passing the application's style object
// would take ownership of it.
TKeyboardFocusStyle::TKeyboardFocusStyle() : QProxyStyle(QApplication::style()->name()) {}

void TKeyboardFocusStyle::drawControl(ControlElement element, const QStyleOption* option,
                                      QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (!KeyboardFocus(option)) return;
    switch (element) {
        case CE_PushButton:
            Ring(painter, subElementRect(SE_PushButtonFocusRect, option, widget), option->palette,
                 1);
            break;
        case CE_TabBarTabLabel: {
            // Around the caption, a line's height: the text's rectangle is the whole tab.
            const QRect text = subElementRect(SE_TabBarTabText, option, widget);
            // A 16-pixel font gives a ring 20 high that starts 9 above the centre.
            const int height = option->fontMetrics.height() + 4;
            Ring(painter,
                 QRect(text.left() - 3, text.center().y() - height / 2 + 1, text.width() + 6,
                       height),
                 option->palette, 1);
            break;
        }
        case CE_ShapedFrame:
            if (qobject_cast<const QAbstractItemView*>(widget) != nullptr)
                Ring(painter, option->rect, option->palette, 2);
            break;
        default:
            break;
    }
}

void TKeyboardFocusStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (qobject_cast<QAbstractItemView*>(widget) != nullptr) widget->installEventFilter(this);
}

void TKeyboardFocusStyle::unpolish(QWidget* widget) {
    if (qobject_cast<QAbstractItemView*>(widget) != nullptr) widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool TKeyboardFocusStyle::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        static_cast<QWidget*>(watched)->update();
    return QProxyStyle::eventFilter(watched, event);
}
