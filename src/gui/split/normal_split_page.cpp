// The piece size of a normal split: a line of the preset list, the space of a file system, or a
// number with a unit. Each mode has its panel in one place; the chosen size reaches the session's
// PieceSize through SetPieceSize.
#include "gui/split/normal_split_page.h"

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

#include "core/io/file_status.h"
#include "core/io/mounts.h"
#include "core/split/piece_math.h"
#include "core/text/byte_sizes.h"
#include "core/text/paths.h"
#include "gui/common/dialogs.h"
#include "gui/common/session.h"
#include "gui/common/ui_text.h"
#include "gui/controls/drive_box.h"
#include "gui/controls/size_with_unit_box.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/split/cut_size_window.h"

namespace partivo::gui {

NormalSplitPage::NormalSplitPage(Session& session, int index)
    : SplitPage(session, 1, index, QTr("分割サイズを指定して分割します")) {
    BuildSizePanel();
}

void NormalSplitPage::BuildSizePanel() {
    mode_ = new TXPRadioGroup(
        QTr("分割サイズ"),
        {QTr("リストから選択(&L)"), QTr("ドライブサイズ取得(&R)"), QTr("バイト単位で指定(&B)")},
        this);
    mode_->setObjectName(QStringLiteral("rgSet1"));
    // A little wider than the classic 153 pixels and as tall as the list beside it: the
    // Japanese captions need the room at 12 pixels, the three options one line each.
    mode_->setGeometry(4, 104, 156, 105);
    mode_->SetItemIndex(0);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstCutSize1List"));
    // Wide enough for the longest built-in line beside the vertical scroll bar.
    list_->setGeometry(163, 112, 265, 97);
    list_->setAccessibleName(QTr("分割サイズの一覧"));
    for (const partivo::BuiltInCutSize& line : partivo::kBuiltInCutSizes)
        list_->addItem(QTr(line.line));
    BuildPresetMenu();

    driveGroup_ = new TXPGroupBox(QTr("ドライブサイズ取得"), this);
    driveGroup_->setObjectName(QStringLiteral("gbCutSize1Drive"));
    auto* driveLabel = new QLabel(QTr("ドライブ名"), driveGroup_);
    driveLabel->setGeometry(10, 24, 64, 16);
    drive_ = new TmDriveBox(driveGroup_);
    drive_->setObjectName(QStringLiteral("cboSetDrive1"));
    drive_->TextCase = tcUpperCase;
    drive_->ShowCase = dvSimple;
    drive_->setGeometry(76, 20, 170, 24);
    driveLabel->setBuddy(drive_);
    drive_->setAccessibleName(QTr("ドライブ名"));
    drive_->Loaded();
    freeSpace_ = new QCheckBox(QTr("空き容量を取得(&S)"), driveGroup_);
    freeSpace_->setObjectName(QStringLiteral("chkDriveSpace"));
    freeSpace_->setGeometry(10, 50, 200, 18);
    freeSpace_->setChecked(true);
    auto* sizeLabel = new QLabel(QTr("サイズ - "), driveGroup_);
    sizeLabel->setGeometry(10, 76, 50, 16);
    driveNumber_ = new QLabel(QStringLiteral("0"), driveGroup_);
    driveNumber_->setObjectName(QStringLiteral("lblDriveFree1"));
    driveNumber_->setGeometry(60, 76, 90, 16);
    driveNumber_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    driveUnit_ = new QLabel(QStringLiteral("B"), driveGroup_);
    driveUnit_->setObjectName(QStringLiteral("lblDriveCount"));
    driveUnit_->setGeometry(154, 76, 40, 16);

    byteGroup_ = new TXPGroupBox(QTr("バイト単位で指定"), this);
    byteGroup_->setObjectName(QStringLiteral("gbCutSize1Byte"));
    auto* byteLabel = new QLabel(QTr("分割サイズ"), byteGroup_);
    byteLabel->setGeometry(10, 24, 100, 16);
    auto* byteBox = new TSizeWithUnitBox(byteGroup_, QStringLiteral("speCutSize1Byte"),
                                         QStringLiteral("cboByte1"));
    byteBox->Place(10, 42, 150, 166, 60);
    byteLabel->setBuddy(byteBox->Number());
    byteBox->NameFor(QTr("分割サイズ"));
    byteBox->Set(1, 2147483647, 100, 2);
    byteSize_ = byteBox->Number();
    byteUnit_ = byteBox->Unit();

    driveGroup_->hide();
    byteGroup_->hide();
    LayOutPanels();

    connect(mode_, &TXPRadioGroup::Click, this, &NormalSplitPage::ModeClicked);
    // The list reacts to the user's choice; a line selected by code (with its signals
    // blocked) raises nothing.
    connect(list_, &QListWidget::currentRowChanged, this, &NormalSplitPage::ListClicked);
    connect(drive_, &TmDriveBox::Change, this, &NormalSplitPage::DriveChanged);
    connect(freeSpace_, &QCheckBox::toggled, this, &NormalSplitPage::DriveChanged);
    connect(byteSize_, &TWinSpinEdit::Change, this, &NormalSplitPage::ByteSizeChanged);
    connect(byteUnit_, QOverload<int>::of(&QComboBox::activated), this,
            &NormalSplitPage::ByteSizeChanged);
}

// The two group boxes end as far from the page's right edge as the mode group starts from its
// left: at the edge itself their frame ran into the page's and they looked cut off.
void NormalSplitPage::LayOutPanels() {
    constexpr int kLeft = 163;
    constexpr int kMargin = 4;
    const int panelWidth = qMax(0, width() - kLeft - kMargin);
    driveGroup_->setGeometry(kLeft, 104, panelWidth, 105);
    byteGroup_->setGeometry(kLeft, 104, panelWidth, 105);
}

void NormalSplitPage::resizeEvent(QResizeEvent* event) {
    SplitPage::resizeEvent(event);
    LayOutPanels();
}

void NormalSplitPage::Show() {
    ModeClicked();
    // While a page shows itself the page control still names the page being left, so
    // SetPieceSize above may not have written the line.
    const int64_t size = session().PieceSize();
    session().ShowForecast(PieceCount(session().SourceFileSize(), size), ForecastMode::Split, size);
}

void NormalSplitPage::SourceChanged() { ModeClicked(); }

void NormalSplitPage::SetPieceSize(int64_t size) {
    session().SetPieceSize(size);
    const int64_t count = PieceCount(session().SourceFileSize(), size);
    if (IsActive()) session().ShowForecast(count, ForecastMode::Split, size);
}

void NormalSplitPage::ModeClicked() {
    list_->hide();
    driveGroup_->hide();
    byteGroup_->hide();
    LayOutPanels();
    switch (mode_->ItemIndex()) {
        case 0:
            list_->show();
            if (list_->currentRow() < 0 || list_->selectedItems().isEmpty()) {
                const QSignalBlocker blocker(list_);
                list_->setCurrentRow(1);
            }
            ListClicked();
            break;
        case 1:
            driveGroup_->show();
            DriveChanged();
            break;
        case 2:
            byteGroup_->show();
            ByteSizeChanged();
            break;
        default:
            break;
    }
}

void NormalSplitPage::ListClicked() {
    const int line = list_->currentRow();
    if (line < 0) return;
    SetPieceSize(partivo::PresetLineBytes(line, userCutSizes_));
}

void NormalSplitPage::DriveChanged() {
    const std::string mountPoint = drive_->Drive().toStdString();
    int64_t size = 0;
    // A file system that is no longer mounted where the list saw it has no size.
    if (!mountPoint.empty() && partivo::DirectoryExists(mountPoint))
        size = freeSpace_->isChecked() ? partivo::DriveFreeSpace(mountPoint)
                                       : partivo::DriveTotalSize(mountPoint);
    if (size < 0) size = 0;
    const partivo::ByteSizeText text = partivo::FormatByteSize(
        size, partivo::SizePattern::TwoDecimals, QLocale().decimalPoint().toStdString());
    driveNumber_->setText(QString::fromStdString(text.number));
    driveUnit_->setText(QString::fromStdString(text.unit));
    // The labels show the drive; a piece is never larger than its file system holds (a FAT stick
    // of 32 GB takes files of 4 GiB less one byte), and the information line shows that size.
    if (!mountPoint.empty())
        size = std::min(size, partivo::LargestFileSize(mountPoint, drive_->Sources));
    SetPieceSize(size);
}

void NormalSplitPage::ByteSizeChanged() {
    int64_t size = 0;
    // A text typed below the bounds is corrected at the key release; until then it cuts nothing.
    if (!partivo::MultiplyByUnit(byteSize_->Value(), byteUnit_->currentIndex(), size) || size < 0)
        size = 0;
    SetPieceSize(size);
}

// ---- The user's presets ----------------------------------------------------------------------

namespace {

// Program message 65254.
const char* const kDeletePresetQuestion =
    TrNoop("選択中の分割サイズを削除します。\r\nよろしいですか?");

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

void NormalSplitPage::BuildPresetMenu() {
    presetMenu_ = new QMenu(list_);
    presetMenu_->setObjectName(QStringLiteral("ppmSizeList"));
    editPreset_ = presetMenu_->addAction(QTr("この分割サイズを編集(&E)..."));
    addPreset_ = presetMenu_->addAction(QTr("分割サイズを追加(&A)..."));
    deletePreset_ = presetMenu_->addAction(QTr("この分割サイズを削除(&D)"));
    // Today's media, added with one click; the three classic items keep their places above.
    presetMenu_->addSeparator();
    QMenu* common = presetMenu_->addMenu(QTr("よく使うサイズを追加(&M)"));
    common->setObjectName(QStringLiteral("mnuCommonCutSizes"));
    for (typCutSize record : kCommonCutSizes) {
        // The name in the language in use, and so it is stored when the user adds it.
        record.Name = Tr(record.Name.c_str());
        QAction* action = common->addAction(CutSizeLine(record));
        connect(action, &QAction::triggered, this, [this, record] { AppendPreset(record); });
    }
    editPreset_->setObjectName(QStringLiteral("mnuEditCutSize"));
    addPreset_->setObjectName(QStringLiteral("mnuAddCutSize"));
    deletePreset_->setObjectName(QStringLiteral("mnuDeleteCutSize"));
    connect(presetMenu_, &QMenu::aboutToShow, this, &NormalSplitPage::PresetMenuPopup);
    connect(editPreset_, &QAction::triggered, this, &NormalSplitPage::EditPreset);
    connect(addPreset_, &QAction::triggered, this, &NormalSplitPage::AddPreset);
    connect(deletePreset_, &QAction::triggered, this, &NormalSplitPage::DeletePreset);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->viewport()->installEventFilter(new RightPressFilter(list_));
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& where) {
        presetMenu_->popup(list_->viewport()->mapToGlobal(where));
    });
}

QString NormalSplitPage::CutSizeLine(const partivo::typCutSize& record) {
    return QString::fromStdString(
        partivo::FormatCutSizeLine(record, QLocale().groupSeparator().toStdString()));
}

TfrmCutSize& NormalSplitPage::CutSizeEditor() {
    if (editor_ == nullptr) editor_ = new TfrmCutSize(this);
    return *editor_;
}

void NormalSplitPage::LoadPresets(const IniFile& file) {
    const QSignalBlocker blocker(list_);
    for (const typCutSize& record : ReadUserCutSizes(file)) {
        userCutSizes_.push_back(record);
        list_->addItem(CutSizeLine(record));
    }
}

void NormalSplitPage::SavePresets(IniFile& file) const { WriteUserCutSizes(file, userCutSizes_); }

namespace {

// The selected user preset's index in userCutSizes_; -1 on a built-in line or without a selection.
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

void NormalSplitPage::PresetMenuPopup() {
    const bool userLine = SelectedUserPreset(list_, userCutSizes_.size()) >= 0;
    editPreset_->setEnabled(userLine);
    deletePreset_->setEnabled(userLine);
    addPreset_->setEnabled(true);
}

void NormalSplitPage::AddPreset() {
    TfrmCutSize& editor = CutSizeEditor();
    // The number and the unit stay as the editor last showed them; only the name is proposed.
    editor.txtSizeName->setText(QString::fromStdString(
        partivo::DefaultCutSizeName(static_cast<int64_t>(userCutSizes_.size()) + 1)));
    if (!editor.ShowModalOver(window())) return;
    AppendPreset(EditorRecord(editor));
}

// The new line is selected and scrolled to, and so gives the piece size: a line added below the
// visible ones, unselected, looked as if nothing had happened.
void NormalSplitPage::AppendPreset(const typCutSize& record) {
    userCutSizes_.push_back(record);
    {
        const QSignalBlocker blocker(list_);
        list_->addItem(CutSizeLine(userCutSizes_.back()));
        list_->setCurrentRow(list_->count() - 1);
    }
    list_->scrollToItem(list_->currentItem());
    ListClicked();
}

void NormalSplitPage::EditPreset() {
    const int user = SelectedUserPreset(list_, userCutSizes_.size());
    if (user < 0) return;
    TfrmCutSize& editor = CutSizeEditor();
    const partivo::typCutSize& current = userCutSizes_[static_cast<size_t>(user)];
    editor.txtSizeName->setText(QString::fromStdString(current.Name));
    // The box brings a stored size outside its range to the nearest bound; a unit beyond the
    // list (a hand-edited file) shows as the largest one.
    editor.speCutSizeValue->SetValue(current.Size);
    editor.cboPower->setCurrentIndex(std::min<int>(current.Power, editor.cboPower->count() - 1));
    if (!editor.ShowModalOver(window())) return;
    userCutSizes_[static_cast<size_t>(user)] = EditorRecord(editor);
    list_->item(user + partivo::kBuiltInCutSizeCount)
        ->setText(CutSizeLine(userCutSizes_[static_cast<size_t>(user)]));
    ListClicked();
}

void NormalSplitPage::DeletePreset() {
    const int user = SelectedUserPreset(list_, userCutSizes_.size());
    if (user < 0) return;
    if (partivo::gui::Dialogs::Current().AskYesNo(window(), QTr(kDeletePresetQuestion)) ==
        partivo::gui::DialogAnswer::No)
        return;
    const int line = user + partivo::kBuiltInCutSizeCount;
    userCutSizes_.erase(userCutSizes_.begin() + user);
    {
        const QSignalBlocker blocker(list_);
        delete list_->takeItem(line);
        // The line that moved up into the place, or the one before when the last line went.
        list_->setCurrentRow(line == list_->count() ? line - 1 : line);
    }
    ListClicked();
}

}  // namespace partivo::gui
