// Before a target file is written: the placement step that every engine runs for each file it
// makes. One order for all of them: the engine's own checks of the path (a target that is a file
// the run reads is refused), the overwrite question, the resume question, the free-space test,
// and, when the test fails, the disk-change window, after which the same steps run again for the
// path in the new folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/io/chunk_copy.h"
#include "core/io/file_stream.h"
#include "core/io/stream_factory.h"
#include "core/run/host.h"

namespace partivo {

// Yes without asking when nothing exists at path; otherwise the user's answer.
Answer ConfirmOverwrite(Host& host, const std::string& path);

// In continue mode: compares the Existing bytes of target (opened at its start) with the source
// from Done on (CompareLoop), so that PieceDone and Done advance over the bytes that are equal and
// both streams stand where the copy goes on. The outcome is logged: continued after the equal
// bytes, or written again from the first byte that differs. Nothing in create mode. False after a
// stop (logged).
bool SeekForResume(Host& host, OpenMode mode, int64_t& PieceDone, int64_t Existing, Stream& target,
                   Stream& source, int64_t& Done, int64_t total, TransferBuffer& buffer);

// The disk-change window's size label: "1.39 MB".
std::string DiskSizeText(int64_t size);

// After a failed free-space test: the disk-change window for fileName, planned at size bytes in
// folder. Nothing when the user stops. After OK, the folder to use from now on, ending in "/",
// with "保存先:" logged when it differs from folder; an empty answer keeps folder.
// sameDiskSize receives the window's size option.
std::optional<std::string> AskForAnotherFolder(Host& host, const std::string& folder,
                                               const std::string& fileName, int64_t size,
                                               bool sizeOptionEnabled,
                                               bool* sameDiskSize = nullptr);

// One target file to place.
struct TargetPlan {
    std::string folder;    // ending in "/"; a disk change replaces it
    std::string fileName;  // kept through disk changes
    int64_t size = 0;      // planned bytes; the size option of the disk-change window may change it
    // The resume question and the free-space test; joining the pieces of a piece list file
    // makes neither.
    bool offerResume = true;
    bool testRoom = true;
    // Above 0: the disk-change window offers its size option, and when it is ticked the file
    // takes what the new medium holds, at most this many bytes and at most the largest file of
    // the medium's file system.
    int64_t fitToFreeSpaceUpTo = 0;
    // The engine's checks of a path before anything is asked about it: raises RunError for a path
    // that must not be written (a file the run reads). Runs for every path, also after a disk
    // change.
    std::function<void(const std::string& path)> checkTarget;
    // Runs after the disk-change window moved the folder (plan.folder already holds the new one).
    std::function<void(const TargetPlan& plan)> folderChanged;
    // The checks and the overwrite question were already made for the current path (an engine
    // that asks before its progress display opens); they run again after a disk change.
    bool overwriteAsked = false;

    std::string Path() const { return folder + fileName; }
};

enum class PlacementDecision {
    Write,  // open plan.Path() in mode
    Skip,   // the user answered No: the file there stays as it is
    Stop    // Cancel at the overwrite question or Stop in the disk-change window
};

struct Placement {
    PlacementDecision decision = PlacementDecision::Stop;
    OpenMode mode = OpenMode::Create;
    int64_t existing = 0;  // the resume point when mode is Continue
};

// The placement step. plan.folder and plan.size tell where and how large the file is to be
// written when the decision is Write. A size above the largest file of the folder's file system
// raises RunError (text::TooLargeForFileSystem) before the free-space test. Nothing is logged about
// a stop; the engine does that.
Placement PlaceTarget(Host& host, TargetPlan& plan);

// The target that the join and the restore ask for through the save dialog (initialName is the
// dialog's starting name): a plan with the folder and file name of the answer. Nothing when the
// dialog was cancelled, or when the answer names no file, which is shown as NoSaveTarget.
std::optional<TargetPlan> ChooseTarget(Host& host, const std::string& initialName);

// The checks of plan.checkTarget for plan.Path(), then the overwrite question: the first half of
// the placement step, for an engine that asks it before its progress display opens.
Answer ConfirmTarget(Host& host, const TargetPlan& plan);

// What a file the run reads looked like when it was opened. A file is deleted after a run only
// while it is still that file: another program that appended to it or replaced it during the run
// made bytes that are in no output.
struct FileSnapshot {
    bool taken = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    // A rewrite that puts the modification time back still moves the change time.
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;
};

// The file at path now; taken is false when nothing can be seen there.
FileSnapshot TakeSnapshot(const std::string& path);
// path still names the file of before: same device, inode, size, modification and change time.
bool Unchanged(const FileSnapshot& before, const std::string& path);

}  // namespace partivo
