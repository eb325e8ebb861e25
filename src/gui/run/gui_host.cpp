#include "gui/run/gui_host.h"

#include <sched.h>

#include <new>
#include <utility>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "core/io/mounts.h"
#include "core/io/run_error.h"
#include "core/text/byte_sizes.h"
#include "core/text/paths.h"
#include "gui/common/dialogs.h"
#include "gui/common/ui_text.h"
#include "gui/run/disk_change_window.h"
#include "gui/run/progress_window.h"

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

// The user works in this program now, not in another one: only then may a window of ours take
// the keyboard.
bool AtTheProgram() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

// Shows window; activated only when the user is at the program (atProgram), so that keys
// typed into another program never land in ours.
void ShowWindow(QWidget& window, bool atProgram) {
    if (!atProgram) window.setAttribute(Qt::WA_ShowWithoutActivating, true);
    window.show();
    if (atProgram) {
        window.activateWindow();
    } else {
        window.setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

std::string DecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

// Gives the calling thread a descriptor table of its own, a copy of the process's. Every read,
// write and splice looks its descriptor up; in a table that threads share, each lookup takes and
// drops a reference on the file, atomically: 3 to 4 % of the engine's time in a 1 KB-buffer split
// (perf), which a program with one thread does not pay. What the thread opens from then on exists
// in its table only and closes there, or when the thread ends. Where the kernel refuses, the thread
// goes on sharing the table, only slower.
void KeepFilesToThisThread() { ::unshare(CLONE_FILES); }

}  // namespace

QString OverwriteQuestion(const QString& path) {
    return QTr("%1\r\nは既に存在します。\r\n上書きしてよろしいですか?").arg(path);
}

QString ResumeQuestion() {
    return QTr(
        "ファイルサイズが小さいので\r\nレジューム(途中から再開)"
        "できます。\r\nレジューム機能を使用しますか?");
}

QString RepairQuestion(const QString& setPath, const QString& damage) {
    return damage + QTr("\r\n\r\nリカバリデータ %1 で修復してから結合しますか?").arg(setPath);
}

GuiHost::GuiHost(RunOwner& owner)
    : owner_(owner),
      progress_(owner.RunProgressWindow()),
      diskChange_(owner.RunDiskChangeWindow()),
      windowThread_(std::this_thread::get_id()),
      decimalSeparator_(DecimalSeparator()),
      frameInterval_(std::chrono::nanoseconds(FrameInterval())) {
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

int64_t GuiHost::FrameInterval() {
    const std::optional<int64_t>& interval = FrameIntervalOverride();
    return interval ? *interval : kFrameNanoseconds;
}

void GuiHost::OverrideFrameInterval(std::optional<int64_t> nanoseconds) {
    FrameIntervalOverride() = nanoseconds;
}

// ---- Between the engine's thread and the window's -----------------------------------------

uint64_t GuiHost::HandOver(const std::function<void()>& work) {
    // Under mutex_.
    work_.push_back(work);
    changed_.notify_all();
    return ++workHandedOver_;
}

void GuiHost::OnWindowThread(const std::function<void()>& work) {
    if (std::this_thread::get_id() == windowThread_) {
        ShowPending();
        work();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t ticket = HandOver(work);
    changed_.wait(lock, [this, ticket] { return workDone_ >= ticket; });
    if (workError_) std::rethrow_exception(std::exchange(workError_, nullptr));
}

void GuiHost::LaterOnWindowThread(const std::function<void()>& work) {
    if (std::this_thread::get_id() == windowThread_) {
        work();
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    HandOver(work);
}

template <typename Result>
Result GuiHost::AskOnWindowThread(const std::function<Result()>& question) {
    std::optional<Result> answer;
    OnWindowThread([&] { answer = question(); });
    return std::move(*answer);
}

void GuiHost::ServeRun() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!work_.empty()) {
            const std::function<void()> work = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            // The window shows the run as it stands before a question comes over it.
            ShowPending();
            std::exception_ptr error;
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            if (error && !workError_) workError_ = error;
            ++workDone_;
            changed_.notify_all();
            continue;
        }
        if (engineDone_) return;
        // Frames only while the progress window shows. Before it and after it the window
        // handles nothing but the engine's calls, as when the engine ran on this thread; with
        // every chunk a frame, the engine asks for each.
        if (everyChunkAFrame_ || !progress_->Running()) {
            changed_.wait(lock);
            continue;
        }
        if (changed_.wait_until(lock, nextFrame_) == std::cv_status::no_timeout) continue;
        lock.unlock();
        Frame(logFrame_);
        logFrame_ = !logFrame_;
        nextFrame_ = Clock::now() + frameInterval_;
        lock.lock();
    }
}

bool GuiHost::Run(const std::function<void(GuiHost&)>& engine) {
    std::string message;
    bool failed = false;
    std::exception_ptr escaped;
    bool warned = false;  // the run ended, but not as asked: a warning box, not an error box
    frameInterval_ = std::chrono::nanoseconds(FrameInterval());
    everyChunkAFrame_ = frameInterval_ == Clock::duration::zero();
    // The progress window starts from nothing done and no stop, set while it is still hidden:
    // the engine goes on while the window appears.
    progress_->AbortRequested = false;
    progress_->pgbDlg->setValue(0);
    progress_->lblDlgSize->setText(QStringLiteral("0"));
    shownTotal_ = -1;
    shownDone_ = -1;
    decimalSeparator_ = DecimalSeparator();
    engineDone_ = false;
    lastLogLine_.clear();
    warned_ = false;
    // Where this run's lines start in a log that keeps every run's.
    progress_->AppendLog(
        RunSeparator(runName_.isEmpty() ? QTr("処理") : runName_, QDateTime::currentDateTime()));
    engineThreadRuns_ = true;
    std::thread engineThread([&] {
        KeepFilesToThisThread();
        // The engine has run EndProgress before an error leaves it, so the box comes over the
        // main window that is back.
        try {
            engine(*this);
        } catch (const RunWarning& warning) {
            message = warning.what();
            failed = true;
            warned = true;
        } catch (const RunError& error) {
            message = error.what();
            failed = true;
        } catch (const std::bad_alloc&) {
            message = Tr("メモリが不足しています。");
            failed = true;
        } catch (const std::exception& error) {
            message = error.what();
            failed = true;
        } catch (...) {
            escaped = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        engineDone_ = true;
        changed_.notify_all();
    });
    ServeRun();
    engineThread.join();
    engineThreadRuns_ = false;
    if (escaped) std::rethrow_exception(escaped);
    if (!failed) {
        NoticeEnd(false, std::string());
        return true;
    }
    // An engine that left without ending its progress still gives the main window back.
    if (progress_->Running()) EndProgress();
    NoticeEnd(true, message);
    if (warned)
        OnWindowThread([&] { Dialogs::Current().ShowWarning(QuestionOwner(), FromUtf8(message)); });
    else
        ShowError(message);
    return false;
}

void GuiHost::SetRunTitle(const QString& name, const QString& subject) {
    runName_ = name;
    runSubject_ = subject;
}

void GuiHost::NoticeEnd(bool failed, const std::string& message) {
    std::string lastLine;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastLine = lastLogLine_;
    }
    const QString name = runName_.isEmpty() ? QTr("処理") : runName_;
    // name is the run's own word (分割, 結合, 特殊復元), or 処理 for any run.
    QString summary;
    QString how;
    if (failed) {
        summary = QTr("%1でエラーが発生しました").arg(name);
        how = FromUtf8(message);
    } else if (lastLine == Tr(text::kStopped)) {
        summary = QTr("%1を中断しました").arg(name);
        how = FromUtf8(lastLine);
    } else {
        summary = QTr("%1が終了しました").arg(name);
        how = FromUtf8(lastLine);
    }
    const QString subject = QFileInfo(runSubject_).fileName();
    notices_.Ended(summary, subject.isEmpty() ? how : subject + QLatin1Char('\n') + how);
}

// ---- Progress ------------------------------------------------------------------------------

void GuiHost::BeginProgress() {
    // The engine does not wait for the window to appear (Run has cleared its counts).
    LaterOnWindowThread([this] {
        QWidget& window = owner_.RunWindow();
        const bool atProgram = AtTheProgram();
        window.hide();
        window.setEnabled(false);
        progress_->SetRunning(true);
        ShowWindow(*progress_, atProgram);
        notices_.Started();
        // The first frame comes at once: the window paints as it appears.
        nextFrame_ = Clock::now();
    });
}

void GuiHost::EndProgress() {
    // The last lines and the final counts are in the window before the pause paints it. No
    // event is handled during the pause: the last line stays as it is, painted, and a click on
    // the stop button now has nothing left to stop.
    OnWindowThread([this] {
        // Whether the user is at the program is seen before the main window comes back.
        notices_.Finishing();
        const bool atProgram = AtTheProgram();
        bool warned = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            warned = warned_;
        }
        QWidget& window = owner_.RunWindow();
        if (warned) {
            // The log holds a line to read: it stays up, over the main window, until closed.
            progress_->SetRunning(false);
            progress_->ShowEnded();
            window.setEnabled(true);
            ShowWindow(window, false);
            progress_->raise();
            ShowWindow(*progress_, atProgram);
            return;
        }
        progress_->HoldLastLine(EndPauseMilliseconds());
        progress_->SetRunning(false);
        progress_->hide();
        window.setEnabled(true);
        ShowWindow(window, atProgram);
    });
}

int GuiHost::EndPauseMilliseconds() {
    return qEnvironmentVariableIsSet("PARTIVO_TEST_FAST_END") ? 10 : 1000;
}

void GuiHost::AddLog(const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (logPending_) pendingLog_ += '\n';
        pendingLog_ += line;
        logPending_ = true;
        lastLogLine_ = line;
    }
    if (!engineThreadRuns_) ShowPending();
}

void GuiHost::AddWarning(const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        warned_ = true;
    }
    AddLog(line);
}

void GuiHost::UpdateProgress(int64_t total, int64_t done) {
    total_.store(total, std::memory_order_relaxed);
    done_.store(done, std::memory_order_relaxed);
    progressPending_.store(true, std::memory_order_release);
    if (!engineThreadRuns_) ShowPending();
}

void GuiHost::Pump() {
    if (!engineThreadRuns_) {
        Frame();
        return;
    }
    if (everyChunkAFrame_) {
        OnWindowThread([this] { Frame(); });
        return;
    }
    // While the stop question is open the engine waits for the answer, as it did when the
    // question came in the middle of its Pump.
    if (progress_->AskingToStop.load(std::memory_order_relaxed)) OnWindowThread([] {});
}

bool GuiHost::AbortRequested() { return progress_->AbortRequested.load(std::memory_order_relaxed); }

void GuiHost::Frame(bool withLog) {
    ShowPending(withLog);
    QCoreApplication::processEvents();
}

void GuiHost::ShowPending(bool withLog) {
    std::string lines;
    bool logPending = false;
    if (withLog) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(lines, pendingLog_);
        std::swap(logPending, logPending_);
    }
    // The lines of a frame go into the log in one append.
    if (logPending) progress_->AppendLog(FromUtf8(lines));
    if (!progressPending_.exchange(false, std::memory_order_acquire)) return;
    const int64_t total = total_.load(std::memory_order_relaxed);
    const int64_t done = done_.load(std::memory_order_relaxed);
    if (total != shownTotal_) {
        const ByteSizeText max = FormatByteSize(total, SizePattern::TwoDecimals, decimalSeparator_);
        progress_->lblMax->setText(FromUtf8(max.number));
        progress_->lblMaxCount->setText(FromUtf8(max.unit));
        shownTotal_ = total;
    }
    // An empty run (a join of empty files) is all done.
    int64_t percent = 100;
    if (total > 0) percent = static_cast<int64_t>(static_cast<__int128>(done) * 100 / total);
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    progress_->pgbDlg->setValue(static_cast<int>(percent));
    notices_.Progress(total, done);
    if (done != shownDone_) {
        const ByteSizeText sofar =
            FormatByteSize(done, SizePattern::TwoDecimals, decimalSeparator_);
        progress_->lblDlgSize->setText(FromUtf8(sofar.number));
        progress_->lblDlgCount->setText(FromUtf8(sofar.unit));
        shownDone_ = done;
    }
}

// ---- Questions -----------------------------------------------------------------------------

QWidget* GuiHost::QuestionOwner() const {
    if (progress_->isVisible()) return progress_;
    return &owner_.RunWindow();
}

void GuiHost::ShowInputError(InputError, const std::string& message) {
    OnWindowThread([&] { Dialogs::Current().ShowError(QuestionOwner(), FromUtf8(message)); });
}

Answer GuiHost::AskOverwrite(const std::string& path) {
    if (overwriteForAll_) return *overwriteForAll_;
    bool forAll = false;
    const Answer answer = AskOnWindowThread<Answer>([&] {
        switch (Dialogs::Current().AskYesNoCancelForAll(
            QuestionOwner(), OverwriteQuestion(FromUtf8(path)), forAll)) {
            case DialogAnswer::Yes:
                return Answer::Yes;
            case DialogAnswer::No:
                return Answer::No;
            default:
                return Answer::Cancel;  // closing the box counts as Cancel
        }
    });
    // Cancel ends the run: there is no rest to apply it to.
    if (forAll && answer != Answer::Cancel) overwriteForAll_ = answer;
    return answer;
}

bool GuiHost::AskResume(const std::string&) {
    return AskOnWindowThread<bool>([&] {
        return Dialogs::Current().AskYesNo(QuestionOwner(), ResumeQuestion()) == DialogAnswer::Yes;
    });
}

bool GuiHost::AskRepair(const std::string& setPath, const std::string& damage) {
    return AskOnWindowThread<bool>([&] {
        return Dialogs::Current().AskYesNo(QuestionOwner(),
                                           RepairQuestion(FromUtf8(setPath), FromUtf8(damage))) ==
               DialogAnswer::Yes;
    });
}

DiskChangeResult GuiHost::ShowDiskChange(const DiskChangeRequest& request) {
    largestFiles_.Forget();  // another medium may come in at the same folder
    return AskOnWindowThread<DiskChangeResult>([&] {
        return diskChange_->Execute(
            request, [this](const std::string& path) { return DriveFreeSpace(path); });
    });
}

std::optional<std::string> GuiHost::AskSaveFile(const std::string& initialName) {
    return AskOnWindowThread<std::optional<std::string>>([&]() -> std::optional<std::string> {
        FileDialogState& dialog = owner_.RunSaveDialog();
        dialog.fileName = FromUtf8(initialName);
        if (!Dialogs::Current().ExecuteSave(QuestionOwner(), dialog)) return std::nullopt;
        return dialog.fileName.toStdString();
    });
}

std::optional<std::string> GuiHost::BrowseForFolder() {
    return AskOnWindowThread<std::optional<std::string>>([&]() -> std::optional<std::string> {
        const std::optional<QString> folder = Dialogs::Current().BrowseForFolder(
            QuestionOwner(), QTr("フォルダを選択してください。"));
        if (!folder) return std::nullopt;
        return folder->toStdString();
    });
}

void GuiHost::SetSaveTarget(const std::string& text) {
    OnWindowThread([&] { owner_.RunSaveTargetMoved(FromUtf8(text)); });
}

int64_t GuiHost::DriveFreeSpace(const std::string& path) {
    if (FreeSpaceOverride()) return FreeSpaceOverride()(path);
    return Host::DriveFreeSpace(path);
}

int64_t GuiHost::LargestFileSize(const std::string& path) { return largestFiles_.Of(path); }

void GuiHost::OverrideDriveFreeSpace(std::function<int64_t(const std::string& path)> freeSpace) {
    FreeSpaceOverride() = std::move(freeSpace);
}

void GuiHost::ShowError(const std::string& message) {
    OnWindowThread([&] { Dialogs::Current().ShowError(QuestionOwner(), FromUtf8(message)); });
}

}  // namespace partivo::gui
