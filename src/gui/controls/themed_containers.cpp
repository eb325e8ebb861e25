/*
 * Repaints pages and group boxes when their style, palette or enabled state changes, and keeps a
 * radio group's buttons in step with one stored index. A user's pick arrives through the button
 * group's signal, while an index set by code is stored first and then shown on the buttons. Both
 * paths end in Click, and a flag keeps the second from also running the first.
 */
#include "gui/controls/themed_containers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace {
bool IsLookChange(const QEvent* event) {
    return event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
           event->type() == QEvent::EnabledChange;
}
}  // namespace

TXPTabSheet::TXPTabSheet(QWidget* parent) : QWidget(parent) {}

void TXPTabSheet::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (IsLookChange(event)) update();
}

TXPGroupBox::TXPGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void TXPGroupBox::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (IsLookChange(event)) update();
}

TXPRadioGroup::TXPRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : TXPGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_.append(button);
        group_->addButton(button, i);
    }
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A pick also toggles the old button off; that signal is dropped here, so one pick raises
        // Click once.
        if (updating_ || !checked || id == itemIndex_) return;
        itemIndex_ = id;
        emit Click();
    });
    LayOutButtons();
}

void TXPRadioGroup::SetItemIndex(int index) {
    if (index < -1) index = -1;
    // In a group without buttons this turns 0 into -1, which then counts as no change.
    if (index >= buttons_.size()) index = static_cast<int>(buttons_.size()) - 1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    ShowIndex();
    emit Click();
}

void TXPRadioGroup::ShowIndex() {
    // Checking buttons below fires idToggled at once; the flag silences the handler, leaving Click
    // to SetItemIndex.
    updating_ = true;
    if (itemIndex_ < 0) {
        // An exclusive group keeps one button checked; none is checked only with exclusion off.
        group_->setExclusive(false);
        for (QRadioButton* button : buttons_) button->setChecked(false);
        group_->setExclusive(true);
    } else {
        buttons_[itemIndex_]->setChecked(true);
    }
    updating_ = false;
}

void TXPRadioGroup::resizeEvent(QResizeEvent* event) {
    TXPGroupBox::resizeEvent(event);
    LayOutButtons();
}

// The buttons share the room below the caption evenly, one per row.
void TXPRadioGroup::LayOutButtons() {
    if (buttons_.isEmpty()) return;
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect contents =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const int top = contents.top() + 1;
    const int room = qMax(0, height() - top - 3);
    // Height 100, top 20 and three buttons 20 high give room 77 and rows of 25, so the buttons sit
    // at 22, 47 and 72.
    const int row = room / static_cast<int>(buttons_.size());
    const int buttonHeight = qMin(row, buttons_[0]->sizeHint().height());
    for (int i = 0; i < buttons_.size(); ++i) {
        const int y = top + i * row + (row - buttonHeight) / 2;
        buttons_[i]->setGeometry(4, y, qMax(0, width() - 6), buttonHeight);
    }
}
