// Page 5: the options that the engines read when they run, help and version. Also the reading
// and writing of partivo.ini and cutsize.ini, and the always-on-top option.
#include <algorithm>
#include <climits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QUrl>

#include "core/app/config.h"
#include "core/app/settings.h"
#include "core/io/inifile.h"
#include "core/sizes/cut_sizes.h"
#include "core/text/limits.h"
#include "core/text/paths.h"
#include "gui/app/about_window.h"
#include "gui/app/main_window.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"

namespace {

// Program messages 65251 to 65253.
const QString kMemorySizeWarning = QStringLiteral(
    "分割/結合に使用するメモリのサイズが変更されました。\r\n"
    "使用するメモリのサイズが大きすぎると、\r\n"
    "システムの動作が不安定になるので注意してください。");
const QString kSplitDeleteWarning = QStringLiteral(
    "分割後に元ファイルを削除が設定されました。\r\n"
    "分割処理に失敗した場合などに、\r\n"
    "分割元ファイルが失われる可能性があるので注意してください。");
const QString kJoinDeleteWarning = QStringLiteral(
    "＋結合後に元ファイルを削除が設定されました。\r\n"
    "結合処理に失敗した場合などに、\r\n"
    "結合元ファイルが失われる可能性があるので注意してください。");

std::string ConfigFolder() { return partivo::ConfigDirectory(partivo::ExecutableDirectory()); }

// A window position the window system can take; the stored value is otherwise used as it is,
// on the screen or not.
int WindowCoordinate(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

std::string Utf8(const QString& text) { return text.toStdString(); }
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Reads an INI file for rewriting. A file that is there but cannot be read is left alone, so
// that writing never drops the keys it holds.
bool LoadForWriting(partivo::IniFile& ini) {
    const bool present = partivo::FileExists(ini.path());
    return ini.Load() || !present;
}

bool Contains(const QWidget* container, const QWidget* widget) {
    return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

QCheckBox* AddCheckBox(QWidget* parent, const QString& caption, int row, bool checked) {
    auto* box = new QCheckBox(caption, parent);
    box->setGeometry(8, 4 + row * 17, 252, 17);
    box->setChecked(checked);
    return box;
}

}  // namespace

void TfrmMain::BuildSettingsPage() {
    chkMakeBat = AddCheckBox(tbsSetting, QStringLiteral("復元用バッチファイルの作成(&B)"), 0, true);
    chkStayOnTop =
        AddCheckBox(tbsSetting, QStringLiteral("ウィンドウを常に手前に表示(&T)"), 1, false);
    chkAfterDelete =
        AddCheckBox(tbsSetting, QStringLiteral("分割後に元ファイルを削除(&F)"), 2, false);
    chkShowWarning = AddCheckBox(tbsSetting, QStringLiteral("設定の警告を表示(&W)"), 3, true);
    chkAfterDeletePlus =
        AddCheckBox(tbsSetting, QStringLiteral("＋結合後に元ファイルを削除(&P)"), 4, false);
    chkMakeCombineData =
        AddCheckBox(tbsSetting, QStringLiteral("＋結合で結合元データを作成(&C)"), 5, true);
    chkMakeChecksum =
        AddCheckBox(tbsSetting, QStringLiteral("チェックサムファイルの作成(&K)"), 6, false);
    chkMakeScript =
        AddCheckBox(tbsSetting, QStringLiteral("復元用シェルスクリプトの作成(&U)"), 7, false);
    chkUseDefaultDir =
        AddCheckBox(tbsSetting, QStringLiteral("デフォルトの保存先を使う(&D)"), 8, false);

    gbDefaultDir = new TXPGroupBox(QStringLiteral("デフォルトの保存先"), tbsSetting);
    gbDefaultDir->setGeometry(8, 158, 252, 54);
    txtDefaultDir = new QLineEdit(gbDefaultDir);
    txtDefaultDir->setGeometry(8, 24, 206, 22);
    btnDefaultDir = new QPushButton(QStringLiteral("..."), gbDefaultDir);
    btnDefaultDir->setGeometry(218, 24, 24, 22);
    gbDefaultDir->setEnabled(false);

    gbExtSet = new TXPGroupBox(QStringLiteral("分割ファイルの拡張子"), tbsSetting);
    gbExtSet->setGeometry(266, 2, 158, 76);
    auto* formatLabel = new QLabel(QStringLiteral("書式"), gbExtSet);
    formatLabel->setGeometry(8, 24, 40, 16);
    cboExtFormat = new QComboBox(gbExtSet);
    for (const char* format : partivo::limits::kExtFormats)
        cboExtFormat->addItem(QString::fromLatin1(format));
    cboExtFormat->setCurrentIndex(partivo::limits::kDefaultExtFormat);
    cboExtFormat->setGeometry(52, 20, 96, 22);
    auto* initLabel = new QLabel(QStringLiteral("初期値"), gbExtSet);
    initLabel->setGeometry(8, 50, 42, 16);
    speExtInit = new TWinSpinEdit(gbExtSet);
    speExtInit->MinValue = partivo::limits::kMinExtInit;
    speExtInit->MaxValue = partivo::limits::kMaxExtInit;
    speExtInit->SetValue(0);
    speExtInit->setGeometry(52, 46, 96, 22);

    gbMemSizeSet = new TXPGroupBox(QStringLiteral("分割/結合に使用するメモリ"), tbsSetting);
    gbMemSizeSet->setGeometry(266, 82, 158, 56);
    speMemSize = new TWinSpinEdit(gbMemSizeSet);
    speMemSize->MinValue = 1;
    speMemSize->MaxValue = partivo::limits::kMaxBufferValue;
    speMemSize->SetValue(100);
    speMemSize->setGeometry(8, 24, 80, 22);
    cboMemSize = new QComboBox(gbMemSizeSet);
    cboMemSize->addItems({QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB")});
    cboMemSize->setCurrentIndex(1);
    cboMemSize->setGeometry(92, 24, 56, 22);

    btnHelp = new QPushButton(QStringLiteral("ヘルプを表示(&H)..."), tbsSetting);
    btnHelp->setGeometry(266, 148, 158, 26);
    btnAbout = new QPushButton(QStringLiteral("バージョン情報(&A)..."), tbsSetting);
    btnAbout->setGeometry(266, 180, 158, 26);

    connect(chkStayOnTop, &QCheckBox::toggled, this, &TfrmMain::chkStayOnTopClick);
    connect(chkAfterDelete, &QCheckBox::toggled, this, &TfrmMain::chkAfterDeleteClick);
    connect(chkAfterDeletePlus, &QCheckBox::toggled, this, &TfrmMain::chkAfterDeletePlusClick);
    connect(chkUseDefaultDir, &QCheckBox::toggled, this, &TfrmMain::chkUseDefaultDirClick);
    // Only a pick of the user counts as a change of the unit.
    connect(cboMemSize, QOverload<int>::of(&QComboBox::activated), this,
            &TfrmMain::cboMemSizeChange);
    connect(btnDefaultDir, &QPushButton::clicked, this, &TfrmMain::btnDefaultDirClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmMain::btnHelpClick);
    connect(btnAbout, &QPushButton::clicked, this, &TfrmMain::btnAboutClick);
    connect(qApp, &QApplication::focusChanged, this, &TfrmMain::MemGroupFocusChanged);
}

// ---- partivo.ini and cutsize.ini -------------------------------------------------------------

// Each value goes to its control as code sets it, and the control reacts as it does to the
// same change by the user: spin edits and radio groups bring it into range, check boxes run
// their click reactions. The warnings come before the deletion options, so a stored deletion
// option shows its warning once at start-up while warnings are on. List selections change
// without a reaction.
void TfrmMain::LoadSettings() {
    const std::string folder = ConfigFolder();

    partivo::IniFile sizes(folder + "cutsize.ini");
    sizes.Load();
    {
        const QSignalBlocker blocker(lstCutSize1List);
        for (const partivo::typCutSize& record : partivo::ReadUserCutSizes(sizes)) {
            UserCutSizes.push_back(record);
            lstCutSize1List->addItem(CutSizeLine(record));
        }
    }

    partivo::IniFile ini(folder + "partivo.ini");
    ini.Load();
    // List indexes outside their lists and a CutHurfSize that is no whole number come back as
    // the key's default, so no list is left without a choice.
    const partivo::Settings s = partivo::ReadSettings(ini);

    move(WindowCoordinate(s.WindowPosX), WindowCoordinate(s.WindowPosY));
    chkStayOnTop->setChecked(s.StayOnTop);

    odlMain.initialDir = FromUtf8(s.ReadInitDir);
    sdlMain.initialDir = FromUtf8(s.WriteInitDir);
    sdlCombinePlus.initialDir = FromUtf8(s.CombinePlusInitDir);
    chkMakeBat->setChecked(s.MakeBat);
    speMemSize->SetValue(s.UseMem);
    cboMemSize->setCurrentIndex(s.UseMemCount);
    speCutCount2->SetValue(s.CutNCount);
    speCutSize3->SetValue(s.CutHurfSize);
    cboCutHurf->setCurrentIndex(s.CutHurfCount);
    rgSet1->SetItemIndex(s.CutNormalType);
    {
        const QSignalBlocker blocker(lstCutSize1List);
        const int64_t lines = lstCutSize1List->count();
        if (s.CutNormalListIndex < 0) {
            lstCutSize1List->setCurrentRow(-1);
            lstCutSize1List->clearSelection();
        } else {
            lstCutSize1List->setCurrentRow(
                s.CutNormalListIndex >= lines ? 0 : static_cast<int>(s.CutNormalListIndex));
        }
    }
    chkDriveSpace->setChecked(s.CutNormalDriveSpace);
    rgSet3->SetItemIndex(s.CutHurfType);
    cboExtFormat->setCurrentIndex(s.ExtFormat);
    speExtInit->SetValue(s.ExtInit);
    chkUseDefaultDir->setChecked(s.UseDefaultDir);
    txtDefaultDir->setText(FromUtf8(s.DefaultDir));
    chkMakeCombineData->setChecked(s.MakeCombineData);
    chkMakeChecksum->setChecked(s.MakeChecksum);
    chkMakeScript->setChecked(s.MakeScript);
    chkShowWarning->setChecked(s.ShowWarning);
    chkAfterDelete->setChecked(s.CutAfterDelete);
    chkAfterDeletePlus->setChecked(s.CombineAfterDelete);
}

// partivo.ini, then cutsize.ini. A file that cannot be written stays as it was and nothing is
// shown; the other file is still written.
void TfrmMain::SaveSettings() {
    const std::string folder = ConfigFolder();
    partivo::MakeDirectories(folder);

    partivo::Settings s;
    s.WindowPosX = pos().x();
    s.WindowPosY = pos().y();
    s.StayOnTop = chkStayOnTop->isChecked();
    s.MakeBat = chkMakeBat->isChecked();
    // Numbers pasted and not yet corrected are stored as their controls would correct them.
    s.UseMem = speMemSize->ClampValue(speMemSize->Value());
    s.UseMemCount = cboMemSize->currentIndex();
    s.CutNCount = speCutCount2->ClampValue(speCutCount2->Value());
    s.CutHurfSize = speCutSize3->ClampValue(speCutSize3->Value());
    s.CutHurfCount = cboCutHurf->currentIndex();
    s.CutNormalType = rgSet1->ItemIndex();
    s.CutNormalListIndex =
        lstCutSize1List->selectedItems().isEmpty() ? -1 : lstCutSize1List->currentRow();
    s.CutNormalDriveSpace = chkDriveSpace->isChecked();
    s.CutHurfType = rgSet3->ItemIndex();
    s.ShowWarning = chkShowWarning->isChecked();
    s.CutAfterDelete = chkAfterDelete->isChecked();
    s.CombineAfterDelete = chkAfterDeletePlus->isChecked();
    s.ExtFormat = cboExtFormat->currentIndex();
    s.ExtInit = speExtInit->ClampValue(speExtInit->Value());
    s.UseDefaultDir = chkUseDefaultDir->isChecked();
    s.DefaultDir = Utf8(txtDefaultDir->text());
    s.MakeCombineData = chkMakeCombineData->isChecked();
    s.MakeChecksum = chkMakeChecksum->isChecked();
    s.MakeScript = chkMakeScript->isChecked();

    partivo::DialogFolders folders;
    folders.ReadInitDir = partivo::DialogFolderOf(Utf8(odlMain.fileName));
    folders.WriteInitDir = partivo::DialogFolderOf(Utf8(sdlMain.fileName));
    folders.CombinePlusInitDir = partivo::DialogFolderOf(Utf8(sdlCombinePlus.fileName));

    partivo::IniFile ini(folder + "partivo.ini");
    if (LoadForWriting(ini)) {
        partivo::WriteSettings(ini, s, folders);
        ini.Save();
    }

    partivo::IniFile sizes(folder + "cutsize.ini");
    if (LoadForWriting(sizes)) {
        partivo::WriteUserCutSizes(sizes, UserCutSizes);
        sizes.Save();
    }
}

void TfrmMain::ApplyStayOnTop() {
    const bool onTop = chkStayOnTop->isChecked();
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    // A visible window is hidden while its flags change; it comes back where it was.
    const bool visible = isVisible();
    const QPoint where = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) {
        move(where);
        show();
    }
}

// ---- Settings page reactions -------------------------------------------------------------------

void TfrmMain::chkStayOnTopClick() { ApplyStayOnTop(); }

void TfrmMain::chkAfterDeleteClick() {
    if (chkShowWarning->isChecked() && chkAfterDelete->isChecked())
        partivo::gui::Dialogs::Current().ShowWarning(this, kSplitDeleteWarning);
}

void TfrmMain::chkAfterDeletePlusClick() {
    if (chkShowWarning->isChecked() && chkAfterDeletePlus->isChecked())
        partivo::gui::Dialogs::Current().ShowWarning(this, kJoinDeleteWarning);
}

void TfrmMain::cboMemSizeChange() { MemUnitChanged = true; }

// A size typed since the last warning (the spin edit's modified flag: its arrows and its own
// correction set the text by code, which clears it) or a unit picked by the user. While
// warnings are off nothing is cleared, so the change is warned about once they are on again.
void TfrmMain::gbMemSizeSetExit() {
    if (!chkShowWarning->isChecked()) return;
    if (!speMemSize->isModified() && !MemUnitChanged) return;
    partivo::gui::Dialogs::Current().ShowWarning(this, kMemorySizeWarning);
    speMemSize->setModified(false);
    MemUnitChanged = false;
}

// The group's exit runs when the focus moves from inside the memory group to another control
// of this window, after the spin edit has corrected its text on losing the focus. The focus
// going to another window (a menu, a box, another program) is no exit: the group still holds
// the window's focus.
void TfrmMain::MemGroupFocusChanged(QWidget* old, QWidget* now) {
    if (Contains(gbMemSizeSet, now)) {
        memGroupFocused_ = true;
        return;
    }
    if (now == nullptr || now->window() != window()) return;
    if (!memGroupFocused_ && !Contains(gbMemSizeSet, old)) return;
    memGroupFocused_ = false;
    gbMemSizeSetExit();
}

void TfrmMain::chkUseDefaultDirClick() { gbDefaultDir->setEnabled(chkUseDefaultDir->isChecked()); }

void TfrmMain::btnDefaultDirClick() {
    const std::optional<QString> folder = partivo::gui::Dialogs::Current().BrowseForFolder(
        this, QStringLiteral("フォルダを選択してください。"), txtDefaultDir->text());
    if (folder) txtDefaultDir->setText(*folder);
}

QString TfrmMain::HelpDocumentPath() {
    const QString besideProgram =
        FromUtf8(partivo::ExecutableDirectory()) + QStringLiteral("index.htm");
    if (QFileInfo::exists(besideProgram)) return besideProgram;
    // Installed: bin/partivo with share/partivo/index.htm, or anywhere the data folders say.
    const QString installed = QDir::cleanPath(FromUtf8(partivo::ExecutableDirectory()) +
                                              QStringLiteral("../share/partivo/index.htm"));
    if (QFileInfo::exists(installed)) return installed;
    const QString located = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                   QStringLiteral("partivo/index.htm"));
    return located.isEmpty() ? besideProgram : located;
}

void TfrmMain::btnHelpClick() {
    const QString path = HelpDocumentPath();
    // A missing page, or no program that shows it: the user learns where the page should be.
    if (QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
    partivo::gui::Dialogs::Current().ShowError(
        this, QStringLiteral("ヘルプを表示できません。\r\n") + path);
}

TfrmAbout& TfrmMain::AboutWindow() {
    if (frmAbout != nullptr) return *frmAbout;
    if (ownAbout_ == nullptr) ownAbout_ = new TfrmAbout(this);
    return *ownAbout_;
}

void TfrmMain::btnAboutClick() { AboutWindow().ShowModalOver(this); }
