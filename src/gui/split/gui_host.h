// The engines' host made of the program's windows: the progress window shows the run, the
// message boxes and the disk-change window ask the questions, and the owner's window (the main
// window) steps aside while a run is on. Engines run on the user-interface thread; Pump lets the
// window's events through once per chunk, which is how the stop button reaches the engine.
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

  private:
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
};

// The overwrite and resume questions' texts (CR LF line breaks).
QString OverwriteQuestion(const QString& path);
QString ResumeQuestion();

}  // namespace partivo::gui
