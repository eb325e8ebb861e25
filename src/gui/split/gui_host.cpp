#include "gui/split/gui_host.h"

#include <time.h>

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

std::optional<int64_t>& FrameIntervalOverride() {
    static std::optional<int64_t> interval;
    return interval;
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

GuiHost::GuiHost(RunOwner& owner)
    : owner_(owner),
      progress_(frmDlgCut),
      diskChange_(frmDiskSet),
      decimalSeparator_(DecimalSeparator()),
      frameInterval_(FrameInterval()) {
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
    pendingLog_.clear();
    logPending_ = false;
    progressPending_ = false;
    shownTotal_ = -1;
    shownDone_ = -1;
    decimalSeparator_ = DecimalSeparator();
    // The first chunk's frame comes at once.
    frameInterval_ = FrameInterval();
    nextEvents_ = 0;
    nextPaint_ = 0;
}

void GuiHost::EndProgress() {
    // The last lines and the final counts go into the window before the pause paints it. No
    // event is handled during the pause: the last line stays as it is, painted, and a click on
    // the stop button now has nothing left to stop.
    ShowPending();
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

int64_t GuiHost::FrameInterval() {
    const std::optional<int64_t>& interval = FrameIntervalOverride();
    return interval ? *interval : kFrameNanoseconds;
}

void GuiHost::OverrideFrameInterval(std::optional<int64_t> nanoseconds) {
    FrameIntervalOverride() = nanoseconds;
}

int64_t GuiHost::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void GuiHost::AddLog(const std::string& line) {
    if (logPending_) pendingLog_ += '\n';
    pendingLog_ += line;
    logPending_ = true;
    // A line is painted at once when no frame was painted for a frame's time: the line before
    // work that lets no event through (a sync, the batch file) shows while that work runs.
    lastNow_ = Now();
    if (lastNow_ >= nextPaint_) Paint(lastNow_);
}

void GuiHost::UpdateProgress(int64_t total, int64_t done) {
    total_ = total;
    done_ = done;
    progressPending_ = true;
    if (lastNow_ >= nextPaint_) Paint(lastNow_);
}

void GuiHost::Pump() {
    lastNow_ = Now();
    if (lastNow_ < nextEvents_) return;
    nextEvents_ = lastNow_ + frameInterval_;
    QCoreApplication::processEvents();
}

void GuiHost::Paint(int64_t now) {
    nextPaint_ = now + frameInterval_;
    ShowPending();
    // The controls that changed have asked to be painted; the request is served now, in one
    // pass over the window, while the event loop's other work waits for Pump.
    QCoreApplication::sendPostedEvents(progress_, QEvent::UpdateRequest);
}

void GuiHost::ShowPending() {
    if (logPending_) {
        // The lines of a frame go into the log in one append.
        progress_->AppendLog(FromUtf8(pendingLog_));
        pendingLog_.clear();
        logPending_ = false;
    }
    if (!progressPending_) return;
    progressPending_ = false;
    if (total_ != shownTotal_) {
        const ByteSizeText max =
            FormatByteSize(total_, SizePattern::TwoDecimals, decimalSeparator_);
        progress_->lblMax->setText(FromUtf8(max.number));
        progress_->lblMaxCount->setText(FromUtf8(max.unit));
        shownTotal_ = total_;
    }
    // An empty run (a join of empty files) is all done.
    int64_t percent = 100;
    if (total_ > 0) percent = static_cast<int64_t>(static_cast<__int128>(done_) * 100 / total_);
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    progress_->pgbDlg->setValue(static_cast<int>(percent));
    if (done_ != shownDone_) {
        const ByteSizeText sofar =
            FormatByteSize(done_, SizePattern::TwoDecimals, decimalSeparator_);
        progress_->lblDlgSize->setText(FromUtf8(sofar.number));
        progress_->lblDlgCount->setText(FromUtf8(sofar.unit));
        shownDone_ = done_;
    }
}

bool GuiHost::AbortRequested() { return progress_->AbortRequested; }

QWidget* GuiHost::QuestionOwner() const {
    if (progress_->isVisible()) return progress_;
    return &owner_.RunWindow();
}

// Every question first puts the lines and counts gathered so far into the window behind it, which
// its own event loop then paints: the user answers with the run as it stands in view.
void GuiHost::ShowInputError(InputError, const std::string& message) {
    ShowPending();
    Dialogs::Current().ShowError(QuestionOwner(), FromUtf8(message));
}

Answer GuiHost::AskOverwrite(const std::string& path) {
    ShowPending();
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
    ShowPending();
    return Dialogs::Current().AskYesNo(QuestionOwner(), ResumeQuestion()) == DialogAnswer::Yes;
}

DiskChangeResult GuiHost::ShowDiskChange(const DiskChangeRequest& request) {
    ShowPending();
    return diskChange_->Execute(request,
                                [this](const std::string& path) { return DriveFreeSpace(path); });
}

std::optional<std::string> GuiHost::AskSaveFile(const std::string& initialName) {
    ShowPending();
    FileDialogState& dialog = owner_.RunSaveDialog();
    dialog.fileName = FromUtf8(initialName);
    if (!Dialogs::Current().ExecuteSave(QuestionOwner(), dialog)) return std::nullopt;
    return dialog.fileName.toStdString();
}

std::optional<std::string> GuiHost::BrowseForFolder() {
    ShowPending();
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
    ShowPending();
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
