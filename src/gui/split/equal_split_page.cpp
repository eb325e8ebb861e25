/*
 * Turns a piece count into a size forecast. A change of the count or of the source ends in
 * CountChanged, which calls Show only while the page is active; Show then divides the source size
 * by the count. PieceCount returns the number box's value as it stands.
 */
#include "gui/split/equal_split_page.h"

#include "core/text/limits.h"
#include "gui/common/session.h"
#include "gui/common/ui_text.h"
#include "gui/controls/win_spin_edit.h"

namespace partivo::gui {

EqualSplitPage::EqualSplitPage(Session& session, int index)
    : SplitPage(session, 2, index, QTr("分割後のファイル数を指定して分割します")) {
    auto* group = new TXPGroupBox(QTr("分割後のファイル数"), this);
    group->setObjectName(QStringLiteral("gbCutCount2"));
    group->setGeometry(8, 106, 200, 56);
    count_ = new TWinSpinEdit(group);
    count_->setObjectName(QStringLiteral("speCutCount2"));
    count_->MinValue = partivo::limits::kMinPieceCount;
    count_->MaxValue = partivo::limits::kMaxPieceCount;
    count_->SetValue(2);
    count_->setGeometry(10, 24, 110, 22);
    AddLabel(group, QTr("個に分割"), 126, 27, 66);
    connect(count_, &TWinSpinEdit::Change, this, &EqualSplitPage::CountChanged);
}

int64_t EqualSplitPage::PieceCount() const { return count_->Value(); }

void EqualSplitPage::Show() {
    const int64_t n = count_->Value();
    // The box keeps n from 2 up; a text not yet corrected must not divide by zero.
    const int64_t size = n > 0 ? session().SourceFileSize() / n : 0;
    // The division rounds down: 10 bytes in 3 pieces pass a size of 3, and the byte left over is
    // not in the forecast's arguments.
    session().ShowForecast(n, ForecastMode::Split, size);
}

void EqualSplitPage::SourceChanged() { CountChanged(); }

void EqualSplitPage::CountChanged() {
    if (IsActive()) Show();
}

}  // namespace partivo::gui
