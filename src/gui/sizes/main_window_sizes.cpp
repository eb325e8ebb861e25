// Page 0's piece size: a line of the preset list, the space of a file system, or a number with
// a unit. Each mode has its panel in one place; the chosen size reaches PieceSize through
// SetPieceSize.
#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

#include "core/io/mounts.h"
#include "core/text/paths.h"
#include "core/text/sizes.h"
#include "gui/app/dialogs.h"
#include "gui/app/main_window.h"
#include "gui/controls/drive_box.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/sizes/cut_size_window.h"

void TfrmMain::BuildSizePanel() {
    rgSet1 = new TXPRadioGroup(
        QStringLiteral("分割サイズ"),
        {QStringLiteral("リストから選択(&L)"), QStringLiteral("ドライブサイズ取得(&R)"),
         QStringLiteral("バイト単位で指定(&B)")},
        tbsCutNorm);
    // A little wider than the classic 153 pixels and as tall as the list beside it: the
    // Japanese captions need the room at 12 pixels, the three options one line each.
    rgSet1->setGeometry(4, 104, 156, 105);
    rgSet1->SetItemIndex(0);

    lstCutSize1List = new QListWidget(tbsCutNorm);
    // Wide enough for the longest built-in line beside the vertical scroll bar.
    lstCutSize1List->setGeometry(163, 112, 265, 97);
    for (const partivo::BuiltInCutSize& line : partivo::kBuiltInCutSizes)
        lstCutSize1List->addItem(QString::fromUtf8(line.line));
    BuildPresetMenu();

    gbCutSize1Drive = new TXPGroupBox(QStringLiteral("ドライブサイズ取得"), tbsCutNorm);
    gbCutSize1Drive->setGeometry(163, 104, 265, 105);
    auto* driveLabel = new QLabel(QStringLiteral("ドライブ名"), gbCutSize1Drive);
    driveLabel->setGeometry(10, 24, 64, 16);
    cboSetDrive1 = new TmDriveBox(gbCutSize1Drive);
    cboSetDrive1->TextCase = tcUpperCase;
    cboSetDrive1->ShowCase = dvSimple;
    cboSetDrive1->setGeometry(76, 20, 170, 24);
    cboSetDrive1->Loaded();
    chkDriveSpace = new QCheckBox(QStringLiteral("空き容量を取得(&S)"), gbCutSize1Drive);
    chkDriveSpace->setGeometry(10, 50, 200, 18);
    chkDriveSpace->setChecked(true);
    auto* sizeLabel = new QLabel(QStringLiteral("サイズ - "), gbCutSize1Drive);
    sizeLabel->setGeometry(10, 76, 50, 16);
    lblDriveFree1 = new QLabel(QStringLiteral("0"), gbCutSize1Drive);
    lblDriveFree1->setGeometry(60, 76, 90, 16);
    lblDriveFree1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblDriveCount = new QLabel(QStringLiteral("B"), gbCutSize1Drive);
    lblDriveCount->setGeometry(154, 76, 40, 16);

    gbCutSize1Byte = new TXPGroupBox(QStringLiteral("バイト単位で指定"), tbsCutNorm);
    gbCutSize1Byte->setGeometry(163, 104, 265, 105);
    auto* byteLabel = new QLabel(QStringLiteral("分割サイズ"), gbCutSize1Byte);
    byteLabel->setGeometry(10, 24, 100, 16);
    speCutSize1Byte = new TWinSpinEdit(gbCutSize1Byte);
    speCutSize1Byte->MinValue = 1;
    speCutSize1Byte->MaxValue = 2147483647;
    speCutSize1Byte->Increment = 1;
    speCutSize1Byte->SetValue(100);
    speCutSize1Byte->setGeometry(10, 42, 150, 22);
    cboByte1 = new QComboBox(gbCutSize1Byte);
    cboByte1->addItems(
        {QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    cboByte1->setCurrentIndex(2);
    cboByte1->setGeometry(166, 42, 60, 22);

    gbCutSize1Drive->hide();
    gbCutSize1Byte->hide();

    connect(rgSet1, &TXPRadioGroup::Click, this, &TfrmMain::rgSet1Click);
    // The list reacts to the user's choice; a line selected by code (with its signals
    // blocked) raises nothing.
    connect(lstCutSize1List, &QListWidget::currentRowChanged, this,
            &TfrmMain::lstCutSize1ListClick);
    connect(cboSetDrive1, &TmDriveBox::Change, this, &TfrmMain::cboSetDrive1Change);
    connect(chkDriveSpace, &QCheckBox::toggled, this, &TfrmMain::cboSetDrive1Change);
    connect(speCutSize1Byte, &TWinSpinEdit::Change, this, &TfrmMain::speCutSize1ByteChange);
    connect(cboByte1, QOverload<int>::of(&QComboBox::activated), this, &TfrmMain::cboByte1Change);
}

void TfrmMain::tbsCutNormShow() {
    rgSet1Click();
    // While a page shows itself the page control still names the page being left, so
    // SetPieceSize above may not have written the line.
    ShowForecast(partivo::PieceCount(SourceFileSize(), PieceSize), partivo::ForecastMode::Split,
                 PieceSize);
}

void TfrmMain::rgSet1Click() {
    lstCutSize1List->hide();
    gbCutSize1Drive->hide();
    gbCutSize1Byte->hide();
    switch (rgSet1->ItemIndex()) {
        case 0:
            lstCutSize1List->show();
            if (lstCutSize1List->currentRow() < 0 || lstCutSize1List->selectedItems().isEmpty()) {
                const QSignalBlocker blocker(lstCutSize1List);
                lstCutSize1List->setCurrentRow(1);
            }
            lstCutSize1ListClick();
            break;
        case 1:
            gbCutSize1Drive->show();
            cboSetDrive1Change();
            break;
        case 2:
            gbCutSize1Byte->show();
            speCutSize1ByteChange();
            break;
        default:
            break;
    }
}

void TfrmMain::lstCutSize1ListClick() {
    const int line = lstCutSize1List->currentRow();
    if (line < 0) return;
    SetPieceSize(partivo::PresetLineBytes(line, UserCutSizes));
}

void TfrmMain::cboSetDrive1Change() {
    const std::string mountPoint = cboSetDrive1->Drive().toStdString();
    int64_t size = 0;
    // A file system that is no longer mounted where the list saw it has no size.
    if (!mountPoint.empty() && partivo::DirectoryExists(mountPoint))
        size = chkDriveSpace->isChecked() ? partivo::DriveFreeSpace(mountPoint)
                                          : partivo::DriveTotalSize(mountPoint);
    if (size < 0) size = 0;
    const partivo::ByteSizeText text = partivo::FormatByteSize(
        size, partivo::SizePattern::TwoDecimals, QLocale().decimalPoint().toStdString());
    lblDriveFree1->setText(QString::fromStdString(text.number));
    lblDriveCount->setText(QString::fromStdString(text.unit));
    SetPieceSize(size);
}

void TfrmMain::speCutSize1ByteChange() {
    int64_t size = 0;
    // A text typed below the bounds is corrected at the key release; until then it cuts nothing.
    if (!partivo::MultiplyByUnit(speCutSize1Byte->Value(), cboByte1->currentIndex(), size) ||
        size < 0)
        size = 0;
    SetPieceSize(size);
}

void TfrmMain::cboByte1Change() { speCutSize1ByteChange(); }

// ---- The user's presets ----------------------------------------------------------------------

namespace {

// Program message 65254.
const QString kDeletePresetQuestion =
    QStringLiteral("選択中の分割サイズを削除します。\r\nよろしいですか?");

// The right button opens the preset menu on the line selected before: it does not select the
// line under the mouse.
class RightPressFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void TfrmMain::BuildPresetMenu() {
    ppmSizeList = new QMenu(lstCutSize1List);
    mnuEditCutSize = ppmSizeList->addAction(QStringLiteral("この分割サイズを編集(&E)..."));
    mnuAddCutSize = ppmSizeList->addAction(QStringLiteral("分割サイズを追加(&A)..."));
    mnuDeleteCutSize = ppmSizeList->addAction(QStringLiteral("この分割サイズを削除(&D)"));
    connect(ppmSizeList, &QMenu::aboutToShow, this, &TfrmMain::ppmSizeListPopup);
    connect(mnuEditCutSize, &QAction::triggered, this, &TfrmMain::mnuEditCutSizeClick);
    connect(mnuAddCutSize, &QAction::triggered, this, &TfrmMain::mnuAddCutSizeClick);
    connect(mnuDeleteCutSize, &QAction::triggered, this, &TfrmMain::mnuDeleteCutSizeClick);
    lstCutSize1List->setContextMenuPolicy(Qt::CustomContextMenu);
    lstCutSize1List->viewport()->installEventFilter(new RightPressFilter(lstCutSize1List));
    connect(lstCutSize1List, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& where) {
                ppmSizeList->popup(lstCutSize1List->viewport()->mapToGlobal(where));
            });
}

QString TfrmMain::CutSizeLine(const partivo::typCutSize& record) {
    return QString::fromStdString(
        partivo::FormatCutSizeLine(record, QLocale().groupSeparator().toStdString()));
}

TfrmCutSize& TfrmMain::CutSizeEditor() {
    if (frmCutSize != nullptr) return *frmCutSize;
    if (ownCutSize_ == nullptr) ownCutSize_ = new TfrmCutSize(this);
    return *ownCutSize_;
}

namespace {

// The selected user preset's index in UserCutSizes; -1 on a built-in line or without a selection.
int SelectedUserPreset(QListWidget* list, size_t presets) {
    if (list->selectedItems().isEmpty()) return -1;
    const int user = list->currentRow() - partivo::kBuiltInCutSizeCount;
    return user >= 0 && static_cast<size_t>(user) < presets ? user : -1;
}

// What the editor holds, as a preset. Text pasted into the number box and not yet corrected
// counts as the box would correct it.
partivo::typCutSize EditorRecord(TfrmCutSize& editor) {
    partivo::typCutSize record;
    record.Name = editor.txtSizeName->text().toStdString();
    record.Size = editor.speCutSizeValue->ClampValue(editor.speCutSizeValue->Value());
    record.Power = static_cast<uint8_t>(std::clamp(editor.cboPower->currentIndex(), 0, 3));
    return record;
}

}  // namespace

void TfrmMain::ppmSizeListPopup() {
    const bool userLine = SelectedUserPreset(lstCutSize1List, UserCutSizes.size()) >= 0;
    mnuEditCutSize->setEnabled(userLine);
    mnuDeleteCutSize->setEnabled(userLine);
    mnuAddCutSize->setEnabled(true);
}

void TfrmMain::mnuAddCutSizeClick() {
    TfrmCutSize& editor = CutSizeEditor();
    // The number and the unit stay as the editor last showed them; only the name is proposed.
    editor.txtSizeName->setText(QString::fromStdString(
        partivo::DefaultCutSizeName(static_cast<int64_t>(UserCutSizes.size()) + 1)));
    if (!editor.ShowModalOver(this)) return;
    UserCutSizes.push_back(EditorRecord(editor));
    // The selection and the piece size stay as they were.
    const QSignalBlocker blocker(lstCutSize1List);
    lstCutSize1List->addItem(CutSizeLine(UserCutSizes.back()));
}

void TfrmMain::mnuEditCutSizeClick() {
    const int user = SelectedUserPreset(lstCutSize1List, UserCutSizes.size());
    if (user < 0) return;
    TfrmCutSize& editor = CutSizeEditor();
    const partivo::typCutSize& current = UserCutSizes[static_cast<size_t>(user)];
    editor.txtSizeName->setText(QString::fromStdString(current.Name));
    // The box brings a stored size outside its range to the nearest bound; a unit beyond the
    // list (a hand-edited file) shows as the largest one.
    editor.speCutSizeValue->SetValue(current.Size);
    editor.cboPower->setCurrentIndex(std::min<int>(current.Power, editor.cboPower->count() - 1));
    if (!editor.ShowModalOver(this)) return;
    UserCutSizes[static_cast<size_t>(user)] = EditorRecord(editor);
    lstCutSize1List->item(user + partivo::kBuiltInCutSizeCount)
        ->setText(CutSizeLine(UserCutSizes[static_cast<size_t>(user)]));
    lstCutSize1ListClick();
}

void TfrmMain::mnuDeleteCutSizeClick() {
    const int user = SelectedUserPreset(lstCutSize1List, UserCutSizes.size());
    if (user < 0) return;
    if (partivo::gui::Dialogs::Current().AskYesNo(this, kDeletePresetQuestion) ==
        partivo::gui::DialogAnswer::No)
        return;
    const int line = user + partivo::kBuiltInCutSizeCount;
    UserCutSizes.erase(UserCutSizes.begin() + user);
    {
        const QSignalBlocker blocker(lstCutSize1List);
        delete lstCutSize1List->takeItem(line);
        // The line that moved up into the place, or the one before when the last line went.
        lstCutSize1List->setCurrentRow(line == lstCutSize1List->count() ? line - 1 : line);
    }
    lstCutSize1ListClick();
}
