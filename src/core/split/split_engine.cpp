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
      naming_{inputs.ExtFormat, inputs.ExtInit, inputs.KeepExtension},
      numbering_(naming_) {
    outcome_.SaveDirectory = inputs_.SaveDirectory;
    outcome_.PieceSize = inputs_.PieceSize;
    outcome_.PieceNumber = numbering_.PieceNumber();
}

RunEnding SplitRun::Refuse(InputError kind, int64_t count) {
    ShowInputError(host_, kind, inputs_.SourceFileName, count);
    outcome_.Ending = RunEnding::Refused;
    return RunEnding::Refused;
}

RunEnding SplitRun::Run() {
    std::string& SaveDirectory = inputs_.SaveDirectory;
    int64_t& PieceSize = outcome_.PieceSize;

    // Checks, before anything is shown or opened.
    if (inputs_.SourceFileName.empty()) return Refuse(InputError::NoSourceFile);
    if (SaveDirectory.empty()) return Refuse(InputError::NoBatchTarget);
    if (kind_ == SplitKind::Equal && !IsRegularFile(inputs_.SourceFileName))
        return Refuse(InputError::SourceNotValid);
    // A piece size of 0 would never move the run forward.
    if (kind_ == SplitKind::Normal && PieceSize <= 0) return Refuse(InputError::ZeroPieceSize);
    int64_t offset = 0;
    if (kind_ == SplitKind::TwoPart && !TwoPartOffset(inputs_.CutSize, inputs_.CutUnit, offset))
        return Refuse(InputError::OffsetOutOfRange);
    if (kind_ == SplitKind::Equal && inputs_.CutCount < 1)
        throw std::invalid_argument("EqualSplit: the piece count must be at least 1");
    // The batch file is written last, after the source may have been deleted: on the path of the
    // source or of a piece it would replace the only copy of those bytes.
    if (inputs_.writeRestoreBatch) {
        if (SameFile(SaveDirectory, inputs_.SourceFileName))
            throw RunError(text::TargetIsSource(SaveDirectory));
        if (NamesOwnPiece(SaveDirectory, inputs_.SourceFileName, naming_))
            throw RunError(text::BatchIsPiece(SaveDirectory));
    }
    // Recovery data needs par2: without it the run stops before it writes anything.
    if (inputs_.recoveryPieces > 0) {
        if (FindPar2().empty()) throw RunError(text::Par2Missing());
        const std::string setPath = RecoverySetPathFor(SaveDirectory);
        if (SameFile(setPath, inputs_.SourceFileName))
            throw RunError(text::TargetIsSource(setPath));
    }

    // A piece that the destination's file system cannot hold (FAT's 4 GiB) is refused before
    // anything is written; a size the user chose is never changed unasked.
    const int64_t largest = host_.LargestFileSize(SaveDirectory);
    if (kind_ == SplitKind::Normal &&
        std::min(PieceSize, GetFileSize64(inputs_.SourceFileName)) > largest)
        return Refuse(InputError::PieceTooLargeForFileSystem, largest);

    // Start.
    numbering_.ResetPieceNumber();
    outcome_.PieceNumber = numbering_.PieceNumber();
    batch_.BeginBatch();
    Done = 0;
    ProgressScope progress(host_);
    std::unique_ptr<Stream> source = streams_.OpenRead(inputs_.SourceFileName);
    Total = source->Size();
    const FileSnapshot sourceAtStart = TakeSnapshot(inputs_.SourceFileName);
    // Pieces that were left as they were found: their bytes need not be the source's.
    bool pieceSkipped = false;

    // Sizing.
    int64_t ThisSize = 0;
    int64_t remainder = 0;  // the equal split's r: the first r pieces are one byte larger
    int64_t piecesDone = 0;
    const int64_t N = inputs_.CutCount;
    if (kind_ == SplitKind::Equal) {
        if (Total < N) {
            // Shown while the progress is up; nothing has been written.
            Refuse(InputError::SourceTooSmall, N);
            source->Close();
            return RunEnding::Refused;
        }
        remainder = Total % N;
        PieceSize = Total / N + (remainder > 0 ? 1 : 0);
    } else if (kind_ == SplitKind::TwoPart) {
        // Beyond the end, the pieces would hold bytes that are not in the source.
        if (offset > Total) {
            Refuse(InputError::OffsetOutOfRange);
            source->Close();
            return RunEnding::Refused;
        }
        ThisSize = inputs_.FromBack ? Total - offset : offset;
    }
    // The equal and two-part pieces are known once the source's size is.
    const int64_t largestPiece = kind_ == SplitKind::Equal ? PieceSize
                                 : kind_ == SplitKind::TwoPart
                                     ? std::max(ThisSize, Total - ThisSize)
                                     : 0;
    if (largestPiece > largest) {
        Refuse(InputError::PieceTooLargeForFileSystem, largest);
        source->Close();
        return RunEnding::Refused;
    }

    host_.AddLog(std::to_string(PieceSize) + "Byte" + RunName(kind_));
    host_.AddLog(text::kReadFrom + inputs_.SourceFileName);
    host_.AddLog(text::kSaveTo + DirectoryPart(SaveDirectory));

    TransferBuffer buffer(inputs_.BufferSize);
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
    while (Done < Total) {
        if (kind_ != SplitKind::TwoPart) ThisSize = std::min(PieceSize, Total - Done);
        const std::string pieceName =
            numbering_.NextPieceName(SaveDirectory, inputs_.SourceFileName);
        outcome_.PieceNumber = numbering_.PieceNumber();
        batch_.AddBatchPiece(pieceName);
        pieceNames.push_back(pieceName);

        const Placement placement = PlacePiece(pieceName, ThisSize);
        if (placement.decision == PlacementDecision::Stop) {
            host_.AddLog(text::kStopped);
            source->Close();
            outcome_.Ending = RunEnding::Stopped;
            return RunEnding::Stopped;
        }
        if (placement.decision == PlacementDecision::Skip) {
            pieceSkipped = true;
            if (unclaimed.empty()) unclaimed = pieceName;
            buffer.HashWith(nullptr);
            // The file there counts as this piece only when it holds the piece's bytes; the next
            // piece starts after its range either way.
            const std::string piecePath = PiecePath(SaveDirectory, pieceName);
            switch (CompareKeptPiece(piecePath, ThisSize, *source, buffer, setLock)) {
                case KeptPiece::Stopped:
                    source->Close();
                    outcome_.Ending = RunEnding::Stopped;
                    return RunEnding::Stopped;
                case KeptPiece::Differs:
                    host_.AddLog(text::KeptPieceDiffers(piecePath));
                    if (differing.empty()) differing = piecePath;
                    break;
                case KeptPiece::Same:
                    break;
            }
            Done += ThisSize;
            source->Seek(Done);
            host_.UpdateProgress(Total, Done);
        } else {
            const std::string piecePath = PiecePath(SaveDirectory, pieceName);
            if (!piecePaths.empty() &&
                DirectoryPart(piecePaths.front()) != DirectoryPart(piecePath))
                oneFolder = false;
            piecePaths.push_back(piecePath);
            pieceSizes.push_back(ThisSize);
            int64_t PieceDone = 0;
            host_.AddLog("分割中... " + pieceName);
            std::unique_ptr<Stream> target = OpenTarget(streams_, piecePath, placement.mode);
            // The first piece stays locked for the whole run: another run that cuts the same set
            // meets it first and stops before it mixes its pieces with these.
            if (!setLock.Held()) setLock = target->KeepLock();
            // The bytes already in a piece that is continued count only once they were compared
            // with the source's; then they are hashed like copied ones.
            if (!SeekForResume(host_, placement.mode, PieceDone, placement.existing, *target,
                               *source, Done, Total, buffer) ||
                !TransferLoop(host_, Done, PieceDone, ThisSize, Total, *source, *target, buffer)) {
                // The piece keeps what was written; a later run can continue it.
                target->Close();
                source->Close();
                outcome_.Ending = RunEnding::Stopped;
                return RunEnding::Stopped;
            }
            // The source goes only once every piece is on the disk.
            if (inputs_.deleteSourceAfterSplit) target->Sync();
            target->Close();
            if (buffer.Hasher() != nullptr) hasher->EndPart();
        }

        if (kind_ == SplitKind::Equal) {
            ++piecesDone;
            if (piecesDone == remainder) --PieceSize;
        } else if (kind_ == SplitKind::TwoPart) {
            ThisSize = Total - ThisSize;
        }
    }

    // Finish.
    source->Close();
    // The recovery data is made and, when the source goes next, checked before it goes.
    std::string recoverySetName;
    bool recoveryMissing = false;
    if (inputs_.recoveryPieces > 0) {
        const std::string setPath = RecoverySetPathFor(SaveDirectory);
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
                    outcome_.Ending = RunEnding::Stopped;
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
    batch_.WriteBatchFile(host_, inputs_.writeRestoreBatch, inputs_.SourceFileName, SaveDirectory,
                          streams_);
    const std::string checksumPath = ChecksumPathFor(SaveDirectory);
    if (hasher && !unclaimed.empty()) {
        host_.AddLog(text::ChecksumPieceNotWritten(unclaimed));
    } else if (hasher) {
        const std::vector<std::string> digests = hasher->PartDigests();
        std::vector<ChecksumEntry> entries;
        for (size_t i = 0; i < pieceNames.size() && i < digests.size(); ++i)
            entries.push_back({digests[i], pieceNames[i]});
        entries.push_back({hasher->WholeDigest(), FileNamePart(inputs_.SourceFileName)});
        WriteChecksumFile(host_, checksumPath, entries, inputs_.SourceFileName, streams_);
    }
    if (inputs_.writeRestoreScript)
        WriteRestoreScript(host_, RestoreScriptPathFor(SaveDirectory), pieceNames,
                           inputs_.SourceFileName, checksumPath, recoverySetName, streams_);
    // Last of all, once every file of the set is written and on the disk: a failure at any of
    // them leaves the source.
    if (inputs_.deleteSourceAfterSplit) {
        if (pieceSkipped) {
            host_.AddLog(text::kSourceKeptForSkippedPiece);
        } else if (recoveryMissing) {
            host_.AddLog(text::kSourceKeptWithoutRecovery);
        } else if (sourceAtStart.size != Total ||
                   !Unchanged(sourceAtStart, inputs_.SourceFileName)) {
            host_.AddLog(text::ChangedWhileRead(inputs_.SourceFileName));
        } else {
            DeleteSourceFile(host_, inputs_.SourceFileName);
        }
    }
    outcome_.Ending = RunEnding::Finished;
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
    int64_t done = Done;
    int64_t pieceDone = 0;
    const bool finished =
        CompareLoop(host_, done, pieceDone, size, Total, source, Done, *kept, 0, buffer);
    kept->Close();
    if (!finished) return KeptPiece::Stopped;
    return pieceDone == size ? KeptPiece::Same : KeptPiece::Differs;
}

Placement SplitRun::PlacePiece(const std::string& pieceName, int64_t& ThisSize) {
    std::string& SaveDirectory = inputs_.SaveDirectory;
    TargetPlan plan;
    plan.folder = DirectoryPart(SaveDirectory);
    plan.fileName = pieceName;
    plan.size = ThisSize;
    if (kind_ == SplitKind::Normal) plan.fitToFreeSpaceUpTo = Total - Done;
    plan.checkTarget = [this](const std::string& path) {
        // Emptying the source to make one of its pieces would lose it.
        if (SameFile(path, inputs_.SourceFileName)) throw RunError(text::TargetIsSource(path));
    };
    plan.folderChanged = [this, &SaveDirectory](const TargetPlan& moved) {
        // The batch file keeps its name and follows the pieces into the new folder.
        SaveDirectory = moved.folder + FileNamePart(SaveDirectory);
        outcome_.SaveDirectory = SaveDirectory;
        host_.SetSaveTarget(SaveDirectory);
    };
    const Placement placement = PlaceTarget(host_, plan);
    ThisSize = plan.size;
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
