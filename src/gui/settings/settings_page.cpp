#include "gui/settings/settings_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include "core/app/config.h"
#include "core/io/file_status.h"
#include "core/text/byte_sizes.h"
#include "core/text/limits.h"
#include "core/text/paths.h"
#include "gui/common/dialogs.h"
#include "gui/common/show_modal.h"
#include "gui/common/ui_text.h"
#include "gui/controls/size_with_unit_box.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/settings/about_window.h"
#include "gui/settings/help_document.h"

namespace partivo::gui {

namespace {

// Program messages 65251 to 65253.
const char* const kMemorySizeWarning = TrNoop(
    "分割/結合に使用するメモリのサイズが変更されました。\r\n"
    "使用するメモリのサイズが大きすぎると、\r\n"
    "システムの動作が不安定になるので注意してください。");
const char* const kSplitDeleteWarning = TrNoop(
    "分割後に元ファイルを削除が設定されました。\r\n"
    "分割処理に失敗した場合などに、\r\n"
    "分割元ファイルが失われる可能性があるので注意してください。");
const char* const kJoinDeleteWarning = TrNoop(
    "＋結合後に元ファイルを削除が設定されました。\r\n"
    "結合処理に失敗した場合などに、\r\n"
    "結合元ファイルが失われる可能性があるので注意してください。");

bool Contains(const QWidget* container, const QWidget* widget) {
    return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

// Ten rows of options, a line of text each, and the default folder's group share the left column.
constexpr int kRowPitch = 17;

QCheckBox* AddCheckBox(QWidget* parent, const char* name, const QString& caption, int row,
                       bool checked) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(8, 4 + row * kRowPitch, 252, kRowPitch);
    box->setChecked(checked);
    return box;
}

template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

SettingsPage::SettingsPage() {
    makeBat_ = AddCheckBox(this, "chkMakeBat", QTr("復元用バッチファイルの作成(&B)"), 0, true);
    stayOnTop_ = AddCheckBox(this, "chkStayOnTop", QTr("ウィンドウを常に手前に表示(&T)"), 1, false);
    splitDelete_ =
        AddCheckBox(this, "chkAfterDelete", QTr("分割後に元ファイルを削除(&F)"), 2, false);
    showWarning_ = AddCheckBox(this, "chkShowWarning", QTr("設定の警告を表示(&W)"), 3, true);
    joinDelete_ =
        AddCheckBox(this, "chkAfterDeletePlus", QTr("＋結合後に元ファイルを削除(&P)"), 4, false);
    makeCombineData_ =
        AddCheckBox(this, "chkMakeCombineData", QTr("＋結合で結合元データを作成(&C)"), 5, true);
    makeChecksum_ =
        AddCheckBox(this, "chkMakeChecksum", QTr("チェックサムファイルの作成(&K)"), 6, false);
    makeScript_ =
        AddCheckBox(this, "chkMakeScript", QTr("復元用シェルスクリプトの作成(&U)"), 7, false);
    // Recovery data beside the pieces, and how many lost pieces it rebuilds.
    makeRecovery_ = AddCheckBox(this, "chkMakeRecovery", QTr("リカバリデータを作成する"), 8, false);
    makeRecovery_->setGeometry(8, 4 + 8 * kRowPitch, 170, kRowPitch);
    const QString recoveryTip =
        QTr("欠けたり壊れたりしても修復できる分割ファイルの数 (1-9)。par2 で作成します。");
    makeRecovery_->setToolTip(recoveryTip);
    recoveryPieces_ = Named(new TWinSpinEdit(this), "speRecoveryPieces");
    recoveryPieces_->MinValue = limits::kMinRecoveryPieces;
    recoveryPieces_->MaxValue = limits::kMaxRecoveryPieces;
    recoveryPieces_->SetValue(limits::kDefaultRecoveryPieces);
    // As high as the row, so that the rows above and below keep their whole width.
    recoveryPieces_->setGeometry(180, 4 + 8 * kRowPitch, 40, kRowPitch);
    recoveryPieces_->setToolTip(recoveryTip);
    recoveryPieces_->setAccessibleName(QTr("修復できる分割ファイルの数"));
    recoveryPieces_->setEnabled(false);
    auto* recoveryUnit = Named(new QLabel(QTr("個分"), this), "lblRecoveryPieces");
    recoveryUnit->setGeometry(222, 4 + 8 * kRowPitch, 40, kRowPitch);
    useDefaultDir_ =
        AddCheckBox(this, "chkUseDefaultDir", QTr("デフォルトの保存先を使う(&D)"), 9, false);

    defaultDirGroup_ = Named(new TXPGroupBox(QTr("デフォルトの保存先"), this), "gbDefaultDir");
    // Down to the page's lower edge (217 pixels).
    // Its frame ends a few pixels above the page's own, where the two would read as one line.
    defaultDirGroup_->setGeometry(8, 4 + 10 * kRowPitch, 252, 40);
    defaultDir_ = Named(new QLineEdit(defaultDirGroup_), "txtDefaultDir");
    defaultDir_->setGeometry(8, 15, 206, 22);
    auto* browse = Named(new QPushButton(QStringLiteral("..."), defaultDirGroup_), "btnDefaultDir");
    browse->setGeometry(218, 15, 24, 22);
    browse->setAccessibleName(QTr("デフォルトの保存先を選択"));
    defaultDir_->setAccessibleName(QTr("デフォルトの保存先"));
    defaultDirGroup_->setEnabled(false);

    auto* extGroup = Named(new TXPGroupBox(QTr("分割ファイルの拡張子"), this), "gbExtSet");
    // The right column's groups sit close, so that the language row fits above the buttons.
    extGroup->setGeometry(266, 2, 158, 86);
    auto* formatLabel = new QLabel(QTr("書式"), extGroup);
    formatLabel->setGeometry(8, 20, 40, 16);
    extFormat_ = Named(new QComboBox(extGroup), "cboExtFormat");
    for (const char* format : limits::kExtFormats) extFormat_->addItem(QString::fromLatin1(format));
    extFormat_->setCurrentIndex(limits::kDefaultExtFormat);
    extFormat_->setGeometry(52, 17, 96, 22);
    formatLabel->setBuddy(extFormat_);
    extFormat_->setAccessibleName(QTr("拡張子の書式"));
    auto* initLabel = new QLabel(QTr("初期値"), extGroup);
    initLabel->setGeometry(8, 44, 42, 16);
    extInit_ = Named(new TWinSpinEdit(extGroup), "speExtInit");
    extInit_->MinValue = limits::kMinExtInit;
    extInit_->MaxValue = limits::kMaxExtInit;
    extInit_->SetValue(0);
    extInit_->setGeometry(52, 40, 96, 22);
    initLabel->setBuddy(extInit_);
    keepExtension_ =
        Named(new QCheckBox(QTr("元の拡張子を残す(&O)"), extGroup), "chkKeepExtension");
    keepExtension_->setToolTip(
        QTr("movie.avi を movie.avi.001, movie.avi.002, ... に分割します。\n"
            "初期値が 0 のときは 001 から始めます。"));
    keepExtension_->setGeometry(8, 64, 144, 18);

    memoryGroup_ = Named(new TXPGroupBox(QTr("分割/結合に使用するメモリ"), this), "gbMemSizeSet");
    memoryGroup_->setGeometry(266, 90, 158, 41);
    auto* memory = new TSizeWithUnitBox(memoryGroup_, QStringLiteral("speMemSize"),
                                        QStringLiteral("cboMemSize"), 3);
    memory->Place(8, 16, 80, 92, 56);
    memory->NameFor(QTr("分割/結合に使用するメモリ"));
    memory->Set(1, limits::kMaxBufferValue, 100, 1);
    memSize_ = memory->Number();
    memUnit_ = memory->Unit();

    // The language of the window, the core's messages and partivo-cli's, from the next start.
    auto* languageLabel = Named(new QLabel(QTr("表示言語(&G)"), this), "lblLanguage");
    languageLabel->setGeometry(266, 137, 64, 16);
    language_ = Named(new QComboBox(this), "cboLanguage");
    language_->addItems({QTr("自動"), QStringLiteral("日本語"), QStringLiteral("English")});
    language_->setToolTip(QTr("自動: 環境変数 LANG などに従います。次回の起動から変わります。"));
    language_->setGeometry(332, 134, 92, 20);
    languageLabel->setBuddy(language_);
    language_->setAccessibleName(QTr("表示言語"));

    auto* help = Named(new QPushButton(QTr("ヘルプを表示(&H)..."), this), "btnHelp");
    help->setGeometry(266, 156, 158, 20);
    auto* about = Named(new QPushButton(QTr("バージョン情報(&A)..."), this), "btnAbout");
    about->setGeometry(266, 177, 158, 20);

    // The command after each piece has a window of its own: the page has no line left for a
    // command's length.
    auto* eachButton =
        Named(new QPushButton(QTr("分割ごとのコマンド(&M)..."), this), "btnEachCommand");
    eachButton->setGeometry(266, 198, 158, 19);
    MakeEachCommandWindow();

    connect(stayOnTop_, &QCheckBox::toggled, this, &SettingsPage::StayOnTopChanged);
    connect(splitDelete_, &QCheckBox::toggled, this, &SettingsPage::SplitDeleteClicked);
    connect(joinDelete_, &QCheckBox::toggled, this, &SettingsPage::JoinDeleteClicked);
    connect(useDefaultDir_, &QCheckBox::toggled, defaultDirGroup_, &QWidget::setEnabled);
    connect(makeRecovery_, &QCheckBox::toggled, recoveryPieces_, &QWidget::setEnabled);
    connect(eachButton, &QPushButton::clicked, this, &SettingsPage::ShowEachCommand);
    connect(language_, QOverload<int>::of(&QComboBox::activated), this,
            &SettingsPage::LanguagePicked);
    // Only a pick of the user counts as a change of the unit.
    connect(memUnit_, QOverload<int>::of(&QComboBox::activated), this,
            [this] { memUnitChanged_ = true; });
    connect(browse, &QPushButton::clicked, this, &SettingsPage::ChooseDefaultFolder);
    connect(help, &QPushButton::clicked, this, &SettingsPage::ShowHelp);
    connect(about, &QPushButton::clicked, this, &SettingsPage::ShowAbout);
    connect(qApp, &QApplication::focusChanged, this, &SettingsPage::FocusChanged);
}

// QWidget's destructor, which runs after this one, hides the page and so may move the focus; the
// application's signal must not reach FocusChanged of a page that is no longer a SettingsPage.
// Qt drops the connection only in QObject's destructor, later still.
SettingsPage::~SettingsPage() {
    disconnect(qApp, &QApplication::focusChanged, this, &SettingsPage::FocusChanged);
}

RunOptions SettingsPage::Options() const {
    RunOptions options;
    options.ExtFormat = extFormat_->currentText().toStdString();
    options.ExtInit = static_cast<int32_t>(extInit_->Value());
    options.KeepExtension = keepExtension_->isChecked();
    options.BufferSize = ApplyBufferSize(memSize_->Value(), memUnit_->currentIndex());
    options.deleteSourceAfterSplit = splitDelete_->isChecked();
    options.writeRestoreBatch = makeBat_->isChecked();
    options.writeChecksumFile = makeChecksum_->isChecked();
    options.writeRestoreScript = makeScript_->isChecked();
    options.recoveryPieces =
        makeRecovery_->isChecked()
            ? static_cast<int>(recoveryPieces_->ClampValue(recoveryPieces_->Value()))
            : 0;
    options.deleteInputsAfterJoin = joinDelete_->isChecked();
    options.writeCombineData = makeCombineData_->isChecked();
    options.useDefaultFolder = useDefaultDir_->isChecked();
    options.defaultFolder = defaultDir_->text().toStdString();
    if (eachCommandOn_->isChecked()) {
        options.eachCommand = eachCommand_->text().trimmed().toStdString();
        options.eachThenDelete = eachThenDelete_->isChecked();
    }
    return options;
}

std::string SettingsPage::DefaultFolderForNewSource() const {
    const std::string folder = defaultDir_->text().toStdString();
    if (useDefaultDir_->isChecked() && !folder.empty() && DirectoryExists(folder))
        return WithTrailingSlash(folder);
    return std::string();
}

bool SettingsPage::StayOnTop() const { return stayOnTop_->isChecked(); }

void SettingsPage::SplitDeleteClicked() {
    if (showWarning_->isChecked() && splitDelete_->isChecked())
        Dialogs::Current().ShowWarning(window(), QTr(kSplitDeleteWarning));
}

void SettingsPage::JoinDeleteClicked() {
    if (showWarning_->isChecked() && joinDelete_->isChecked())
        Dialogs::Current().ShowWarning(window(), QTr(kJoinDeleteWarning));
}

// A size typed since the last warning (the spin edit's modified flag: its arrows and its own
// correction set the text by code, which clears it) or a unit picked by the user. While
// warnings are off nothing is cleared, so the change is warned about once they are on again.
void SettingsPage::MemoryGroupLeft() {
    if (!showWarning_->isChecked()) return;
    if (!memSize_->isModified() && !memUnitChanged_) return;
    Dialogs::Current().ShowWarning(window(), QTr(kMemorySizeWarning));
    memSize_->setModified(false);
    memUnitChanged_ = false;
}

// The group's exit runs when the focus moves from inside the memory group to another control
// of this window, after the spin edit has corrected its text on losing the focus. The focus
// going to another window (a menu, a box, another program) is no exit: the group still holds
// the window's focus.
void SettingsPage::FocusChanged(QWidget* old, QWidget* now) {
    if (Contains(memoryGroup_, now)) {
        memGroupFocused_ = true;
        return;
    }
    if (now == nullptr || now->window() != window()) return;
    if (!memGroupFocused_ && !Contains(memoryGroup_, old)) return;
    memGroupFocused_ = false;
    MemoryGroupLeft();
}

// The texts are made once, in the language chosen at start-up: a pick that would show another
// language than the window's shows from the next start, and the user is told so.
void SettingsPage::LanguagePicked(int index) {
    const auto picked = static_cast<UiLanguage>(index);
    const UiLanguage shown = picked == UiLanguage::Automatic ? LanguageFromEnvironment() : picked;
    if (shown == CurrentLanguage()) return;
    Dialogs::Current().ShowInformation(window(), QTr("表示言語は次回の起動から変わります。"));
}

void SettingsPage::ChooseDefaultFolder() {
    const std::optional<QString> folder = Dialogs::Current().BrowseForFolder(
        window(), QTr("フォルダを選択してください。"), defaultDir_->text());
    if (folder) defaultDir_->setText(*folder);
}

void SettingsPage::ShowHelp() { OpenHelpDocument(window()); }

void SettingsPage::MakeEachCommandWindow() {
    eachWindow_ = Named(new QDialog(this), "dlgEachCommand");
    eachWindow_->setWindowTitle(QTr("分割ファイルごとに実行するコマンド"));
    auto* layout = new QVBoxLayout(eachWindow_);
    eachCommandOn_ = Named(new QCheckBox(QTr("分割ファイルごとに実行するコマンド"), eachWindow_),
                           "chkEachCommand");
    layout->addWidget(eachCommandOn_);
    eachCommand_ = Named(new QLineEdit(eachWindow_), "txtEachCommand");
    eachCommand_->setMinimumWidth(380);
    eachCommand_->setAccessibleName(QTr("分割ファイルごとに実行するコマンド"));
    eachCommand_->setEnabled(false);
    layout->addWidget(eachCommand_);
    // The piece reaches the command only through PARTIVO_PIECE and its kin, never its text.
    auto* note = Named(new QLabel(QTr("分割ファイルができるたびに /bin/sh -c で実行します。\n"
                                      "ファイルのパスは環境変数 PARTIVO_PIECE で渡します。\n"
                                      "例: cp \"$PARTIVO_PIECE\" /media/usb/"),
                                  eachWindow_),
                       "lblEachCommand");
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(note);
    eachThenDelete_ =
        Named(new QCheckBox(QTr("コマンドが成功した分割ファイルを削除する(&D)"), eachWindow_),
              "chkEachThenDelete");
    eachThenDelete_->setToolTip(
        QTr("コマンドが成功 (終了コード 0) した分割ファイルを削除します。"));
    eachThenDelete_->setEnabled(false);
    layout->addWidget(eachThenDelete_);
    auto* buttons = new QDialogButtonBox(eachWindow_);
    Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "btnEachOk")
        ->setDefault(true);
    Named(buttons->addButton(QTr("キャンセル"), QDialogButtonBox::RejectRole), "btnEachCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, eachWindow_, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, eachWindow_, &QDialog::reject);
    connect(eachCommandOn_, &QCheckBox::toggled, eachCommand_, &QWidget::setEnabled);
    connect(eachCommandOn_, &QCheckBox::toggled, eachThenDelete_, &QWidget::setEnabled);
}

void SettingsPage::ShowEachCommand() {
    // キャンセル leaves the settings as they were before the window opened.
    const bool on = eachCommandOn_->isChecked();
    const QString command = eachCommand_->text();
    const bool thenDelete = eachThenDelete_->isChecked();
    eachCommand_->setFocus();
    if (ShowModalOver(*eachWindow_, window()) == QDialog::Accepted) return;
    eachCommandOn_->setChecked(on);
    eachCommand_->setText(command);
    eachThenDelete_->setChecked(thenDelete);
}

void SettingsPage::ShowAbout() {
    if (about_ == nullptr) about_ = new TfrmAbout(this);
    about_->ShowModalOver(window());
}

}  // namespace partivo::gui
