#include "core/join/join_engine.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/io/file_status.h"
#include "core/io/run_error.h"
#include "core/join/combine_data.h"
#include "core/join/join_repair.h"
#include "core/join/join_verify.h"
#include "core/run/placement.h"
#include "core/run/transfer_loop.h"
#include "core/text/messages.h"
#include "core/text/paths.h"

namespace partivo {

namespace text {
std::string TargetIsInput(const std::string& path) {
    return "ファイル " + path + " は読み込み元のファイルなので、保存先にできません。";
}
std::string InvalidSizeText(const std::string& sizeText) {
    return "'" + sizeText + "' は正しいファイルサイズではありません。";
}
std::string SameNameJoined(const std::string& name) {
    return "同じ名前のファイル " + name + " が複数あるので、この結合元データで特殊復元すると " +
           name + " のところで中止します。";
}
}  // namespace text

namespace {

void RefuseTargetThatIsListed(const std::vector<JoinRow>& rows, const std::string& target) {
    for (const JoinRow& row : rows) {
        if (SameFile(row.path, target)) throw RunError(text::TargetIsInput(target));
    }
}

// The combine-data file is written after the listed files may have been deleted: on the path of
// the target or of a listed file it would replace the joined bytes or the only copy of a file.
void RefuseCombineDataThatIsJoined(const std::vector<JoinRow>& rows, const std::string& target) {
    const std::string data = CombineDataPath(target);
    bool clash = data == target || SameFile(data, target);
    for (const JoinRow& row : rows) clash = clash || SameFile(data, row.path);
    if (clash) throw RunError(text::CombineDataIsJoined(data));
}

// Files of the same name in different folders are joined all the same; the combine-data file
// records names only, and a restore of it would have to write both to one path.
void LogSameNames(Host& host, const std::vector<JoinRow>& rows) {
    std::set<std::string> seen;
    std::set<std::string> told;
    for (const JoinRow& row : rows) {
        const std::string name = FileNamePart(row.path);
        if (!seen.insert(name).second && told.insert(name).second)
            host.AddLog(text::SameNameJoined(name));
    }
}

// After an input that differs from its checksum: what follows the last verified input goes, so
// that no later run takes those bytes as a start to continue. Nothing verified: the target goes.
// The mismatch is what the user must hear of, so a failure here is passed over.
void CutBackToVerified(Host& host, Stream& out, const std::string& target, int64_t verified) {
    try {
        if (verified > 0) {
            out.Truncate(verified);
            out.Close();
            host.AddLog("結合先 " + target + " を検証済みの " + std::to_string(verified) +
                        " バイトまでに切り詰めました。");
        } else {
            out.Close();
            if (::unlink(target.c_str()) == 0)
                host.AddLog("結合先 " + target + " を削除しました。");
        }
    } catch (const RunError&) {
    }
}

// The sum of the listed sizes. A text that is not a whole number of bytes cannot be planned for
// (free space, resume point, combine data), so it ends the run before the target is touched.
int64_t ListedTotal(const std::vector<JoinRow>& rows) {
    int64_t total = 0;
    for (const JoinRow& row : rows) {
        int64_t size = 0;
        if (!ParseSizeText(row.sizeText, size) || size > INT64_MAX - total) {
            throw RunError(text::InvalidSizeText(row.sizeText));
        }
        total += size;
    }
    return total;
}

// For each row: the same file (device and inode) comes again further down the list.
std::vector<bool> UsedLater(const std::vector<JoinRow>& rows) {
    std::vector<bool> later(rows.size(), false);
    std::set<std::pair<uint64_t, uint64_t>> seen;
    for (size_t i = rows.size(); i-- > 0;) {
        const FileSnapshot file = TakeSnapshot(rows[i].path);
        if (!file.taken) continue;
        later[i] = !seen.insert({file.device, file.inode}).second;
    }
    return later;
}

RunEnding JoinRun(const JoinInputs& inputs, Host& host, StreamFactory& streams,
                  JoinOutcome& outcome) {
    // A repair before the join may bring back pieces that the list lacked.
    std::vector<JoinRow> rows = inputs.rows;
    if (rows.empty()) {
        ShowInputError(host, InputError::NothingToJoin);
        return RunEnding::Refused;
    }
    for (const JoinRow& row : rows) {
        if (row.path.empty()) {
            ShowInputError(host, InputError::NoSourceFile);
            return RunEnding::Refused;
        }
    }
    // A FIFO or a device among the inputs would fail the run half-way, after the target was made
    // and earlier inputs perhaps deleted: refused before anything is asked or written.
    for (const JoinRow& row : rows) {
        if (FileExists(row.path) && !IsRegularFile(row.path))
            throw RunError(text::NotRegularFile(row.path));
    }
    std::optional<TargetPlan> chosen = ChooseTarget(host, inputs.initialTarget);
    if (!chosen) return RunEnding::Refused;
    TargetPlan& plan = *chosen;
    plan.checkTarget = [&](const std::string& path) {
        RefuseTargetThatIsListed(rows, path);
        if (inputs.writeCombineData) RefuseCombineDataThatIsJoined(rows, path);
    };
    // Asked before the progress display opens: No and Cancel end the join without a trace.
    if (ConfirmTarget(host, plan) != Answer::Yes) return RunEnding::Refused;
    plan.overwriteAsked = true;

    ProgressScope progress(host);
    if (inputs.useRecoveryData) {
        if (RepairBeforeJoin(host, rows, inputs.recoveryRequired) == RunEnding::Stopped) {
            host.AddLog(text::kStopped);
            return RunEnding::Stopped;
        }
        // A repaired piece may now stand where the target was to go.
        plan.checkTarget(plan.Path());
    }
    const int64_t total = ListedTotal(rows);
    plan.size = total;
    const Placement placement = PlaceTarget(host, plan);
    if (placement.decision != PlacementDecision::Write) {
        host.AddLog(text::kStopped);
        return RunEnding::Stopped;
    }
    const std::string target = plan.Path();
    const OpenMode mode = placement.mode;
    const int64_t existing = placement.existing;

    std::unique_ptr<Stream> out = OpenTarget(streams, target, mode);
    host.AddLog(std::to_string(rows.size()) + "ファイル＋結合");
    host.AddLog(text::kSaveTo + target);

    TransferBuffer buffer(inputs.bufferSize);
    // A checksum file beside the pieces: every input is hashed as it is copied, and the inputs
    // are deleted only once everything is checked.
    const std::unique_ptr<JoinVerification> verification =
        JoinVerification::Find(host, rows, target, std::min(buffer.BufferSize(), kHashSlice));
    if (verification) buffer.HashWith(&verification->Hasher());
    if (inputs.writeCombineData) LogSameNames(host, rows);
    std::vector<std::string> toDelete;
    // A file listed twice goes only after its last place in the list: deleted at its first, it
    // could not be read at the next.
    const std::vector<bool> usedLater = UsedLater(rows);
    // The combine-data file records what went into the target: each file's size when it was
    // opened, which is what was copied, also when the file changed after it was listed.
    std::vector<JoinRow> copied = rows;
    int64_t copiedTotal = 0;
    int64_t doneBefore = 0;
    bool resuming = mode == OpenMode::Continue;
    for (size_t index = 0; index < rows.size(); ++index) {
        const JoinRow& row = rows[index];
        host.AddLog("結合中... " + FileNamePart(row.path));
        std::unique_ptr<Stream> in = streams.OpenRead(row.path);
        const int64_t size = in->Size();
        const FileSnapshot opened = TakeSnapshot(row.path);
        copied[index].sizeText = std::to_string(size);
        copiedTotal = size > INT64_MAX - copiedTotal ? INT64_MAX : copiedTotal + size;
        int64_t s = 0;
        // Done runs as doneBefore + s, which is what the progress display shows.
        int64_t done = doneBefore;
        if (resuming) {
            // The bytes the target already holds count only where they equal this file's: the
            // file is compared as far as they reach, and copied from the first byte that differs
            // or from the resume point.
            const int64_t kept = std::min(size, existing - doneBefore);
            if (!CompareLoop(host, done, s, kept, total, *in, 0, *out, doneBefore, buffer))
                return RunEnding::Stopped;
            if (s < kept) {
                host.AddLog(text::ResumeDiffers(target, doneBefore + s));
                resuming = false;
            } else if (doneBefore + size >= existing) {
                host.AddLog(text::ResumeMatches(target, existing));
                resuming = false;
            }
        }
        if (s < size && !TransferLoop(host, done, s, size, total, *in, *out, buffer))
            return RunEnding::Stopped;
        in->Close();
        if (verification) {
            try {
                verification->CheckInput(host, index);
            } catch (const RunError&) {
                CutBackToVerified(host, *out, target, doneBefore);
                throw;
            }
        }
        doneBefore += s;
        host.UpdateProgress(total, doneBefore);
        // Reached only when every byte of this file was written: a short write raised above.
        if (inputs.deleteInputsAfterJoin && !usedLater[index]) {
            if (opened.size != size || !Unchanged(opened, row.path)) {
                // Bytes written to it during the join are in no output.
                host.AddLog(text::ChangedWhileRead(row.path));
            } else if (verification) {
                toDelete.push_back(row.path);
            } else {
                // Its bytes reach the disk before the file goes.
                out->Sync();
                DeleteSourceFile(host, row.path);
            }
        }
    }
    // Files that came out shorter than listed leave the end of a continued target behind.
    if (mode == OpenMode::Continue && existing > doneBefore) out->Truncate(doneBefore);
    if (!toDelete.empty()) out->Sync();
    out->Close();
    if (verification) {
        verification->CheckTarget(host);
        for (const std::string& path : toDelete) DeleteSourceFile(host, path);
    }

    outcome.combineDataFailed =
        !WriteCombineData(host, target, copiedTotal, copied, inputs.writeCombineData);
    host.AddLog(text::kFinished);
    return RunEnding::Finished;
}

}  // namespace

RunEnding RunJoin(const JoinInputs& inputs, Host& host, StreamFactory& streams,
                  JoinOutcome& outcome) {
    outcome = JoinOutcome();
    outcome.ending = JoinRun(inputs, host, streams, outcome);
    return outcome.ending;
}

RunEnding RunJoin(const JoinInputs& inputs, Host& host, StreamFactory& streams) {
    JoinOutcome outcome;
    return RunJoin(inputs, host, streams, outcome);
}

}  // namespace partivo
