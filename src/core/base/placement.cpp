/*
 * Settles whether, where and in which mode a target file is written, before it is opened.
 * PlaceTarget runs the steps for one target: overwrite question, resume question, room test and,
 * after a failed test, a new folder and another round. It changes the plan's folder and size as it
 * goes, so a caller takes those from the plan and the mode from the returned Placement.
 * SeekForResume belongs after the streams are open. TakeSnapshot and Unchanged stand apart: they
 * compare a file's identity, size and time between two moments.
 */
#include "core/base/placement.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/base/paths.h"
#include "core/base/sizes.h"

namespace partivo {

namespace {

// The entry at path itself, not what a symbolic link there points to: a link (even a dangling
// one) is something that exists at the target and that writing the target replaces.
bool EntryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

// The bytes of the regular file at path that writing the target would continue or give back;
// 0 for a link, which is replaced, never written through.
int64_t OwnBytes(const std::string& path) {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace

Answer ConfirmOverwrite(Host& host, const std::string& path) {
    if (!EntryExists(path)) return Answer::Yes;
    return host.AskOverwrite(path);
}

OpenMode AskResume(Host& host, const std::string& path, int64_t& Existing, int64_t planned) {
    Existing = OwnBytes(path);
    // Existing keeps the size found even when the result is Create, so it is a resume position
    // only together with Continue.
    if (Existing == 0 || Existing >= planned) return OpenMode::Create;
    return host.AskResume(path) ? OpenMode::Continue : OpenMode::Create;
}

void SeekForResume(OpenMode mode, int64_t& PieceDone, int64_t Existing, Stream& target,
                   Stream& source, int64_t& Done) {
    if (mode != OpenMode::Continue) return;
    PieceDone = Existing;
    target.Seek(Existing);
    // Done has to grow before the source is positioned by it: with Done at 1000 and 300 bytes
    // existing, the target goes to 300 and the source to 1300.
    Done += Existing;
    source.Seek(Done);
}

bool HasRoom(Host& host, const std::string& path, int64_t size) {
    const int64_t free = host.DriveFreeSpace(path);
    if (free >= size) return true;
    // With 200 bytes free and 300 in the old file, a size of 450 fits. The file is looked up only
    // when free space alone falls short.
    const int64_t own = OwnBytes(path);
    return own > 0 && free + own >= size;
}

std::string DiskSizeText(int64_t size) {
    return FormatByteSizeJoined(size, SizePattern::UpToTwoDecimals, " ");
}

std::optional<std::string> AskForAnotherFolder(Host& host, const std::string& folder,
                                               const std::string& fileName, int64_t size,
                                               bool sizeOptionEnabled, bool* sameDiskSize) {
    DiskChangeRequest request;
    request.folder = folder;
    request.fileName = fileName;
    request.sizeText = DiskSizeText(size);
    request.sizeOptionEnabled = sizeOptionEnabled;
    const DiskChangeResult result = host.ShowDiskChange(request);
    // Stopping leaves *sameDiskSize as the caller set it.
    if (!result.ok) return std::nullopt;
    if (sameDiskSize != nullptr) *sameDiskSize = result.sameDiskSize;
    const std::string chosen = IncludeTrailingSeparator(result.folder);
    if (chosen.empty()) return folder;
    if (chosen != folder) host.AddLog(text::kSaveTo + chosen);
    return chosen;
}

Answer ConfirmTarget(Host& host, const TargetPlan& plan) {
    const std::string path = plan.Path();
    // Runs ahead of the question, so an exception thrown here ends the placement before the user
    // is asked.
    if (plan.checkTarget) plan.checkTarget(path);
    return ConfirmOverwrite(host, path);
}

Placement PlaceTarget(Host& host, TargetPlan& plan) {
    Placement placement;
    bool asked = plan.overwriteAsked;
    for (;;) {
        const std::string path = plan.Path();
        // A former round may have set these for a file in the folder just left.
        placement.mode = OpenMode::Create;
        placement.existing = 0;
        if (!asked) {
            const Answer answer = ConfirmTarget(host, plan);
            if (answer == Answer::Cancel) {
                placement.decision = PlacementDecision::Stop;
                return placement;
            }
            if (answer == Answer::No) {
                placement.decision = PlacementDecision::Skip;
                return placement;
            }
        }
        // An answer given beforehand covers the first path only; a path in a new folder is asked
        // about again.
        asked = false;
        if (plan.offerResume) placement.mode = AskResume(host, path, placement.existing, plan.size);
        if (!plan.testRoom || HasRoom(host, path, plan.size)) {
            placement.decision = PlacementDecision::Write;
            return placement;
        }

        bool sameDiskSize = false;
        const auto folder = AskForAnotherFolder(host, plan.folder, plan.fileName, plan.size,
                                                plan.fitToFreeSpaceUpTo > 0, &sameDiskSize);
        if (!folder) {
            placement.decision = PlacementDecision::Stop;
            return placement;
        }
        plan.folder = *folder;
        if (plan.folderChanged) plan.folderChanged(plan);
        if (plan.fitToFreeSpaceUpTo > 0 && sameDiskSize) {
            // The file takes what the new medium holds: smaller than planned (the rest moves on to
            // the next pieces) or larger, up to the bytes left.
            const int64_t free = host.DriveFreeSpace(plan.Path());
            // With a limit of 2000, 500 free gives 500 and 5000 free gives 2000. With nothing free
            // the next round keeps the old size.
            if (free > 0) plan.size = std::min(free, plan.fitToFreeSpaceUpTo);
        }
    }
}

FileSnapshot TakeSnapshot(const std::string& path) {
    FileSnapshot snapshot;
    struct stat st;
    // stat follows links, so the snapshot describes the file a link leads to.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return snapshot;
    snapshot.taken = true;
    snapshot.device = static_cast<uint64_t>(st.st_dev);
    snapshot.inode = static_cast<uint64_t>(st.st_ino);
    snapshot.size = static_cast<int64_t>(st.st_size);
    snapshot.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    snapshot.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return snapshot;
}

bool Unchanged(const FileSnapshot& before, const std::string& path) {
    const FileSnapshot now = TakeSnapshot(path);
    // A file that could not be examined at either moment counts as changed.
    return before.taken && now.taken && now.device == before.device && now.inode == before.inode &&
           now.size == before.size && now.modifiedSeconds == before.modifiedSeconds &&
           now.modifiedNanoseconds == before.modifiedNanoseconds;
}

}  // namespace partivo
