// The source and destination rows of the three split pages, and the options of the equal and
// two-part pages. Page 0's size panel is built in sizes/main_window_sizes.cpp.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/text/limits.h"
#include "gui/app/main_window.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"

namespace {

// The parent owns the label through Qt, so callers that never change it can drop the returned
// pointer.
QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, int width, int height = 16) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, height);
    return label;
}

QPushButton* AddBrowseButton(QWidget* parent, int x, int y) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setGeometry(x, y, 22, 22);
    button->setToolTip(QStringLiteral("参照..."));
    return button;
}

}  // namespace

// The four pointer references are outputs: the caller's members point to the new widgets
// afterwards. n goes only into the object names, so 2 gives EditReadFrom2 and EditSaveTo2. No
// signals are connected here.
void TfrmMain::BuildFileRows(QWidget* page, const QString& heading, int n, QLineEdit*& source,
                             QPushButton*& browse, QLineEdit*& target, QPushButton*& save) {
    AddLabel(page, heading, 8, 4, 400);
    AddLabel(page, QStringLiteral("分割するファイル"), 8, 22, 300);
    source = new QLineEdit(page);
    source->setObjectName(QStringLiteral("EditReadFrom%1").arg(n));
    source->setGeometry(8, 38, 392, 22);
    browse = AddBrowseButton(page, 403, 38);
    AddLabel(page, QStringLiteral("バッチファイルと分割したファイルの保存先"), 8, 62, 400);
    target = new QLineEdit(page);
    target->setObjectName(QStringLiteral("EditSaveTo%1").arg(n));
    target->setGeometry(8, 78, 392, 22);
    save = AddBrowseButton(page, 403, 78);
}

// The three tab pages must exist already, since they become the parents. The forecast handlers use
// the boxes made here without a null check, so this has to run before any of them.
void TfrmMain::BuildSplitPages() {
    BuildFileRows(tbsCutNorm, QStringLiteral("分割サイズを指定して分割します"), 1, EditReadFrom1,
                  btnReadFromOpen1, EditSaveTo1, btnSave1);
    BuildFileRows(tbsCutN, QStringLiteral("分割後のファイル数を指定して分割します"), 2,
                  EditReadFrom2, btnReadFromOpen2, EditSaveTo2, btnSave2);
    BuildFileRows(tbsCutHurf, QStringLiteral("指定したサイズで2分割します"), 3, EditReadFrom3,
                  btnReadFromOpen3, EditSaveTo3, btnSave3);

    // Page 1: the piece count.
    gbCutCount2 = new TXPGroupBox(QStringLiteral("分割後のファイル数"), tbsCutN);
    // The destination row ends at 78 + 22 = 100, which leaves 6 pixels above the box.
    gbCutCount2->setGeometry(8, 106, 200, 56);
    speCutCount2 = new TWinSpinEdit(gbCutCount2);
    speCutCount2->MinValue = partivo::limits::kMinPieceCount;
    speCutCount2->MaxValue = partivo::limits::kMaxPieceCount;
    speCutCount2->SetValue(2);
    speCutCount2->setGeometry(10, 24, 110, 22);
    AddLabel(gbCutCount2, QStringLiteral("個に分割"), 126, 27, 66);
    // Connected after SetValue, so the starting count does not reach the handler while the page is
    // still being built.
    connect(speCutCount2, &TWinSpinEdit::Change, this, &TfrmMain::speCutCount2Change);

    // Page 2: where to cut.
    rgSet3 = new TXPRadioGroup(QStringLiteral("区切り設定"),
                               {QStringLiteral("前から(&F)"), QStringLiteral("後ろから(&B)")},
                               tbsCutHurf);
    // Two options of one line each under the caption.
    rgSet3->setGeometry(8, 106, 120, 74);
    rgSet3->SetItemIndex(0);
    gbCutSize3 = new TXPGroupBox(QStringLiteral("区切りバイト数"), tbsCutHurf);
    // Ends at 136 + 289 = 425, in line with the browse buttons (403 + 22).
    gbCutSize3->setGeometry(136, 106, 289, 74);
    speCutSize3 = new TWinSpinEdit(gbCutSize3);
    speCutSize3->MinValue = 1;
    // Bounds the number in the box alone; choosing another unit in cboCutHurf does not change this
    // limit.
    speCutSize3->MaxValue = 1099511627776LL;
    speCutSize3->SetValue(1);
    speCutSize3->setGeometry(10, 34, 150, 22);
    cboCutHurf = new QComboBox(gbCutSize3);
    // The order matters: CutHurfFirstSize passes on the index, not the text, so a unit added or
    // moved here changes what the index means there.
    cboCutHurf->addItems(
        {QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    // Index 1 is KB, so with the value 1 above the page starts at 1 KB.
    cboCutHurf->setCurrentIndex(1);
    cboCutHurf->setGeometry(166, 34, 60, 22);
    AddLabel(gbCutSize3, QStringLiteral("で2分割"), 232, 37, 52);
    connect(speCutSize3, &TWinSpinEdit::Change, this, &TfrmMain::speCutSize3Change);
    // activated comes only from a choice by the user; code that sets the index has to refresh the
    // forecast itself.
    connect(cboCutHurf, QOverload<int>::of(&QComboBox::activated), this,
            &TfrmMain::speCutSize3Change);
    connect(rgSet3, &TXPRadioGroup::Click, this, &TfrmMain::speCutSize3Change);
}
