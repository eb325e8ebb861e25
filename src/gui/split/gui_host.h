// The engines' host made of the program's windows: the progress window shows the run, the
// message boxes and the disk-change window ask the questions, and the owner's window (the main
// window) steps aside while a run is on. Engines run on the user-interface thread. The window
// keeps the engine's pace: lines and counts are gathered as they come and painted at most once a
// screen frame, and Pump lets the window's events through once a frame (which is how the stop
// button reaches the engine), so a chunk costs the host no more than a look at a clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QString>

#include "core/base/host.h"
#include "gui/split/run_owner.h"

class QWidget;
class TfrmDlgCut;
class TfrmDiskSet;

namespace partivo::gui {

class GuiHost : public partivo::Host {
  public:
    // The windows of the running program (frmDlgCut, frmDiskSet); where none were created, as
    // for a main window made on its own, the host makes its own for the run.
    explicit GuiHost(RunOwner& owner);
    ~GuiHost() override;
    GuiHost(const GuiHost&) = delete;
    GuiHost& operator=(const GuiHost&) = delete;

    void BeginProgress() override;
    void EndProgress() override;
    void AddLog(const std::string& line) override;
    void UpdateProgress(int64_t total, int64_t done) override;
    void Pump() override;
    bool AbortRequested() override;

    void ShowInputError(InputError kind, const std::string& message) override;
    Answer AskOverwrite(const std::string& path) override;
    bool AskResume(const std::string& path) override;
    DiskChangeResult ShowDiskChange(const DiskChangeRequest& request) override;
    std::optional<std::string> AskSaveFile(const std::string& initialName) override;
    std::optional<std::string> BrowseForFolder() override;
    void SetSaveTarget(const std::string& text) override;
    int64_t DriveFreeSpace(const std::string& path) override;

    // The application's error box for a platform error that ended a run.
    void ShowError(const std::string& message);

    // Runs one engine with this host. A platform error (RunError, memory exhausted) is shown in
    // the application's error box once the engine has closed its files and the progress window
    // has gone; true when the engine returned without one.
    bool Run(const std::function<void(GuiHost&)>& engine);

    // Tests only: where DriveFreeSpace looks instead of the volume (nullptr: the volume again).
    // Both the engine's free-space test and the disk-change window's label read it.
    static void OverrideDriveFreeSpace(std::function<int64_t(const std::string& path)> freeSpace);

    // Tests only: the time between two frames (0: every chunk is a frame, as in a run whose
    // chunks each take longer than a frame; nothing: a screen frame again).
    static void OverrideFrameInterval(std::optional<int64_t> nanoseconds);

  private:
    // A screen frame at 60 frames a second.
    static constexpr int64_t kFrameNanoseconds = 1000000000 / 60;
    static int64_t FrameInterval();
    // The time for pacing: the coarse monotonic clock, read in a few nanoseconds without a
    // system call (the precise one costs 45 ns here, which 1 KB chunks would feel); its steps of
    // a few milliseconds are well below a frame.
    static int64_t Now();
    // Puts the gathered lines and counts into the window's controls; they paint with the next
    // pass of the event loop (a question's, the end pause's) unless Paint follows.
    void ShowPending();
    // ShowPending and paint what changed now, without handling input; the next paint is then a
    // frame away.
    void Paint(int64_t now);
    // The pause at the end of a run that keeps the last log line readable: one second, or a
    // short moment when PARTIVO_TEST_FAST_END is set for the window tests.
    static int EndPauseMilliseconds();
    // The window that owns a question: the progress window while it shows, else the owner's.
    QWidget* QuestionOwner() const;

    RunOwner& owner_;
    std::unique_ptr<TfrmDlgCut> ownProgress_;
    std::unique_ptr<TfrmDiskSet> ownDiskChange_;
    TfrmDlgCut* progress_;
    TfrmDiskSet* diskChange_;

    // What the engine reported since the last frame.
    std::string pendingLog_;  // lines separated by line feeds
    bool logPending_ = false;
    int64_t total_ = 0;
    int64_t done_ = 0;
    bool progressPending_ = false;
    // What the window shows, so that an unchanged count is not formatted again.
    int64_t shownTotal_ = -1;
    int64_t shownDone_ = -1;
    std::string decimalSeparator_;
    // The pace: the time between frames, when events are let through and the window painted
    // next, and the time the last Pump or AddLog saw (the counts that follow a Pump are painted
    // by its time, without another look at the clock).
    int64_t frameInterval_;
    int64_t nextEvents_ = 0;
    int64_t nextPaint_ = 0;
    int64_t lastNow_ = 0;
};

// The overwrite and resume questions' texts (CR LF line breaks).
QString OverwriteQuestion(const QString& path);
QString ResumeQuestion();

}  // namespace partivo::gui
