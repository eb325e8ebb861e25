// What an engine needs from a user interface. The window program, the terminal program and the
// tests each implement it; engines run on the calling thread and talk to nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace partivo {

enum class Answer { Yes, No, Cancel };

// How a run ended when it did not raise RunError: every piece or file done, stopped by the user
// (stop button, Cancel at a question, Stop in the disk-change window), or refused by an input
// check before anything was written.
enum class RunEnding { Finished, Stopped, Refused };

// The input problems reported before a run touches any file; their texts are written once, in
// InputErrorMessage.
enum class InputError {
    NoSourceFile = 1,
    NoBatchTarget = 2,
    SourceNotValid = 3,
    SourceTooSmall = 4,  // fewer bytes than the equal split's piece count
    NoSaveTarget = 5,
    NothingToJoin = 6,
    UnsupportedFormat = 7,
    ZeroPieceSize = 8,     // a piece size of 0 bytes would never end
    OffsetOutOfRange = 9,  // a two-part offset beyond the end of the file, or past 64 bits
    // A piece larger than the destination's file system can hold (4 GiB less one byte on FAT).
    PieceTooLargeForFileSystem = 10,
};

// The message of an input problem. source is the file to split (kind 3), count the piece count
// of the equal split (kind 4) or the largest file of the file system (kind 10). Line breaks are
// CR LF.
std::string InputErrorMessage(InputError kind, const std::string& source = std::string(),
                              int64_t count = 0);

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

// A platform error that ends a run: a file that cannot be opened, created, read or written.
// The message is the user-facing text.
class RunError : public std::runtime_error {
  public:
    explicit RunError(const std::string& message) : std::runtime_error(message) {}
};

// The program's texts that several engines share.
namespace text {
inline const char* const kStopped = "ユーザーによって中断されました。";
inline const char* const kFinished = "処理が終了しました。";
inline const char* const kSaveTo = "保存先:";
inline const char* const kReadFrom = "読み取り元:";
// A file name that a batch line cannot hold safely: no batch file is written, the split stands.
inline const char* const kBatchNameUnsafe =
    "ファイル名に「\"」や改行などバッチファイルで使えない文字があるので、バッチファイルは作成しませ"
    "ん。";
// A file name that is no UTF-8 text (Linux allows any bytes) cannot be written faithfully in a
// batch or combine-data file: the file is not written, the run stands.
inline const char* const kBatchNameNotText =
    "ファイル名に文字として読めないバイト列があるので、バッチファイルは作成しません。";
inline const char* const kCombineDataNameNotText =
    "ファイル名に文字として読めないバイト列があるので、結合元データは作成しません。";
// With the system's error number (errno) the message gets a second line saying why.
std::string CannotOpen(const std::string& path, int error = 0);  // "ファイル %s は開けません"
std::string CannotCreate(const std::string& path, int error = 0);  // "ファイル %s を作成できません"
std::string CannotRead(const std::string& path, int error = 0);   // failed, or the file ended early
std::string CannotWrite(const std::string& path, int error = 0);  // failed or fell short
// Why a file operation failed, in one line: no such folder, no permission, a read-only file
// system, a full disk, a name too long, or the error number for anything else.
std::string ErrorReason(int error);
std::string TargetIsSource(const std::string& path);  // a target that is the file being split
// A file planned larger than the largest file its destination's file system holds.
std::string TooLargeForFileSystem(const std::string& path, int64_t largest);
// A batch file path that is also the path of one of the run's pieces.
std::string BatchIsPiece(const std::string& path);
// The source stays when a piece was skipped: the file left there need not hold its bytes.
inline const char* const kSourceKeptForSkippedPiece =
    "既存のファイルをそのまま残した分割ファイルがあるので、元ファイルは削除しません。";
// A combine-data file path that is the joined target or one of the listed files.
std::string CombineDataIsJoined(const std::string& path);
// A combine-data file of an earlier join of the same name, removed because the new one could not
// be written: it would describe another file.
std::string RemovedStaleCombineData(const std::string& path);
// A file that changed while the run read it (appended to, replaced) is not deleted.
std::string ChangedWhileRead(const std::string& path);
std::string NotRegularFile(const std::string& path);  // a FIFO, device or socket given to read
// A file to be continued whose bytes differ from what the run writes there after its first
// equal bytes: it is written again from there.
std::string ResumeDiffers(const std::string& path, int64_t equalBytes);
// A file to be continued whose bytes all equal what the run writes there.
std::string ResumeMatches(const std::string& path, int64_t bytes);
}  // namespace text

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

}  // namespace partivo

namespace partivo {
// Builds the message of kind and shows it through the host.
void ShowInputError(Host& host, InputError kind, const std::string& source = std::string(),
                    int64_t count = 0);
}  // namespace partivo
