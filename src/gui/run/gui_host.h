// The engines' host made of the program's windows: the progress window shows the run, the
// message boxes and the disk-change window ask the questions, and the owner's window (the main
// window) steps aside while a run is on.
//
// Run puts the engine on a thread of its own, so that painting the window never slows the copy:
// a chunk costs the host a few stores (the counts) and a load (the stop button). The window's
// thread meanwhile paints what the engine reported, at most 20 times a second, and handles the
// window's events in the same turn. Every call that touches a window is carried to the window's
// thread, in the order of the calls; the engine waits for each (the progress window's end, every
// question, the disk-change window), as it did when it ran there, but for the progress window's
// showing; it also waits while the stop question is open. Called on the window's thread without
// Run (as tests do), every call acts at once.
//
// The engine's thread has a descriptor table of its own: a file it opens is not open on the
// window's thread. So whatever holds the engine's files (a run object, its streams, locks and
// pipes) is made and ended inside the engine Run is given, never outside it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <QString>

#include "core/io/mounts.h"
#include "core/run/host.h"
#include "gui/run/run_notices.h"
#include "gui/run/run_owner.h"

class QWidget;
class TfrmDlgCut;
class TfrmDiskSet;

namespace partivo::gui {

class GuiHost : public partivo::Host {
  public:
    // The owner's progress and disk-change windows; where it has none, as
    // for a main window made on its own, the host makes its own for the run.
    explicit GuiHost(RunOwner& owner);
    ~GuiHost() override;
    GuiHost(const GuiHost&) = delete;
    GuiHost& operator=(const GuiHost&) = delete;

    void BeginProgress() override;
    void EndProgress() override;
    void AddLog(const std::string& line) override;
    void AddWarning(const std::string& line) override;
    void UpdateProgress(int64_t total, int64_t done) override;
    void Pump() override;
    bool AbortRequested() override;

    void ShowInputError(InputError kind, const std::string& message) override;
    Answer AskOverwrite(const std::string& path) override;
    bool AskResume(const std::string& path) override;
    DiskChangeResult ShowDiskChange(const DiskChangeRequest& request) override;
    std::optional<std::string> AskSaveFile(const std::string& initialName) override;
    std::optional<std::string> BrowseForFolder() override;
    bool AskRepair(const std::string& setPath, const std::string& damage) override;
    void SetSaveTarget(const std::string& text) override;
    int64_t DriveFreeSpace(const std::string& path) override;
    // The mount list's answer: 4 GiB less one byte on FAT.
    int64_t LargestFileSize(const std::string& path) override;

    // The application's error box for a platform error that ended a run.
    void ShowError(const std::string& message);

    // What the run is ("分割") and what it works on (the source's path; may be empty), for the
    // desktop's notice at its end.
    void SetRunTitle(const QString& name, const QString& subject);

    // Runs one engine with this host. A platform error (RunError, memory exhausted) is shown in
    // the application's error box once the engine has closed its files and the progress window
    // has gone; true when the engine returned without one.
    bool Run(const std::function<void(GuiHost&)>& engine);

    // Tests only: where DriveFreeSpace looks instead of the volume (nullptr: the volume again).
    // Both the engine's free-space test and the disk-change window's label read it.
    static void OverrideDriveFreeSpace(std::function<int64_t(const std::string& path)> freeSpace);

    // Tests only: the time between two frames of a run; 0: every chunk is a frame, the engine
    // waiting while the window handles its events, so that a test acts between two chunks, at a
    // place it chooses; nothing: kFrameNanoseconds again.
    static void OverrideFrameInterval(std::optional<int64_t> nanoseconds);

  private:
    using Clock = std::chrono::steady_clock;
    LargestFileSizes largestFiles_;
    // 20 frames a second: counts that change faster cannot be read, and every frame's painting
    // takes processor time from the copy on a busy machine. Beside a 1 KB-buffer split into
    // floppy pieces (a log line every few frames) the window's thread took 12 % of a core at 60
    // frames (perf, cpu-clock samples), 5 % at 20, and 3.5 % with the log's lines every other
    // frame (logFrame_).
    static constexpr int64_t kFrameNanoseconds = 1000000000 / 20;
    static int64_t FrameInterval();
    // Runs work on the window's thread, after the work handed over before, and waits for it; at
    // once where the call already is there. An exception work raises is raised again in the
    // caller.
    void OnWindowThread(const std::function<void()>& work);
    // The same without waiting: the engine goes on at once. An exception is raised again in the
    // next call that waits.
    void LaterOnWindowThread(const std::function<void()>& work);
    // Hands work over; the number to wait for.
    uint64_t HandOver(const std::function<void()>& work);
    template <typename Result>
    Result AskOnWindowThread(const std::function<Result()>& question);
    // The window's thread during a run: does the work the engine hands over and shows a frame
    // each frame's time while the progress window shows, until the engine has returned.
    void ServeRun();
    // One frame: the gathered lines (with withLog) and counts into the controls, then the
    // window's events, painting among them.
    void Frame(bool withLog = true);
    // Puts the lines (with withLog) and counts gathered since the last frame into the window's
    // controls.
    void ShowPending(bool withLog = true);
    // The pause at the end of a run that keeps the last log line readable: one second, or a
    // short moment when PARTIVO_TEST_FAST_END is set for the window tests.
    static int EndPauseMilliseconds();
    // The window that owns a question: the progress window while it shows, else the owner's.
    QWidget* QuestionOwner() const;

    // The notice at the end of the run: what ended, on what, and how.
    void NoticeEnd(bool failed, const std::string& message);

    RunOwner& owner_;
    RunNotices notices_;
    // The overwrite question's answer given for the rest of the run (its check box), on the
    // engine's thread.
    std::optional<Answer> overwriteForAll_;
    QString runName_;
    QString runSubject_;
    std::unique_ptr<TfrmDlgCut> ownProgress_;
    std::unique_ptr<TfrmDiskSet> ownDiskChange_;
    TfrmDlgCut* progress_;
    TfrmDiskSet* diskChange_;
    const std::thread::id windowThread_;

    // Between the engine's thread and the window's, under mutex_: the work handed over and not
    // yet done, how many were handed over and done, the first exception not yet raised again,
    // the engine's end, and the log lines not yet shown.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> work_;
    uint64_t workHandedOver_ = 0;
    uint64_t workDone_ = 0;
    std::exception_ptr workError_;
    bool engineDone_ = false;
    std::string pendingLog_;  // lines separated by line feeds
    bool logPending_ = false;
    std::string lastLogLine_;  // how the run ended, for the notice
    bool warned_ = false;      // a warning line in this run's log: the window stays at the end
    // The counts, stored by the engine after every chunk and read by a frame.
    std::atomic<int64_t> total_{0};
    std::atomic<int64_t> done_{0};
    std::atomic<bool> progressPending_{false};
    // Whether the engine runs on Run's thread (set before the thread starts, cleared after it
    // ended), and whether it waits for a frame after every chunk.
    bool engineThreadRuns_ = false;
    bool everyChunkAFrame_ = false;

    // The window's thread only: what the window shows, so that an unchanged count is not
    // formatted again, and when the next frame is due.
    int64_t shownTotal_ = -1;
    int64_t shownDone_ = -1;
    std::string decimalSeparator_;
    Clock::duration frameInterval_;
    Clock::time_point nextFrame_;
    // The log takes its new lines every other frame of a run: a line scrolls and lays out the
    // whole visible log, the costliest paint of a frame, while the counts are cheap.
    bool logFrame_ = true;
};

// The overwrite and resume questions' texts (CR LF line breaks).
QString OverwriteQuestion(const QString& path);
QString ResumeQuestion();
// The question of a join whose recovery data found pieces lost or damaged.
QString RepairQuestion(const QString& setPath, const QString& damage);

}  // namespace partivo::gui
