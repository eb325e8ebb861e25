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
#include "core/io/slice_hasher.h"
#include "core/join/combine_data.h"
#include "core/join/join_repair.h"
#include "core/join/join_verify.h"
#include "core/join/piece_set.h"
#include "core/run/placement.h"
#include "core/run/transfer_loop.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace text {
std::string TargetIsInput(const std::string& path) {
    return Fill(Tr("ファイル %s は読み込み元のファイルなので、保存先にできません。"), {path});
}
std::string InvalidSizeText(const std::string& sizeText) {
    return Fill(Tr("'%s' は正しいファイルサイズではありません。"), {sizeText});
}
std::string HeaderLeftOut(int64_t header) {
    return Fill(Tr("2個目からのファイルは先頭の見出し行 (%sバイト) を除いて結合します。"),
                {std::to_string(header)});
}
std::string NoRepeatedHeader(const std::string& path) {
    return Fill(Tr("ファイル %s は1個目と同じ見出し行で始まっていないので、結合を中止しました。"),
                {path});
}
std::string SameNameJoined(const std::string& name) {
    return Fill(Tr("同じ名前のファイル %1$s が複数あるので、この結合元データで特殊復元すると %1$s "
                   "のところで中止します。"),
                {name});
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
            host.AddWarning(text::SameNameJoined(name));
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
            host.AddWarning(Fill(Tr("結合先 %s を検証済みの %s バイトまでに切り詰めました。"),
                                 {target, std::to_string(verified)}));
        } else {
            out.Close();
            if (::unlink(target.c_str()) == 0)
                host.AddWarning(Fill(Tr("結合先 %s を削除しました。"), {target}));
        }
    } catch (const RunError&) {
    }
}

// The sum of the listed sizes, less the header that the rows after the first leave out. A text
// that is not a whole number of bytes cannot be planned for (free space, resume point, combine
// data), so it ends the run before the target is touched.
int64_t ListedTotal(const std::vector<JoinRow>& rows, int64_t header) {
    int64_t total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const JoinRow& row = rows[i];
        int64_t size = 0;
        if (!ParseSizeText(row.sizeText, size) || size > INT64_MAX - total) {
            throw RunError(text::InvalidSizeText(row.sizeText));
        }
        total += i > 0 ? std::max<int64_t>(size - header, 0) : size;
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

// What the join carries from one row to the next.
struct Appending {
    explicit Appending(int64_t bufferSize) : buffer(bufferSize) {}

    TransferBuffer buffer;
    // A checksum file beside the pieces: every input is hashed as it is copied, and the inputs
    // are deleted only once everything is checked.
    std::unique_ptr<JoinVerification> verification;
    std::vector<std::string> toDelete;
    // A file listed twice goes only after its last place in the list: deleted at its first, it
    // could not be read at the next.
    std::vector<bool> usedLater;
    // The combine-data file records what went into the target: each file's size when it was
    // opened, which is what was copied, also when the file changed after it was listed.
    std::vector<JoinRow> copied;
    int64_t copiedTotal = 0;
    int64_t doneBefore = 0;  // the bytes of the rows before this one
    bool resuming = false;
};

// One join, in its steps: the rows checked, the target asked for, the pieces repaired, the
// target placed, every row appended, the end.
class JoinRun {
  public:
    JoinRun(const JoinInputs& inputs, Host& host, StreamFactory& streams)
        : inputs_(inputs), host_(host), streams_(streams), rows_(inputs.rows) {}

    RunEnding Run(JoinOutcome& outcome) {
        if (!CheckRows()) return RunEnding::Refused;
        std::optional<TargetPlan> plan = AskTarget();
        if (!plan) return RunEnding::Refused;

        ProgressScope progress(host_);
        if (inputs_.useRecoveryData && !RepairFirst(*plan)) return RunEnding::Stopped;
        // A set cut at line ends with its header: the later pieces' copies of it are left out.
        header_ = RepeatedHeaderOf(rows_);
        if (header_ > 0 && !CheckRepeatedHeaders()) return RunEnding::Stopped;
        total_ = ListedTotal(rows_, header_);
        plan->size = total_;
        const Placement placement = PlaceTarget(host_, *plan);
        if (placement.decision != PlacementDecision::Write) {
            host_.AddLog(Tr(text::kStopped));
            return RunEnding::Stopped;
        }
        target_ = plan->Path();
        std::unique_ptr<Stream> out = OpenTarget(streams_, target_, placement.mode);
        const unsigned long count = static_cast<unsigned long>(rows_.size());
        host_.AddLog(
            Fill(TrN("%sファイル＋結合", "%sファイル＋結合", count), {std::to_string(count)}));
        host_.AddLog(Tr(text::kSaveTo) + target_);
        if (header_ > 0) host_.AddLog(text::HeaderLeftOut(header_));

        Appending appending(inputs_.bufferSize);
        StartAppending(placement.mode, appending);
        for (size_t index = 0; index < rows_.size(); ++index) {
            if (!AppendRow(index, *out, placement.existing, appending)) return RunEnding::Stopped;
        }
        Finish(*out, placement, appending, outcome);
        return RunEnding::Finished;
    }

  private:
    // Checks before anything is asked or written: false once a refusal is shown.
    bool CheckRows() const {
        if (rows_.empty()) {
            ShowInputError(host_, InputError::NothingToJoin);
            return false;
        }
        for (const JoinRow& row : rows_) {
            if (row.path.empty()) {
                ShowInputError(host_, InputError::NoSourceFile);
                return false;
            }
        }
        // A FIFO or a device among the inputs would fail the run half-way, after the target was
        // made and earlier inputs perhaps deleted: refused before anything is asked or written.
        for (const JoinRow& row : rows_) {
            if (FileExists(row.path) && !IsRegularFile(row.path))
                throw RunError(text::NotRegularFile(row.path));
        }
        return true;
    }

    // The save dialog and the overwrite question; nothing when either was not answered Yes.
    std::optional<TargetPlan> AskTarget() {
        std::optional<TargetPlan> plan = ChooseTarget(host_, inputs_.initialTarget);
        if (!plan) return std::nullopt;
        plan->checkTarget = [this](const std::string& path) {
            RefuseTargetThatIsListed(rows_, path);
            if (inputs_.writeCombineData) RefuseCombineDataThatIsJoined(rows_, path);
        };
        // Asked before the progress display opens: No and Cancel end the join without a trace.
        if (ConfirmTarget(host_, *plan) != Answer::Yes) return std::nullopt;
        plan->overwriteAsked = true;
        return plan;
    }

    // Recovery data beside the first row: the pieces are checked, and repaired where the user
    // agrees, before anything is joined. False when the run stopped there.
    bool RepairFirst(const TargetPlan& plan) {
        if (RepairBeforeJoin(host_, rows_, inputs_.recoveryRequired) == RunEnding::Stopped) {
            host_.AddLog(Tr(text::kStopped));
            return false;
        }
        // A repaired piece may now stand where the target was to go.
        plan.checkTarget(plan.Path());
        return true;
    }

    void StartAppending(OpenMode mode, Appending& appending) {
        appending.verification = JoinVerification::Find(
            host_, rows_, target_, std::min(appending.buffer.BufferSize(), kHashSlice));
        if (appending.verification) appending.buffer.HashWith(&appending.verification->Hasher());
        if (inputs_.writeCombineData) LogSameNames(host_, rows_);
        appending.usedLater = UsedLater(rows_);
        appending.copied = rows_;
        appending.resuming = mode == OpenMode::Continue;
    }

    // One row appended to out (compared first where a continued target holds its bytes); false
    // when the run stopped.
    bool AppendRow(size_t index, Stream& out, int64_t existing, Appending& appending) {
        const JoinRow& row = rows_[index];
        host_.AddLog(Tr("結合中... ") + FileNamePart(row.path));
        std::unique_ptr<Stream> in = streams_.OpenRead(row.path);
        const int64_t whole = in->Size();
        const FileSnapshot opened = TakeSnapshot(row.path);
        // The rows after the first start with the header the first one brought.
        const int64_t skip = index > 0 ? header_ : 0;
        // A row cut short since the check cannot hold its header.
        if (whole < skip) throw RunError(text::NoRepeatedHeader(row.path));
        if (skip > 0) PassHeader(*in, appending);
        const int64_t size = whole - skip;
        appending.copied[index].sizeText = std::to_string(size);
        appending.copiedTotal =
            size > INT64_MAX - appending.copiedTotal ? INT64_MAX : appending.copiedTotal + size;
        int64_t fileDone = 0;
        // Done runs as doneBefore + fileDone, which is what the progress display shows.
        int64_t done = appending.doneBefore;
        if (appending.resuming &&
            !CompareWithTarget(*in, skip, size, out, existing, done, fileDone, appending))
            return false;
        in->Seek(skip + fileDone);
        if (fileDone < size &&
            !TransferLoop(host_, done, fileDone, size, total_, *in, out, appending.buffer))
            return false;
        in->Close();
        if (appending.verification) {
            try {
                appending.verification->CheckInput(host_, index);
            } catch (const RunError&) {
                CutBackToVerified(host_, out, target_, appending.doneBefore);
                throw;
            }
        }
        appending.doneBefore += fileDone;
        host_.UpdateProgress(total_, appending.doneBefore);
        // Reached only when every byte of this file was written: a short write raised above.
        if (inputs_.deleteInputsAfterJoin && !appending.usedLater[index])
            DeleteAppended(row, whole, opened, out, appending);
        return true;
    }

    // The rows after the first of a set with a header start with the first row's header, or
    // leaving it out would lose bytes of the source: each is compared before anything is
    // written. False when the run stopped.
    bool CheckRepeatedHeaders() {
        TransferBuffer buffer(inputs_.bufferSize);
        std::unique_ptr<Stream> first = streams_.OpenRead(rows_.front().path);
        for (size_t index = 1; index < rows_.size(); ++index) {
            std::unique_ptr<Stream> in = streams_.OpenRead(rows_[index].path);
            if (in->Size() < header_ || first->Size() < header_)
                throw RunError(text::NoRepeatedHeader(in->Path()));
            first->Seek(0);
            int64_t shown = 0;
            int64_t same = 0;
            if (!CompareLoop(host_, shown, same, header_, header_, *first, 0, *in, 0, buffer))
                return false;
            in->Close();
            if (same < header_) throw RunError(text::NoRepeatedHeader(rows_[index].path));
        }
        first->Close();
        return true;
    }

    // A row after the first of a set with a header: its header goes to the row's digest, not to
    // the joined file's; in stands after it.
    void PassHeader(Stream& in, Appending& appending) {
        SliceHasher* hasher = appending.buffer.Hasher();
        if (hasher == nullptr) {
            in.Seek(header_);
            return;
        }
        hasher->PartOnly(true);
        for (int64_t read = 0; read < header_;) {
            const int64_t slice = std::min(header_ - read, hasher->SliceSize());
            char* data = hasher->NextBuffer();
            if (in.Read(data, slice) != slice) {
                hasher->PartOnly(false);
                throw RunError(text::CannotRead(in.Path()));
            }
            hasher->Submit(slice);
            read += slice;
        }
        hasher->PartOnly(false);
    }

    // The bytes the target already holds count only where they equal this file's: the file is
    // compared as far as they reach, and copied from the first byte that differs or from the
    // resume point. False when the run stopped.
    bool CompareWithTarget(Stream& in, int64_t skip, int64_t size, Stream& out, int64_t existing,
                           int64_t& done, int64_t& fileDone, Appending& appending) {
        const int64_t doneBefore = appending.doneBefore;
        const int64_t kept = std::min(size, existing - doneBefore);
        if (!CompareLoop(host_, done, fileDone, kept, total_, in, skip, out, doneBefore,
                         appending.buffer))
            return false;
        if (fileDone < kept) {
            host_.AddWarning(text::ResumeDiffers(target_, doneBefore + fileDone));
            appending.resuming = false;
        } else if (doneBefore + size >= existing) {
            host_.AddLog(text::ResumeMatches(target_, existing));
            appending.resuming = false;
        }
        return true;
    }

    // A row whose bytes are all in the target goes now, or once the checksum has checked
    // everything.
    void DeleteAppended(const JoinRow& row, int64_t size, const FileSnapshot& opened, Stream& out,
                        Appending& appending) {
        if (opened.size != size || !Unchanged(opened, row.path)) {
            // Bytes written to it during the join are in no output.
            host_.AddWarning(text::ChangedWhileRead(row.path));
        } else if (appending.verification) {
            appending.toDelete.push_back(row.path);
        } else {
            // Its bytes reach the disk before the file goes.
            out.Sync();
            DeleteSourceFile(host_, row.path);
        }
    }

    void Finish(Stream& out, const Placement& placement, Appending& appending,
                JoinOutcome& outcome) {
        // Files that came out shorter than listed leave the end of a continued target behind.
        if (placement.mode == OpenMode::Continue && placement.existing > appending.doneBefore)
            out.Truncate(appending.doneBefore);
        if (!appending.toDelete.empty()) out.Sync();
        out.Close();
        if (appending.verification) {
            appending.verification->CheckTarget(host_);
            for (const std::string& path : appending.toDelete) DeleteSourceFile(host_, path);
        }
        outcome.combineDataFailed = !WriteCombineData(host_, target_, appending.copiedTotal,
                                                      appending.copied, inputs_.writeCombineData);
        host_.AddLog(Tr(text::kFinished));
    }

    const JoinInputs& inputs_;
    Host& host_;
    StreamFactory& streams_;
    // A repair before the join may bring back pieces that the list lacked.
    std::vector<JoinRow> rows_;
    std::string target_;
    int64_t header_ = 0;  // what the rows after the first leave out (RepeatedHeaderOf)
    int64_t total_ = 0;   // the bytes the target gets
};

}  // namespace

RunEnding RunJoin(const JoinInputs& inputs, Host& host, StreamFactory& streams,
                  JoinOutcome& outcome) {
    outcome = JoinOutcome();
    outcome.ending = JoinRun(inputs, host, streams).Run(outcome);
    return outcome.ending;
}

RunEnding RunJoin(const JoinInputs& inputs, Host& host, StreamFactory& streams) {
    JoinOutcome outcome;
    return RunJoin(inputs, host, streams, outcome);
}

}  // namespace partivo
