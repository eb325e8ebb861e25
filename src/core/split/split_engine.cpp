#include "core/split/split_engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "core/io/file_lock.h"
#include "core/io/file_status.h"
#include "core/io/run_error.h"
#include "core/io/slice_hasher.h"
#include "core/recovery/recovery_set.h"
#include "core/run/placement.h"
#include "core/run/transfer_loop.h"
#include "core/split/integrity_files.h"
#include "core/split/piece_math.h"
#include "core/split/shell_script.h"
#include "core/text/messages.h"
#include "core/text/paths.h"

namespace partivo {

namespace {

const char* RunName(SplitKind kind) {
    switch (kind) {
        case SplitKind::Normal:
            return "ノーマル分割";
        case SplitKind::Equal:
            return "等分割";
        case SplitKind::TwoPart:
            return "2分割";
    }
    return "";
}

// path names one of the pieces a run with this naming makes: a numbered name from the first
// number on that is this split's piece of that number.
bool NamesOwnPiece(const std::string& path, const std::string& sourceName,
                   const PieceNaming& naming) {
    int64_t number = 0;
    return ReadPieceNumber(path, naming.format, number) && number >= naming.FirstNumber() &&
           PieceFileName(path, sourceName, naming, number) == FileNamePart(path);
}

}  // namespace

SplitRun::SplitRun(SplitKind kind, const SplitInputs& inputs, Host& host, StreamFactory& streams)
    : kind_(kind),
      inputs_(inputs),
      host_(host),
      streams_(streams),
      naming_{inputs.extFormat, inputs.extInit, inputs.keepExtension},
      numbering_(naming_) {
    outcome_.batchPath = inputs_.batchPath;
    outcome_.pieceSize = inputs_.pieceSize;
    outcome_.pieceNumber = numbering_.PieceNumber();
}

RunEnding SplitRun::Refuse(InputError kind, int64_t count) {
    ShowInputError(host_, kind, inputs_.sourceFileName, count);
    outcome_.ending = RunEnding::Refused;
    return RunEnding::Refused;
}

RunEnding SplitRun::Run() {
    std::string& batchPath = inputs_.batchPath;
    int64_t& pieceSize = outcome_.pieceSize;

    // Checks, before anything is shown or opened.
    if (inputs_.sourceFileName.empty()) return Refuse(InputError::NoSourceFile);
    if (batchPath.empty()) return Refuse(InputError::NoBatchTarget);
    if (kind_ == SplitKind::Equal && !IsRegularFile(inputs_.sourceFileName))
        return Refuse(InputError::SourceNotValid);
    // A piece size of 0 would never move the run forward.
    if (kind_ == SplitKind::Normal && pieceSize <= 0) return Refuse(InputError::ZeroPieceSize);
    int64_t offset = 0;
    if (kind_ == SplitKind::TwoPart && !TwoPartOffset(inputs_.cutSize, inputs_.cutUnit, offset))
        return Refuse(InputError::OffsetOutOfRange);
    if (kind_ == SplitKind::Equal && inputs_.pieceCount < 1)
        throw std::invalid_argument("EqualSplit: the piece count must be at least 1");
    // The batch file is written last, after the source may have been deleted: on the path of the
    // source or of a piece it would replace the only copy of those bytes.
    if (inputs_.writeRestoreBatch) {
        if (SameFile(batchPath, inputs_.sourceFileName))
            throw RunError(text::TargetIsSource(batchPath));
        if (NamesOwnPiece(batchPath, inputs_.sourceFileName, naming_))
            throw RunError(text::BatchIsPiece(batchPath));
    }
    // Recovery data needs par2: without it the run stops before it writes anything.
    if (inputs_.recoveryPieces > 0) {
        if (FindPar2().empty()) throw RunError(text::Par2Missing());
        const std::string setPath = RecoverySetPathFor(batchPath);
        if (SameFile(setPath, inputs_.sourceFileName))
            throw RunError(text::TargetIsSource(setPath));
    }

    // A piece that the destination's file system cannot hold (FAT's 4 GiB) is refused before
    // anything is written; a size the user chose is never changed unasked.
    const int64_t largest = host_.LargestFileSize(batchPath);
    if (kind_ == SplitKind::Normal &&
        std::min(pieceSize, GetFileSize64(inputs_.sourceFileName)) > largest)
        return Refuse(InputError::PieceTooLargeForFileSystem, largest);

    // Start.
    numbering_.ResetPieceNumber();
    outcome_.pieceNumber = numbering_.PieceNumber();
    batch_.BeginBatch();
    done_ = 0;
    ProgressScope progress(host_);
    std::unique_ptr<Stream> source = streams_.OpenRead(inputs_.sourceFileName);
    total_ = source->Size();
    const FileSnapshot sourceAtStart = TakeSnapshot(inputs_.sourceFileName);
    // Pieces that were left as they were found: their bytes need not be the source's.
    bool pieceSkipped = false;

    // Sizing.
    int64_t thisSize = 0;
    int64_t remainder = 0;  // the equal split's r: the first r pieces are one byte larger
    int64_t piecesDone = 0;
    const int64_t count = inputs_.pieceCount;
    if (kind_ == SplitKind::Equal) {
        if (total_ < count) {
            // Shown while the progress is up; nothing has been written.
            Refuse(InputError::SourceTooSmall, count);
            source->Close();
            return RunEnding::Refused;
        }
        remainder = total_ % count;
        pieceSize = total_ / count + (remainder > 0 ? 1 : 0);
    } else if (kind_ == SplitKind::TwoPart) {
        // Beyond the end, the pieces would hold bytes that are not in the source.
        if (offset > total_) {
            Refuse(InputError::OffsetOutOfRange);
            source->Close();
            return RunEnding::Refused;
        }
        thisSize = inputs_.fromBack ? total_ - offset : offset;
    }
    // The equal and two-part pieces are known once the source's size is.
    const int64_t largestPiece = kind_ == SplitKind::Equal ? pieceSize
                                 : kind_ == SplitKind::TwoPart
                                     ? std::max(thisSize, total_ - thisSize)
                                     : 0;
    if (largestPiece > largest) {
        Refuse(InputError::PieceTooLargeForFileSystem, largest);
        source->Close();
        return RunEnding::Refused;
    }

    host_.AddLog(std::to_string(pieceSize) + "Byte" + RunName(kind_));
    host_.AddLog(text::kReadFrom + inputs_.sourceFileName);
    host_.AddLog(text::kSaveTo + DirectoryPart(batchPath));

    TransferBuffer buffer(inputs_.bufferSize);
    // The checksum's digests come from the copy's own reads, hashed beside it.
    std::unique_ptr<SliceHasher> hasher;
    if (inputs_.writeChecksumFile) {
        hasher.reset(new SliceHasher(std::min(buffer.BufferSize(), kHashSlice), true));
        buffer.HashWith(hasher.get());
    }
    std::vector<std::string> pieceNames;
    std::string unclaimed;  // the first piece this run left as it found it
    // The pieces written, for the recovery data, which covers them in one folder.
    std::vector<std::string> piecePaths;
    std::vector<int64_t> pieceSizes;
    bool oneFolder = true;
    HeldLock setLock;
    std::string differing;  // the first piece kept as found whose bytes are not the source's
    while (done_ < total_) {
        if (kind_ != SplitKind::TwoPart) thisSize = std::min(pieceSize, total_ - done_);
        const std::string pieceName = numbering_.NextPieceName(batchPath, inputs_.sourceFileName);
        outcome_.pieceNumber = numbering_.PieceNumber();
        batch_.AddBatchPiece(pieceName);
        pieceNames.push_back(pieceName);

        const Placement placement = PlacePiece(pieceName, thisSize);
        if (placement.decision == PlacementDecision::Stop) {
            host_.AddLog(text::kStopped);
            source->Close();
            outcome_.ending = RunEnding::Stopped;
            return RunEnding::Stopped;
        }
        if (placement.decision == PlacementDecision::Skip) {
            pieceSkipped = true;
            if (unclaimed.empty()) unclaimed = pieceName;
            buffer.HashWith(nullptr);
            // The file there counts as this piece only when it holds the piece's bytes; the next
            // piece starts after its range either way.
            const std::string piecePath = PiecePath(batchPath, pieceName);
            switch (CompareKeptPiece(piecePath, thisSize, *source, buffer, setLock)) {
                case KeptPiece::Stopped:
                    source->Close();
                    outcome_.ending = RunEnding::Stopped;
                    return RunEnding::Stopped;
                case KeptPiece::Differs:
                    host_.AddLog(text::KeptPieceDiffers(piecePath));
                    if (differing.empty()) differing = piecePath;
                    break;
                case KeptPiece::Same:
                    break;
            }
            done_ += thisSize;
            source->Seek(done_);
            host_.UpdateProgress(total_, done_);
        } else {
            const std::string piecePath = PiecePath(batchPath, pieceName);
            if (!piecePaths.empty() &&
                DirectoryPart(piecePaths.front()) != DirectoryPart(piecePath))
                oneFolder = false;
            piecePaths.push_back(piecePath);
            pieceSizes.push_back(thisSize);
            int64_t pieceDone = 0;
            host_.AddLog("分割中... " + pieceName);
            std::unique_ptr<Stream> target = OpenTarget(streams_, piecePath, placement.mode);
            // The first piece stays locked for the whole run: another run that cuts the same set
            // meets it first and stops before it mixes its pieces with these.
            if (!setLock.Held()) setLock = target->KeepLock();
            // The bytes already in a piece that is continued count only once they were compared
            // with the source's; then they are hashed like copied ones.
            if (!SeekForResume(host_, placement.mode, pieceDone, placement.existing, *target,
                               *source, done_, total_, buffer) ||
                !TransferLoop(host_, done_, pieceDone, thisSize, total_, *source, *target,
                              buffer)) {
                // The piece keeps what was written; a later run can continue it.
                target->Close();
                source->Close();
                outcome_.ending = RunEnding::Stopped;
                return RunEnding::Stopped;
            }
            // The source goes only once every piece is on the disk.
            if (inputs_.deleteSourceAfterSplit) target->Sync();
            target->Close();
            if (buffer.Hasher() != nullptr) hasher->EndPart();
        }

        if (kind_ == SplitKind::Equal) {
            ++piecesDone;
            if (piecesDone == remainder) --pieceSize;
        } else if (kind_ == SplitKind::TwoPart) {
            thisSize = total_ - thisSize;
        }
    }

    // Finish.
    source->Close();
    // The recovery data is made and, when the source goes next, checked before it goes.
    std::string recoverySetName;
    bool recoveryMissing = false;
    if (inputs_.recoveryPieces > 0) {
        const std::string setPath = RecoverySetPathFor(batchPath);
        if (!unclaimed.empty()) {
            host_.AddLog(text::RecoveryNotMadeSkipped(unclaimed));
            recoveryMissing = true;
        } else if (!oneFolder) {
            host_.AddLog(text::kRecoveryNotMadeFolders);
            recoveryMissing = true;
        } else {
            const RecoveryRequest request{setPath, piecePaths, pieceSizes, inputs_.recoveryPieces,
                                          inputs_.deleteSourceAfterSplit};
            switch (MakeRecoverySet(host_, request)) {
                case RecoveryMade::Stopped:
                    host_.AddLog(text::kStopped);
                    outcome_.ending = RunEnding::Stopped;
                    return RunEnding::Stopped;
                case RecoveryMade::NotMade:
                    recoveryMissing = true;
                    break;
                case RecoveryMade::Made:
                    recoverySetName = FileNamePart(setPath);
                    break;
            }
        }
    }
    batch_.NoteRecoverySet(recoverySetName);
    batch_.WriteBatchFile(host_, inputs_.writeRestoreBatch, inputs_.sourceFileName, batchPath,
                          streams_);
    const std::string checksumPath = ChecksumPathFor(batchPath);
    if (hasher && !unclaimed.empty()) {
        host_.AddLog(text::ChecksumPieceNotWritten(unclaimed));
    } else if (hasher) {
        const std::vector<std::string> digests = hasher->PartDigests();
        std::vector<ChecksumEntry> entries;
        for (size_t i = 0; i < pieceNames.size() && i < digests.size(); ++i)
            entries.push_back({digests[i], pieceNames[i]});
        entries.push_back({hasher->WholeDigest(), FileNamePart(inputs_.sourceFileName)});
        WriteChecksumFile(host_, checksumPath, entries, inputs_.sourceFileName, streams_);
    }
    if (inputs_.writeRestoreScript)
        WriteRestoreScript(host_, RestoreScriptPathFor(batchPath), pieceNames,
                           inputs_.sourceFileName, checksumPath, recoverySetName, streams_);
    // Last of all, once every file of the set is written and on the disk: a failure at any of
    // them leaves the source.
    if (inputs_.deleteSourceAfterSplit) {
        if (pieceSkipped) {
            host_.AddLog(text::kSourceKeptForSkippedPiece);
        } else if (recoveryMissing) {
            host_.AddLog(text::kSourceKeptWithoutRecovery);
        } else if (sourceAtStart.size != total_ ||
                   !Unchanged(sourceAtStart, inputs_.sourceFileName)) {
            host_.AddLog(text::ChangedWhileRead(inputs_.sourceFileName));
        } else {
            DeleteSourceFile(host_, inputs_.sourceFileName);
        }
    }
    outcome_.ending = RunEnding::Finished;
    // The set is written, but it does not give the source back: the run ends with a warning.
    if (!differing.empty()) throw RunWarning(text::KeptPieceBreaksSet(differing));
    host_.AddLog(text::kFinished);
    return RunEnding::Finished;
}

SplitRun::KeptPiece SplitRun::CompareKeptPiece(const std::string& path, int64_t size,
                                               Stream& source, TransferBuffer& buffer,
                                               HeldLock& setLock) {
    // Only a regular file of the piece's size can hold its bytes; a link there is not followed.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<int64_t>(st.st_size) != size)
        return KeptPiece::Differs;
    std::unique_ptr<Stream> kept;
    try {
        kept = streams_.OpenRead(path);
    } catch (const RunError&) {
        return KeptPiece::Differs;
    }
    // A kept first piece holds the set's lock as a written one does, shared as a reader's.
    if (!setLock.Held()) setLock = kept->KeepLock();
    int64_t done = done_;
    int64_t pieceDone = 0;
    const bool finished =
        CompareLoop(host_, done, pieceDone, size, total_, source, done_, *kept, 0, buffer);
    kept->Close();
    if (!finished) return KeptPiece::Stopped;
    return pieceDone == size ? KeptPiece::Same : KeptPiece::Differs;
}

Placement SplitRun::PlacePiece(const std::string& pieceName, int64_t& thisSize) {
    std::string& batchPath = inputs_.batchPath;
    TargetPlan plan;
    plan.folder = DirectoryPart(batchPath);
    plan.fileName = pieceName;
    plan.size = thisSize;
    if (kind_ == SplitKind::Normal) plan.fitToFreeSpaceUpTo = total_ - done_;
    plan.checkTarget = [this](const std::string& path) {
        // Emptying the source to make one of its pieces would lose it.
        if (SameFile(path, inputs_.sourceFileName)) throw RunError(text::TargetIsSource(path));
    };
    plan.folderChanged = [this, &batchPath](const TargetPlan& moved) {
        // The batch file keeps its name and follows the pieces into the new folder.
        batchPath = moved.folder + FileNamePart(batchPath);
        outcome_.batchPath = batchPath;
        host_.SetSaveTarget(batchPath);
    };
    const Placement placement = PlaceTarget(host_, plan);
    thisSize = plan.size;
    return placement;
}

SplitOutcome NormalSplit(const SplitInputs& inputs, Host& host, StreamFactory& streams) {
    SplitRun run(SplitKind::Normal, inputs, host, streams);
    run.Run();
    return run.Outcome();
}

SplitOutcome EqualSplit(const SplitInputs& inputs, Host& host, StreamFactory& streams) {
    SplitRun run(SplitKind::Equal, inputs, host, streams);
    run.Run();
    return run.Outcome();
}

SplitOutcome TwoPartSplit(const SplitInputs& inputs, Host& host, StreamFactory& streams) {
    SplitRun run(SplitKind::TwoPart, inputs, host, streams);
    run.Run();
    return run.Outcome();
}

}  // namespace partivo
