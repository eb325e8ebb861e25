/*
 * Lets the user cut a file in two at a chosen size, counted from the front or from the back. A
 * change of number, unit, side or source ends in CutChanged, which passes the size from FirstSize
 * to the session's forecast. The piece count is fixed at 2.
 */
#include "gui/split/two_part_page.h"

#include <QComboBox>

#include "core/app/forecast.h"
#include "core/split/piece_math.h"
#include "gui/common/session.h"
#include "gui/common/ui_text.h"
#include "gui/controls/size_with_unit_box.h"
#include "gui/controls/win_spin_edit.h"

namespace partivo::gui {

TwoPartPage::TwoPartPage(Session& session, int index)
    : SplitPage(session, 3, index, QTr("指定したサイズで2分割します")) {
    side_ = new TXPRadioGroup(QTr("区切り設定"), {QTr("前から(&F)"), QTr("後ろから(&B)")}, this);
    side_->setObjectName(QStringLiteral("rgSet3"));
    // Two options of one line each under the caption.
    side_->setGeometry(8, 106, 120, 74);
    side_->SetItemIndex(0);
    auto* group = new TXPGroupBox(QTr("区切りバイト数"), this);
    group->setObjectName(QStringLiteral("gbCutSize3"));
    group->setGeometry(136, 106, 289, 74);
    auto* box =
        new TSizeWithUnitBox(group, QStringLiteral("speCutSize3"), QStringLiteral("cboCutHurf"));
    box->Place(10, 34, 150, 166, 60);
    box->NameFor(QTr("区切りバイト数"));
    box->Set(1, 1099511627776LL, 1, 1);
    size_ = box->Number();
    unit_ = box->Unit();
    AddLabel(group, QTr("で2分割"), 232, 37, 52);
    // Connected after the starting values are set, so building the page triggers no forecast. The
    // unit's activated signal answers the user's choice only, not an index set by code.
    connect(size_, &TWinSpinEdit::Change, this, &TwoPartPage::CutChanged);
    connect(unit_, QOverload<int>::of(&QComboBox::activated), this, &TwoPartPage::CutChanged);
    connect(side_, &TXPRadioGroup::Click, this, &TwoPartPage::CutChanged);
}

TwoPartPage::Cut TwoPartPage::Inputs() const {
    return Cut{size_->Value(), unit_->currentIndex(), side_->ItemIndex() == 1};
}

int64_t TwoPartPage::FirstSize() const {
    return partivo::CutHurfFirstSize(session().SourceFileSize(), size_->Value(),
                                     unit_->currentIndex(), side_->ItemIndex() != 0);
}

// Does not go through CutChanged: the page control may still name the page being left, and the
// IsActive test would then drop the forecast.
void TwoPartPage::Show() { session().ShowForecast(2, ForecastMode::Split, FirstSize()); }

void TwoPartPage::SourceChanged() { CutChanged(); }

void TwoPartPage::CutChanged() {
    const int64_t first = FirstSize();
    // A page in the background must not replace the forecast of the visible one.
    if (IsActive()) session().ShowForecast(2, ForecastMode::Split, first);
}

}  // namespace partivo::gui
