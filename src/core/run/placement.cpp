#include "core/run/placement.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/io/file_lock.h"
#include "core/io/run_error.h"
#include "core/run/transfer_loop.h"
#include "core/text/byte_sizes.h"
#include "core/text/messages.h"
#include "core/text/paths.h"

namespace partivo {

namespace {

// What is at a target path: the entry itself, not what a symbolic link there points to. A link
// (even a dangling one) is something that exists at the target and that writing the target
// replaces; only a regular file's bytes can be continued or given back. One lstat answers every
// question the placement step asks about the path.
struct TargetEntry {
    bool exists = false;
    int64_t ownBytes = 0;  // the size of a regular file there; 0 for anything else
};

TargetEntry LookUp(const std::string& path) {
    TargetEntry entry;
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return entry;
    entry.exists = true;
    if (S_ISREG(st.st_mode)) entry.ownBytes = static_cast<int64_t>(st.st_size);
    return entry;
}

Answer ConfirmOverwrite(Host& host, const std::string& path, const TargetEntry& entry) {
    return entry.exists ? host.AskOverwrite(path) : Answer::Yes;
}

// Existing := the size of the regular file at path. A file of 0 bytes, or one at least as large
// as planned, is written anew without a question; a shorter one is continued when the user says
// Yes to "ファイルサイズが小さいので" ...
OpenMode AskResume(Host& host, const std::string& path, const TargetEntry& entry, int64_t& Existing,
                   int64_t planned) {
    Existing = entry.ownBytes;
    if (Existing == 0 || Existing >= planned) return OpenMode::Create;
    return host.AskResume(path) ? OpenMode::Continue : OpenMode::Create;
}

// Nothing at the path: no question was asked, and the lookup still holds. Something there: a
// question may have waited on the user meanwhile, so the path is looked at again.
TargetEntry Recheck(const TargetEntry& entry, const std::string& path) {
    return entry.exists ? LookUp(path) : entry;
}

// Room for a file of size bytes at path: the volume's free bytes, plus the bytes of a file
// already at path (it is emptied or continued), reach size.
bool HasRoom(Host& host, const std::string& path, const TargetEntry& entry, int64_t size) {
    const int64_t free = host.DriveFreeSpace(path);
    if (free >= size) return true;
    return entry.ownBytes > 0 && free + entry.ownBytes >= size;
}

}  // namespace

Answer ConfirmOverwrite(Host& host, const std::string& path) {
    return ConfirmOverwrite(host, path, LookUp(path));
}

bool SeekForResume(Host& host, OpenMode mode, int64_t& PieceDone, int64_t Existing, Stream& target,
                   Stream& source, int64_t& Done, int64_t total, TransferBuffer& buffer) {
    if (mode != OpenMode::Continue) return true;
    if (!CompareLoop(host, Done, PieceDone, Existing, total, source, Done, target, 0, buffer))
        return false;
    if (PieceDone < Existing)
        host.AddWarning(text::ResumeDiffers(target.Path(), PieceDone));
    else
        host.AddLog(text::ResumeMatches(target.Path(), Existing));
    return true;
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
    if (!result.ok) return std::nullopt;
    if (sameDiskSize != nullptr) *sameDiskSize = result.sameDiskSize;
    const std::string chosen = WithTrailingSlash(result.folder);
    if (chosen.empty()) return folder;
    if (chosen != folder) host.AddLog(Tr(text::kSaveTo) + chosen);
    return chosen;
}

namespace {

Answer ConfirmTarget(Host& host, const TargetPlan& plan, const TargetEntry& entry) {
    const std::string path = plan.Path();
    if (plan.checkTarget) plan.checkTarget(path);
    // A file that another run reads or writes is never asked about: this run stops here, before
    // it writes anything there.
    if (entry.exists && LockedByAnother(path)) throw RunError(text::FileInUse(path));
    return ConfirmOverwrite(host, path, entry);
}

}  // namespace

std::optional<TargetPlan> ChooseTarget(Host& host, const std::string& initialName) {
    const std::optional<std::string> chosen = host.AskSaveFile(initialName);
    if (!chosen) return std::nullopt;
    if (chosen->empty()) {
        ShowInputError(host, InputError::NoSaveTarget);
        return std::nullopt;
    }
    TargetPlan plan;
    plan.folder = DirectoryPart(*chosen);
    plan.fileName = FileNamePart(*chosen);
    return plan;
}

Answer ConfirmTarget(Host& host, const TargetPlan& plan) {
    return ConfirmTarget(host, plan, LookUp(plan.Path()));
}

Placement PlaceTarget(Host& host, TargetPlan& plan) {
    Placement placement;
    bool asked = plan.overwriteAsked;
    for (;;) {
        const std::string path = plan.Path();
        const TargetEntry entry = LookUp(path);
        placement.mode = OpenMode::Create;
        placement.existing = 0;
        if (!asked) {
            const Answer answer = ConfirmTarget(host, plan, entry);
            if (answer == Answer::Cancel) {
                placement.decision = PlacementDecision::Stop;
                return placement;
            }
            if (answer == Answer::No) {
                placement.decision = PlacementDecision::Skip;
                return placement;
            }
        }
        asked = false;
        if (plan.offerResume)
            placement.mode =
                AskResume(host, path, Recheck(entry, path), placement.existing, plan.size);
        // A file the file system cannot hold would fail at its limit, after all the bytes before.
        const int64_t largest = host.LargestFileSize(path);
        if (plan.size > largest) throw RunError(text::TooLargeForFileSystem(path, largest));
        if (!plan.testRoom || HasRoom(host, path, Recheck(entry, path), plan.size)) {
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
            // the next pieces) or larger, up to the bytes left and the largest file of the
            // medium's file system (a FAT stick holds more than one file can).
            const int64_t free = host.DriveFreeSpace(plan.Path());
            if (free > 0)
                plan.size =
                    std::min({free, plan.fitToFreeSpaceUpTo, host.LargestFileSize(plan.Path())});
        }
    }
}

FileSnapshot TakeSnapshot(const std::string& path) {
    FileSnapshot snapshot;
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return snapshot;
    snapshot.taken = true;
    snapshot.device = static_cast<uint64_t>(st.st_dev);
    snapshot.inode = static_cast<uint64_t>(st.st_ino);
    snapshot.size = static_cast<int64_t>(st.st_size);
    snapshot.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    snapshot.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    snapshot.changedSeconds = static_cast<int64_t>(st.st_ctim.tv_sec);
    snapshot.changedNanoseconds = static_cast<int64_t>(st.st_ctim.tv_nsec);
    return snapshot;
}

bool Unchanged(const FileSnapshot& before, const std::string& path) {
    const FileSnapshot now = TakeSnapshot(path);
    return before.taken && now.taken && now.device == before.device && now.inode == before.inode &&
           now.size == before.size && now.modifiedSeconds == before.modifiedSeconds &&
           now.modifiedNanoseconds == before.modifiedNanoseconds &&
           now.changedSeconds == before.changedSeconds &&
           now.changedNanoseconds == before.changedNanoseconds;
}

}  // namespace partivo
