#include "gui/split/gui_host.h"

#include <exception>
#include <new>
#include <utility>

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "core/base/paths.h"
#include "core/base/sizes.h"
#include "gui/app/dialogs.h"
#include "gui/split/disk_change_window.h"
#include "gui/split/progress_window.h"

namespace partivo::gui {
namespace {

std::function<int64_t(const std::string&)>& FreeSpaceOverride() {
    static std::function<int64_t(const std::string&)> freeSpace;
    return freeSpace;
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

std::string DecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

}  // namespace

QString OverwriteQuestion(const QString& path) {
    return path + QStringLiteral("\r\nは既に存在します。\r\n上書きしてよろしいですか?");
}

QString ResumeQuestion() {
    return QStringLiteral(
        "ファイルサイズが小さいので\r\nレジューム(途中から再開)"
        "できます。\r\nレジューム機能を使用しますか?");
}

GuiHost::GuiHost(RunOwner& owner) : owner_(owner), progress_(frmDlgCut), diskChange_(frmDiskSet) {
    if (progress_ == nullptr) {
        ownProgress_ = std::make_unique<TfrmDlgCut>();
        progress_ = ownProgress_.get();
    }
    if (diskChange_ == nullptr) {
        ownDiskChange_ = std::make_unique<TfrmDiskSet>();
        diskChange_ = ownDiskChange_.get();
    }
}

GuiHost::~GuiHost() = default;

void GuiHost::BeginProgress() {
    QWidget& window = owner_.RunWindow();
    window.hide();
    window.setEnabled(false);
    progress_->SetRunning(true);
    progress_->show();
    progress_->activateWindow();
    progress_->AbortRequested = false;
    progress_->pgbDlg->setValue(0);
    progress_->lblDlgSize->setText(QStringLiteral("0"));
}

void GuiHost::EndProgress() {
    // No event is handled during the pause: the last line stays as it is, painted, and a click
    // on the stop button now has nothing left to stop.
    progress_->HoldLastLine(EndPauseMilliseconds());
    progress_->SetRunning(false);
    progress_->hide();
    QWidget& window = owner_.RunWindow();
    window.setEnabled(true);
    window.show();
}

int GuiHost::EndPauseMilliseconds() {
    return qEnvironmentVariableIsSet("PARTIVO_TEST_FAST_END") ? 10 : 1000;
}

void GuiHost::AddLog(const std::string& line) {
    progress_->AppendLog(FromUtf8(line));
    progress_->txtLog->repaint();
}

void GuiHost::UpdateProgress(int64_t total, int64_t done) {
    const std::string separator = DecimalSeparator();
    const ByteSizeText max = FormatByteSize(total, SizePattern::TwoDecimals, separator);
    progress_->lblMax->setText(FromUtf8(max.number));
    progress_->lblMaxCount->setText(FromUtf8(max.unit));
    // An empty run (a join of empty files) is all done.
    int64_t percent = 100;
    if (total > 0) percent = static_cast<int64_t>(static_cast<__int128>(done) * 100 / total);
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    progress_->pgbDlg->setValue(static_cast<int>(percent));
    const ByteSizeText sofar = FormatByteSize(done, SizePattern::TwoDecimals, separator);
    progress_->lblDlgSize->setText(FromUtf8(sofar.number));
    progress_->lblDlgCount->setText(FromUtf8(sofar.unit));
    progress_->repaint();
}

void GuiHost::Pump() { QCoreApplication::processEvents(); }

bool GuiHost::AbortRequested() { return progress_->AbortRequested; }

QWidget* GuiHost::QuestionOwner() const {
    if (progress_->isVisible()) return progress_;
    return &owner_.RunWindow();
}

void GuiHost::ShowInputError(InputError, const std::string& message) {
    Dialogs::Current().ShowError(QuestionOwner(), FromUtf8(message));
}

Answer GuiHost::AskOverwrite(const std::string& path) {
    switch (Dialogs::Current().AskYesNoCancel(QuestionOwner(), OverwriteQuestion(FromUtf8(path)))) {
        case DialogAnswer::Yes:
            return Answer::Yes;
        case DialogAnswer::No:
            return Answer::No;
        default:
            return Answer::Cancel;  // closing the box counts as Cancel
    }
}

bool GuiHost::AskResume(const std::string&) {
    return Dialogs::Current().AskYesNo(QuestionOwner(), ResumeQuestion()) == DialogAnswer::Yes;
}

DiskChangeResult GuiHost::ShowDiskChange(const DiskChangeRequest& request) {
    return diskChange_->Execute(request,
                                [this](const std::string& path) { return DriveFreeSpace(path); });
}

std::optional<std::string> GuiHost::AskSaveFile(const std::string& initialName) {
    FileDialogState& dialog = owner_.RunSaveDialog();
    dialog.fileName = FromUtf8(initialName);
    if (!Dialogs::Current().ExecuteSave(QuestionOwner(), dialog)) return std::nullopt;
    return dialog.fileName.toStdString();
}

std::optional<std::string> GuiHost::BrowseForFolder() {
    const std::optional<QString> folder = Dialogs::Current().BrowseForFolder(
        QuestionOwner(), QStringLiteral("フォルダを選択してください。"));
    if (!folder) return std::nullopt;
    return folder->toStdString();
}

void GuiHost::SetSaveTarget(const std::string& text) { owner_.RunSaveTargetMoved(FromUtf8(text)); }

int64_t GuiHost::DriveFreeSpace(const std::string& path) {
    if (FreeSpaceOverride()) return FreeSpaceOverride()(path);
    return Host::DriveFreeSpace(path);
}

void GuiHost::OverrideDriveFreeSpace(std::function<int64_t(const std::string& path)> freeSpace) {
    FreeSpaceOverride() = std::move(freeSpace);
}

void GuiHost::ShowError(const std::string& message) {
    Dialogs::Current().ShowError(QuestionOwner(), FromUtf8(message));
}

bool GuiHost::Run(const std::function<void(GuiHost&)>& engine) {
    // The engine has run EndProgress before an error leaves it, so the box comes over the main
    // window that is back.
    std::string message;
    try {
        engine(*this);
        return true;
    } catch (const RunError& error) {
        message = error.what();
    } catch (const std::bad_alloc&) {
        message = "メモリが不足しています。";
    } catch (const std::exception& error) {
        message = error.what();
    }
    // An engine that left without ending its progress still gives the main window back.
    if (progress_->Running()) EndProgress();
    ShowError(message);
    return false;
}

}  // namespace partivo::gui
