/*
 * Asks, in a modal dialog, where a run shall go on once its destination is full. Execute fills the
 * controls, blocks in exec() and reads the answer back from them, with DiskSetResult telling how
 * the window was closed. The OK and stop buttons set that value and then call close(), so closing
 * passes through closeEvent and FormCloseQuery, which lets OK through and asks for confirmation
 * otherwise. The object is reused, so Execute resets the value before each showing.
 */
#include "gui/run/disk_change_window.h"

#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>

#include "core/io/file_status.h"
#include "core/io/mounts.h"
#include "core/text/byte_sizes.h"
#include "core/text/paths.h"
#include "gui/common/dialogs.h"
#include "gui/common/ui_text.h"
#include "gui/controls/themed_containers.h"
#include "gui/run/stop_question.h"

using partivo::gui::QTr;

namespace {

// The positions below are worked out from this width: the folder field is 392 - 16 - 16 - 28 = 332
// wide and ends at 340 in its group, and the browse button runs from 344 to 368, 8 short of the
// group's edge at 376.
constexpr int kClientWidth = 392;
constexpr int kClientHeight = 262;

QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, int width) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, 18);
    return label;
}

}  // namespace

TfrmDiskSet::TfrmDiskSet(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QTr("Partivo ディスクの変更"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    Label1 =
        AddLabel(this, QTr("保存先のディスクがいっぱいになりました。"), 10, 8, kClientWidth - 20);
    Label2 = AddLabel(this, QTr("ディスクを取り替えるか、別の保存先を指定してください。"), 10, 26,
                      kClientWidth - 20);

    gbSetSaveDir = new TXPGroupBox(QTr("保存先ディレクトリ"), this);
    gbSetSaveDir->setGeometry(8, 50, kClientWidth - 16, 98);
    txtSetSaveDir = new QLineEdit(gbSetSaveDir);
    txtSetSaveDir->setObjectName(QStringLiteral("txtSetSaveDir"));
    txtSetSaveDir->setGeometry(8, 20, kClientWidth - 16 - 16 - 28, 22);
    btnSetSaveDir = new QPushButton(QStringLiteral("..."), gbSetSaveDir);
    btnSetSaveDir->setObjectName(QStringLiteral("btnSetSaveDir"));
    btnSetSaveDir->setAccessibleName(QTr("保存先ディレクトリを選択"));
    btnSetSaveDir->setGeometry(kClientWidth - 16 - 8 - 24, 20, 24, 22);
    // Push buttons in a dialog are auto-default: with the focus here, Enter would open the folder
    // dialog instead of pressing OK.
    btnSetSaveDir->setAutoDefault(false);
    Label3 = AddLabel(gbSetSaveDir, QTr("[このディスクの空き容量]"), 8, 48, 150);
    lblDiskSize = AddLabel(gbSetSaveDir, QStringLiteral("0"), 162, 48, 200);
    lblDiskSize->setObjectName(QStringLiteral("lblDiskSize"));
    chkSameDiskSize =
        new QCheckBox(QTr("分割サイズをディスクの空き容量に合わせる(&S)"), gbSetSaveDir);
    chkSameDiskSize->setObjectName(QStringLiteral("chkSameDiskSize"));
    chkSameDiskSize->setGeometry(8, 70, kClientWidth - 32, 20);
    chkSameDiskSize->setChecked(false);

    gbDetail = new TXPGroupBox(QTr("詳細"), this);
    gbDetail->setGeometry(8, 154, kClientWidth - 16, 64);
    Label4 = AddLabel(gbDetail, QTr("[作成するファイル]"), 8, 20, 118);
    lblMakeFileName = AddLabel(gbDetail, QString(), 130, 20, kClientWidth - 16 - 138);
    lblMakeFileName->setObjectName(QStringLiteral("lblMakeFileName"));
    Label5 = AddLabel(gbDetail, QTr("[ファイルのサイズ]"), 8, 40, 118);
    lblMakeFileSize = AddLabel(gbDetail, QString(), 130, 40, kClientWidth - 16 - 138);
    lblMakeFileSize->setObjectName(QStringLiteral("lblMakeFileSize"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(kClientWidth - 8 - 84 - 6 - 84, 226, 84, 28);
    btnOK->setDefault(true);
    btnStopExec = new QPushButton(QTr("中止"), this);
    btnStopExec->setObjectName(QStringLiteral("btnStopExec"));
    btnStopExec->setGeometry(kClientWidth - 8 - 84, 226, 84, 28);
    btnStopExec->setAutoDefault(false);

    connect(txtSetSaveDir, &QLineEdit::textChanged, this, &TfrmDiskSet::txtSetSaveDirChange);
    connect(btnSetSaveDir, &QPushButton::clicked, this, &TfrmDiskSet::btnSetSaveDirClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDiskSet::btnOKClick);
    connect(btnStopExec, &QPushButton::clicked, this, &TfrmDiskSet::btnStopExecClick);
}

partivo::DiskChangeResult TfrmDiskSet::Execute(const partivo::DiskChangeRequest& request,
                                               FreeSpaceSource freeSpace) {
    // Set before the folder, because setText may run txtSetSaveDirChange at once, and that reads
    // it.
    freeSpace_ = std::move(freeSpace);
    // The edit's change reaction runs on show as well, so setting the same folder again still
    // refreshes the free space of a swapped medium.
    txtSetSaveDir->setText(QString::fromStdString(request.folder));
    lblMakeFileName->setText(QString::fromStdString(request.fileName));
    lblMakeFileName->setToolTip(lblMakeFileName->text());
    lblMakeFileSize->setText(QString::fromStdString(request.sizeText));
    chkSameDiskSize->setEnabled(request.sizeOptionEnabled);
    // An Ok left over from the last showing would let the window close without the stop question.
    DiskSetResult = Choice::None;
    exec();

    partivo::DiskChangeResult result;
    // The return value of exec() is not used. The folder and the check box are read after a stop
    // too, so a caller has to look at ok first.
    result.ok = DiskSetResult == Choice::Ok;
    result.folder = txtSetSaveDir->text().toStdString();
    result.sameDiskSize = chkSameDiskSize->isChecked();
    // The source may refer to objects of the caller, so it is not kept beyond this call.
    freeSpace_ = nullptr;
    return result;
}

void TfrmDiskSet::showEvent(QShowEvent* event) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        // rect() starts at 0,0, so its centre is half the window's size: on a 1920 x 1040 desktop
        // at the origin, 959,519 less 195,130 puts the corner at 764,389.
        move(desktop.center() - rect().center());
    }
    QDialog::showEvent(event);
    FormShow();
}

void TfrmDiskSet::FormShow() {
    txtSetSaveDirChange();
    btnOK->setFocus();
}

void TfrmDiskSet::txtSetSaveDirChange() {
    const std::string folder = txtSetSaveDir->text().toStdString();
    // Runs at each change while the user types, so a half-typed path just shows nothing free; the
    // error box waits for OK.
    if (folder.empty() || !partivo::DirectoryExists(folder)) {
        lblDiskSize->setText(QStringLiteral("0 B"));
        return;
    }
    // Outside Execute there is no source, and calling an empty std::function would throw; the
    // volume is asked directly then.
    const int64_t free = freeSpace_ ? freeSpace_(folder) : partivo::DriveFreeSpace(folder);
    const std::string separator = QLocale().decimalPoint().toStdString();
    lblDiskSize->setText(QString::fromStdString(partivo::FormatByteSizeJoined(
        free, partivo::SizePattern::UpToTwoDecimals, " ", separator)));
}

void TfrmDiskSet::btnSetSaveDirClick() {
    const std::optional<QString> folder = partivo::gui::Dialogs::Current().BrowseForFolder(
        this, QTr("フォルダを選択してください。"), txtSetSaveDir->text());
    if (folder) txtSetSaveDir->setText(*folder);
}

void TfrmDiskSet::btnOKClick() {
    const std::string folder = txtSetSaveDir->text().toStdString();
    if (folder.empty() || !partivo::DirectoryExists(folder)) {
        partivo::gui::Dialogs::Current().ShowError(this, QTr("有効なディレクトリではありません。"));
        return;
    }
    // Must come before close(), which reaches FormCloseQuery before it returns.
    DiskSetResult = Choice::Ok;
    close();
}

void TfrmDiskSet::btnStopExecClick() {
    // Set ahead of the question, yet harmless if the user declines it: the window stays open, and
    // a later OK overwrites the value.
    DiskSetResult = Choice::Stop;
    close();
}

bool TfrmDiskSet::FormCloseQuery() {
    // The title bar's close button arrives here with None, the stop button with Stop; both are
    // asked, and a confirmed None becomes Stop.
    if (DiskSetResult == Choice::Ok) return true;
    if (!partivo::gui::ConfirmStopRun(this)) return false;
    DiskSetResult = Choice::Stop;
    return true;
}

void TfrmDiskSet::reject() { btnStopExec->click(); }

// Accepting hides the dialog, which ends the exec() in Execute; ignoring keeps it open with the
// run still waiting.
void TfrmDiskSet::closeEvent(QCloseEvent* event) {
    // Not through QDialog: its close goes to reject(), which is the stop button here.
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
