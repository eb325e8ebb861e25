// The user's command after each finished piece (to send it somewhere, for example): run through
// /bin/sh -c with the piece's path in the environment, never in the command's text, so that no
// file name can change what the command does. A command runs while the next piece is written;
// its output goes to the run's log line by line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/run/host.h"
#include "core/text/translate.h"

namespace partivo {

// What a split is asked to do after each piece.
struct PieceCommandSettings {
    std::string command;  // empty: no command
    int jobs = 1;         // the most commands that run at a time
    // A piece is deleted once its command exited 0 (its bytes are then elsewhere).
    bool deleteAfter = false;

    bool Enabled() const { return !command.empty(); }
};

// One file handed to the command: PARTIVO_PIECE, PARTIVO_INDEX (1-based; 0 for the set's own
// files, the batch, the script and the checksum file, passed after the last piece),
// PARTIVO_COUNT (the number of pieces), PARTIVO_SOURCE.
struct PieceCommandJob {
    std::string path;
    int64_t index = 0;
    int64_t count = 0;
    std::string source;
    bool deleteAfter = false;
    // Called just before the file is deleted, to let go of what the run holds open on it (the
    // set's lock): an open file keeps its room on the disk after its name is gone.
    std::function<void()> releaseBeforeDelete;
};

// The commands of one run. The host is the run's own (its log, its pump, its stop button).
// A command that exits non-zero or is killed raises RunError naming the file, the exit status
// and the last lines it wrote to stderr; its file stays. Destroying the object ends every
// command that still runs (its whole process group) and waits for it.
class PieceCommands {
  public:
    PieceCommands(Host& host, const PieceCommandSettings& settings);
    ~PieceCommands();
    PieceCommands(const PieceCommands&) = delete;
    PieceCommands& operator=(const PieceCommands&) = delete;

    // Waits, with the host pumped, until fewer than jobs commands run, then starts the command
    // for job. False when the user stopped meanwhile; StopAll then ends the running commands.
    bool Start(const PieceCommandJob& job);
    // Takes in what the commands printed and reaps those that ended, without waiting.
    void Poll();
    // Waits for every command; false after a stop, as Start.
    bool WaitAll();
    // Ends every running command (SIGTERM to its process group, SIGKILL after a grace time) and
    // logs which one was stopped.
    void StopAll();
    int Running() const { return static_cast<int>(running_.size()); }

  private:
    struct Child;
    bool WaitForFewerThan(int count);
    void Finished(Child& child, int status);
    void EndChild(Child& child);

    Host& host_;
    PieceCommandSettings settings_;
    std::vector<std::unique_ptr<Child>> running_;
};

// The run's host, forwarded, with the commands followed after every chunk: their output reaches
// the log while the next piece is written, and a failed command ends the run there.
class CommandPollingHost : public Host {
  public:
    CommandPollingHost(Host& inner, PieceCommands& commands) : inner_(inner), commands_(commands) {}

    void BeginProgress() override { inner_.BeginProgress(); }
    void EndProgress() override { inner_.EndProgress(); }
    void AddLog(const std::string& line) override { inner_.AddLog(line); }
    void AddWarning(const std::string& line) override { inner_.AddWarning(line); }
    void UpdateProgress(int64_t total, int64_t done) override {
        inner_.UpdateProgress(total, done);
    }
    void Pump() override {
        inner_.Pump();
        commands_.Poll();
    }
    bool AbortRequested() override { return inner_.AbortRequested(); }
    void ShowInputError(InputError kind, const std::string& message) override {
        inner_.ShowInputError(kind, message);
    }
    Answer AskOverwrite(const std::string& path) override { return inner_.AskOverwrite(path); }
    bool AskResume(const std::string& path) override { return inner_.AskResume(path); }
    DiskChangeResult ShowDiskChange(const DiskChangeRequest& request) override {
        return inner_.ShowDiskChange(request);
    }
    std::optional<std::string> AskSaveFile(const std::string& initialName) override {
        return inner_.AskSaveFile(initialName);
    }
    std::optional<std::string> BrowseForFolder() override { return inner_.BrowseForFolder(); }
    bool AskRepair(const std::string& setPath, const std::string& damage) override {
        return inner_.AskRepair(setPath, damage);
    }
    void SetSaveTarget(const std::string& text) override { inner_.SetSaveTarget(text); }
    int64_t DriveFreeSpace(const std::string& path) override { return inner_.DriveFreeSpace(path); }
    int64_t LargestFileSize(const std::string& path) override {
        return inner_.LargestFileSize(path);
    }

  private:
    Host& inner_;
    PieceCommands& commands_;
};

namespace text {
std::string PieceCommandRunning(const std::string& name, int64_t index, int64_t count);
std::string PieceCommandStopped(const std::string& name);
std::string PieceDeletedAfterCommand(const std::string& name);
std::string PieceNotDeleted(const std::string& path, int error);
// exitCode when it exited, signal when one ended it; errorLines: its last stderr lines.
std::string PieceCommandFailed(const std::string& path, int exitCode, int signal,
                               const std::deque<std::string>& errorLines);
std::string PieceCommandNotStarted(const std::string& path, int error);
// Recovery data is made from every piece at the end: pieces deleted on the way cannot be in it.
inline const char* const kDeleteAfterCommandWithRecovery = TrNoop(
    "分割ファイルをコマンドの後に削除すると、リカバリデータは作成できません。\r\n"
    "何も書き込まずに中止しました。");
}  // namespace text

}  // namespace partivo
