// What an engine needs from a user interface. The window program, the terminal program and the
// tests each implement it; engines run on the calling thread and talk to nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/text/messages.h"

namespace partivo {

enum class Answer { Yes, No, Cancel };

// How a run ended when it did not raise RunError: every piece or file done, stopped by the user
// (stop button, Cancel at a question, Stop in the disk-change window), or refused by an input
// check before anything was written.
enum class RunEnding { Finished, Stopped, Refused };

// What the disk-change window is shown with.
struct DiskChangeRequest {
    std::string folder;              // the destination folder, ending in "/"
    std::string fileName;            // the file about to be written
    std::string sizeText;            // its planned size, "1.39 MB"
    bool sizeOptionEnabled = false;  // "分割サイズをディスクの空き容量に合わせる(&S)"
};

struct DiskChangeResult {
    bool ok = false;            // false: the user stopped the run
    std::string folder;         // the folder text after OK
    bool sameDiskSize = false;  // the size option after OK
};

class Host {
  public:
    virtual ~Host() = default;

    // Progress.
    virtual void BeginProgress() = 0;
    virtual void EndProgress() = 0;
    virtual void AddLog(const std::string& line) = 0;
    // A line the user should read before moving on: the run did something other than asked
    // (a piece or the source kept, a resume written again from a byte that differed, a file that
    // differs from its checksum, a repair). The window stays open on such a run's log.
    virtual void AddWarning(const std::string& line) { AddLog(line); }
    virtual void UpdateProgress(int64_t total, int64_t done) = 0;
    // Called after every chunk: the window lets pending events through here.
    virtual void Pump() = 0;
    virtual bool AbortRequested() = 0;

    // Questions.
    virtual void ShowInputError(InputError kind, const std::string& message) = 0;
    // Asked only when something exists at path.
    virtual Answer AskOverwrite(const std::string& path) = 0;
    // "ファイルサイズが小さいので" ... true for Yes.
    virtual bool AskResume(const std::string& path) = 0;
    virtual DiskChangeResult ShowDiskChange(const DiskChangeRequest& request) = 0;
    // The join and restore save dialog; nothing when cancelled.
    virtual std::optional<std::string> AskSaveFile(const std::string& initialName) = 0;
    // The folder picker; nothing when cancelled.
    virtual std::optional<std::string> BrowseForFolder() = 0;
    // A join's pieces have recovery data beside them (setPath) that found some of them lost or
    // damaged, as damage lists (a line each, CR LF between): true to repair them before the join.
    virtual bool AskRepair(const std::string& setPath, const std::string& damage) = 0;

    // The destination moved through the disk-change window.
    virtual void SetSaveTarget(const std::string& text) = 0;

    // Bytes free on the volume that holds path. Tests replace it.
    virtual int64_t DriveFreeSpace(const std::string& path);
    // The largest file the file system that holds path can take (LargestFileSize of the mount
    // list, which the window and terminal hosts ask); no limit here. Tests replace it.
    virtual int64_t LargestFileSize(const std::string& path);
};

// Calls EndProgress when the run leaves its scope, on every way out.
class ProgressScope {
  public:
    explicit ProgressScope(Host& host) : host_(host) { host_.BeginProgress(); }
    ~ProgressScope() { host_.EndProgress(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

  private:
    Host& host_;
};

// Builds the message of kind (InputErrorMessage) and shows it through the host.
void ShowInputError(Host& host, InputError kind, const std::string& source = std::string(),
                    int64_t count = 0);

}  // namespace partivo
