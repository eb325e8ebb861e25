/*
 * Collects the settings of a split at line ends and forecasts its result. The radio group picks
 * one of three panels: ModeChanged swaps them and goes on to CutChanged, where changes of the
 * other controls and of the source also arrive. While the page is active, CutChanged calls Show,
 * which takes one Cut from Inputs and passes it to LineForecastText. Inputs fills in the numbers
 * of hidden panels too, so the mode tells which of them count.
 */
#include "gui/split/lines_page.h"

#include <QCheckBox>
#include <QComboBox>

#include "core/app/line_forecast.h"
#include "core/text/byte_sizes.h"
#include "core/text/limits.h"
#include "gui/common/session.h"
#include "gui/common/ui_text.h"
#include "gui/controls/size_with_unit_box.h"
#include "gui/controls/win_spin_edit.h"

namespace partivo::gui {

namespace {

// A panel of the group that holds one mode's field and its caption.
QWidget* AddPanel(QWidget* group) {
    auto* panel = new QWidget(group);
    // Every panel gets the same rectangle, so they lie on top of each other and only one may be
    // visible at a time.
    panel->setGeometry(2, 18, 257, 30);
    return panel;
}

}  // namespace

LinesPage::LinesPage(Session& session, int index)
    : SplitPage(session, 5, index, QTr("行の途中で切らずに分割します")) {
    mode_ = new TXPRadioGroup(
        QTr("分割方法"), {QTr("サイズ以下(&S)"), QTr("行数ごと(&L)"), QTr("個数で等分(&N)")}, this);
    mode_->setObjectName(QStringLiteral("rgSet5"));
    mode_->setGeometry(8, 106, 130, 92);
    mode_->SetItemIndex(1);

    auto* group = new TXPGroupBox(QTr("区切り"), this);
    group->setObjectName(QStringLiteral("gbCutLine5"));
    group->setGeometry(146, 106, 279, 52);
    sizePanel_ = AddPanel(group);
    auto* box = new TSizeWithUnitBox(sizePanel_, QStringLiteral("speLineSize5"),
                                     QStringLiteral("cboLineSize5"));
    box->Place(8, 4, 120, 132, 60);
    box->NameFor(QTr("分割サイズ"));
    // The upper limit holds for the number alone; the unit is multiplied in later, by Inputs,
    // which handles a product that does not fit.
    box->Set(1, 1099511627776LL, 100, 2);
    size_ = box->Number();
    unit_ = box->Unit();
    AddLabel(sizePanel_, QTr("以下ずつ"), 198, 7, 56);
    linesPanel_ = AddPanel(group);
    lineCount_ = new TWinSpinEdit(linesPanel_);
    lineCount_->setObjectName(QStringLiteral("speLineCount5"));
    lineCount_->MinValue = 1;
    lineCount_->MaxValue = 1000000000000LL;
    lineCount_->SetValue(10000);
    lineCount_->setGeometry(8, 4, 150, 22);
    lineCount_->setAccessibleName(QTr("1個あたりの行数"));
    AddLabel(linesPanel_, QTr("行ごと"), 164, 7, 80);
    piecesPanel_ = AddPanel(group);
    pieceCount_ = new TWinSpinEdit(piecesPanel_);
    pieceCount_->setObjectName(QStringLiteral("speLinePieces5"));
    pieceCount_->MinValue = partivo::limits::kMinPieceCount;
    pieceCount_->MaxValue = partivo::limits::kMaxPieceCount;
    pieceCount_->SetValue(2);
    pieceCount_->setGeometry(8, 4, 110, 22);
    pieceCount_->setAccessibleName(QTr("分割後のファイル数"));
    AddLabel(piecesPanel_, QTr("個に分割"), 124, 7, 80);

    csv_ = new QCheckBox(QTr("CSV (引用符の中の改行では区切らない)"), this);
    csv_->setObjectName(QStringLiteral("chkLineCsv5"));
    csv_->setGeometry(148, 162, 277, 18);
    header_ = new QCheckBox(QTr("先頭行を各ファイルに付ける"), this);
    header_->setObjectName(QStringLiteral("chkLineHeader5"));
    header_->setGeometry(148, 182, 277, 18);

    // Connected only once all controls exist: ModeChanged uses the three panels and Inputs reads
    // every field, so an earlier signal could reach pointers not yet set.
    connect(mode_, &TXPRadioGroup::Click, this, &LinesPage::ModeChanged);
    connect(size_, &TWinSpinEdit::Change, this, &LinesPage::CutChanged);
    // QComboBox sends activated only when the user picks an entry, so a unit set from code does
    // not refresh the forecast by itself.
    connect(unit_, QOverload<int>::of(&QComboBox::activated), this, &LinesPage::CutChanged);
    connect(lineCount_, &TWinSpinEdit::Change, this, &LinesPage::CutChanged);
    connect(pieceCount_, &TWinSpinEdit::Change, this, &LinesPage::CutChanged);
    connect(csv_, &QCheckBox::toggled, this, &LinesPage::CutChanged);
    connect(header_, &QCheckBox::toggled, this, &LinesPage::CutChanged);
    // Brings the panels in line with the starting mode, index 1; without this call all three would
    // show on top of each other.
    ModeChanged();
}

LinesPage::Cut LinesPage::Inputs() const {
    Cut cut;
    // Index 1 and any index outside the list fall to LineCount. ModeChanged must keep the same
    // rule, so that the visible field is the one the mode uses.
    switch (mode_->ItemIndex()) {
        case 0:
            cut.lines.mode = LineSplitMode::UnderSize;
            break;
        case 2:
            cut.lines.mode = LineSplitMode::Equal;
            break;
        default:
            cut.lines.mode = LineSplitMode::LineCount;
            break;
    }
    // The box may hold a typed number that has not been corrected yet, so the value goes through
    // ClampValue before it reaches the engine or the forecast.
    cut.lines.lineCount = lineCount_->ClampValue(lineCount_->Value());
    cut.lines.csv = csv_->isChecked();
    cut.lines.header = header_->isChecked();
    // A size past 64 bits cuts nothing: the engine refuses 0.
    if (!MultiplyByUnit(size_->ClampValue(size_->Value()), unit_->currentIndex(), cut.pieceSize))
        cut.pieceSize = 0;
    cut.pieceCount = pieceCount_->ClampValue(pieceCount_->Value());
    return cut;
}

void LinesPage::Show() {
    const Cut cut = Inputs();
    session().ShowInformation(QString::fromStdString(LineForecastText(
        session().SourceFileName().toStdString(), cut.lines, cut.pieceSize, cut.pieceCount)));
}

void LinesPage::SourceChanged() { CutChanged(); }

void LinesPage::ModeChanged() {
    // With no button chosen the index is -1: the lines panel shows, matching the LineCount that
    // Inputs then reports.
    const int mode = mode_->ItemIndex();
    sizePanel_->setVisible(mode == 0);
    linesPanel_->setVisible(mode == 1 || mode < 0 || mode > 2);
    piecesPanel_->setVisible(mode == 2);
    CutChanged();
}

void LinesPage::CutChanged() {
    // A source change can come while another page is in view; the test keeps this page from
    // showing its forecast then.
    if (IsActive()) Show();
}

}  // namespace partivo::gui
