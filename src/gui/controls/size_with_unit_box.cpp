/*
 * Builds a spin edit and a unit list as children of one plain widget, passes the number's bounds
 * and value on to them, and turns the parent's coordinates into the box's own.
 */
#include "gui/controls/size_with_unit_box.h"

#include <QComboBox>

#include "gui/common/ui_text.h"
#include "gui/controls/win_spin_edit.h"

namespace {

constexpr int kHeight = 22;

}  // namespace

TSizeWithUnitBox::TSizeWithUnitBox(QWidget* parent, const QString& numberName,
                                   const QString& unitName, int units)
    : QWidget(parent), number_(new TWinSpinEdit(this)), unit_(new QComboBox(this)) {
    number_->setObjectName(numberName);
    unit_->setObjectName(unitName);
    const QStringList names{QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"),
                            QStringLiteral("GB")};
    unit_->addItems(names.mid(0, units));
    // The box is only a frame for the two controls: it takes no focus and no mouse of its own.
    setFocusPolicy(Qt::NoFocus);
}

void TSizeWithUnitBox::Set(int64_t minimum, int64_t maximum, int64_t value, int unit) {
    // Both bounds go in before the value, because SetValue clamps to the bounds in force at that
    // moment.
    number_->MinValue = minimum;
    number_->MaxValue = maximum;
    number_->SetValue(value);
    unit_->setCurrentIndex(unit);
}

void TSizeWithUnitBox::NameFor(const QString& what) {
    number_->setAccessibleName(what);
    unit_->setAccessibleName(partivo::gui::QTr("単位"));
}

void TSizeWithUnitBox::Place(int x, int y, int numberWidth, int unitX, int unitWidth) {
    // With x 10, unitX 80 and unitWidth 50 the box is 120 wide and the list starts at 70 inside
    // it.
    setGeometry(x, y, unitX + unitWidth - x, kHeight);
    number_->setGeometry(0, 0, numberWidth, kHeight);
    unit_->setGeometry(unitX - x, 0, unitWidth, kHeight);
}
