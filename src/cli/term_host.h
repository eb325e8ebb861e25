// The engines' host on a terminal: log lines on stdout, a progress bar on stderr when it is a
// terminal, questions asked on the controlling terminal (/dev/tty) or answered from flags, and
// Ctrl+C as the stop button.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/io/mounts.h"
#include "core/run/host.h"
#include "core/text/translate.h"

namespace partivo {

// How a question is answered: asked on the terminal, or always Yes, or always No.
enum class AnswerPolicy { Ask, Yes, No };

// "ask", "yes" or "no"; false for anything else.
bool ParseAnswerPolicy(const std::string& text, AnswerPolicy& policy);

// Ends a run from inside a question: no terminal could ask it (the message names the flag that
// answers it), or the user left the question with Ctrl+C or end of input.
class TermStop : public std::runtime_error {
  public:
    TermStop(const std::string& message, int exitCode)
        : std::runtime_error(message), exitCode_(exitCode) {}
    int ExitCode() const { return exitCode_; }

  private:
    int exitCode_;
};

// Exit codes of partivo-cli.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // an error, a refused input, a run stopped at a question
constexpr int kExitUsage = 2;   // bad flags, or a question that needs a flag without a terminal
constexpr int kExitNoCombineData = 3;  // a join done, but its combine-data file not written
constexpr int kExitInterrupted = 130;  // Ctrl+C

class TermHost : public Host {
  public:
    // Installs the Ctrl+C handler for the life of the host. A second Ctrl+C ends the program at
    // once.
    TermHost();
    ~TermHost() override;
    TermHost(const TermHost&) = delete;
    TermHost& operator=(const TermHost&) = delete;

    void SetOverwritePolicy(AnswerPolicy policy) { overwrite_ = policy; }
    void SetResumePolicy(AnswerPolicy policy) { resume_ = policy; }
    void SetRepairPolicy(AnswerPolicy policy) { repair_ = policy; }
    // The answer of the save dialog, when a flag gave it; otherwise the terminal is asked.
    void SetSaveFileAnswer(std::optional<std::string> answer) { saveAnswer_ = std::move(answer); }
    // The flag named when a save-dialog question has no terminal ("--to FILE").
    void SetSaveFileFlag(std::string flag) { saveFlag_ = std::move(flag); }
    // How a full destination without a terminal tells the user to choose another one: the
    // command's own way of naming its destination ("空きのある保存先を --to で指定してください。").
    void SetFullDestinationAdvice(std::string advice) { fullAdvice_ = std::move(advice); }
    // The progress bar, on by default when stderr is a terminal.
    void SetProgressBar(bool on) { bar_ = on; }

    // Ctrl+C came during the run.
    bool Interrupted() const;

    void BeginProgress() override;
    void EndProgress() override;
    void AddLog(const std::string& line) override;
    void UpdateProgress(int64_t total, int64_t done) override;
    void Pump() override {}
    bool AbortRequested() override { return Interrupted(); }

    void ShowInputError(InputError kind, const std::string& message) override;
    Answer AskOverwrite(const std::string& path) override;
    bool AskResume(const std::string& path) override;
    DiskChangeResult ShowDiskChange(const DiskChangeRequest& request) override;
    std::optional<std::string> AskSaveFile(const std::string& initialName) override;
    std::optional<std::string> BrowseForFolder() override;
    bool AskRepair(const std::string& setPath, const std::string& damage) override;
    // The mount list's answer: 4 GiB less one byte on FAT.
    int64_t LargestFileSize(const std::string& path) override;
    void SetSaveTarget(const std::string&) override {}

    // Prints an error message on stderr (CR LF shown as line breaks).
    void PrintError(const std::string& message);

  protected:
    // A controlling terminal (/dev/tty) that questions can be asked on.
    bool HasTerminal() const;

  private:
    // A line typed on the terminal; nothing at end of input or Ctrl+C.
    std::optional<std::string> Prompt(const std::string& question);
    void ClearBar();

    AnswerPolicy overwrite_ = AnswerPolicy::Ask;
    AnswerPolicy resume_ = AnswerPolicy::Ask;
    AnswerPolicy repair_ = AnswerPolicy::Ask;
    LargestFileSizes largestFiles_;
    std::optional<std::string> saveAnswer_;
    std::string saveFlag_ = "--to FILE";
    std::string fullAdvice_ = Tr("空きのある保存先を指定してください。");
    bool bar_ = false;
    bool barShown_ = false;
    bool sameDiskSize_ = false;  // the disk-change size option keeps its state between showings
    int lastPercent_ = -1;
    std::chrono::steady_clock::time_point lastDraw_;
};

// Runs one engine call: its ending becomes the exit code (0 finished, 3 a join finished without
// its combine-data file, 1 refused or stopped at a question, 130 stopped by Ctrl+C); RunError and
// TermStop are printed on stderr with their codes (1, or the TermStop's own). A RunError after
// Ctrl+C (an open that the signal broke off) is the stop it was.
int RunOnTerminal(TermHost& host, const std::function<RunEnding()>& run);

}  // namespace partivo
