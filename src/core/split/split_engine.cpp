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
#include "core/text/byte_sizes.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace {

// The log's first line: the piece size and the kind of split, as one text (a translation puts
// the number where its language does).
std::string RunHeading(SplitKind kind, int64_t pieceSize) {
    const char* pattern = "";
    switch (kind) {
        case SplitKind::Normal:
            pattern = Tr("%sByteノーマル分割");
            break;
        case SplitKind::Equal:
            pattern = Tr("%sByte等分割");
            break;
        case SplitKind::TwoPart:
            pattern = Tr("%sByte2分割");
            break;
        case SplitKind::Lines:
            pattern = Tr("%sByte行分割");
            break;
    }
    return Fill(pattern, {std::to_string(pieceSize)});
}

// The bytes the split at line ends reads at a time to find line ends: within the memory setting,
// and small enough to stay in the processor's cache while it is searched.
constexpr int64_t kLineSearchWindow = 256 * 1024;

// The stop button, pressed while the split at line ends searched a piece's end.
struct LineSearchStopped {};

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
      commands_(host, inputs.eachPiece),
      pollingHost_(host, commands_),
      host_(inputs.eachPiece.Enabled() ? static_cast<Host&>(pollingHost_) : host),
      streams_(streams),
      naming_{inputs.extFormat, inputs.extInit, inputs.keepExtension},
      numbering_(naming_) {
    outcome_.batchPath = inputs_.batchPath;
    outcome_.pieceSize = inputs_.pieceSize;
    outcome_.pieceNumber = numbering_.PieceNumber();
}

// What a run records of its pieces while it cuts them, for the files written after them.
struct SplitRun::Pieces {
    Pieces(int64_t bufferSize, bool hashed) : buffer(bufferSize) {
        // The checksum's digests come from the copy's own reads, hashed beside it.
        if (hashed) {
            hasher.reset(new SliceHasher(std::min(buffer.BufferSize(), kHashSlice), true));
            buffer.HashWith(hasher.get());
        }
    }

    TransferBuffer buffer;
    std::unique_ptr<SliceHasher> hasher;
    std::vector<std::string> names;
    // Pieces that were left as they were found: their bytes need not be the source's.
    bool skipped = false;
    std::string unclaimed;  // the first piece this run left as it found it
    // The pieces written (or found whole), for the recovery data, which covers them in one
    // folder.
    std::vector<std::string> writtenPaths;
    std::vector<int64_t> writtenSizes;
    bool oneFolder = true;
    void NoteWritten(const std::string& path, int64_t size) {
        if (!writtenPaths.empty() && DirectoryPart(writtenPaths.front()) != DirectoryPart(path))
            oneFolder = false;
        writtenPaths.push_back(path);
        writtenSizes.push_back(size);
    }
    HeldLock setLock;
    // The first piece was sent and deleted, and its lock with it: no later piece takes it over.
    bool setLockGiven = false;
    std::string differing;  // the first piece kept as found whose bytes are not the source's
};

bool SplitRun::Refused(InputError kind, int64_t count) {
    ShowInputError(host_, kind, inputs_.sourceFileName, count);
    outcome_.ending = RunEnding::Refused;
    return false;
}

RunEnding SplitRun::Run() {
    int64_t offset = 0;   // the two-part split's cut
    int64_t largest = 0;  // the largest file the destination's file system holds
    if (!CheckInputs(offset, largest)) return RunEnding::Refused;

    Start();
    ProgressScope progress(host_);
    // Every command has ended before the progress does, on every way out.
    struct EndCommands {
        PieceCommands& commands;
        ~EndCommands() {
            try {
                commands.StopAll();
            } catch (...) {
                // A log line that cannot be written does not keep a command running.
            }
        }
    } endCommands{commands_};
    std::unique_ptr<Stream> source = streams_.OpenRead(inputs_.sourceFileName);
    total_ = source->Size();
    const FileSnapshot sourceAtStart = TakeSnapshot(inputs_.sourceFileName);
    Sizing sizing;
    if (!SizePieces(*source, offset, largest, sizing)) {
        source->Close();
        return RunEnding::Refused;
    }
    host_.AddLog(Heading());
    host_.AddLog(Tr(text::kReadFrom) + inputs_.sourceFileName);
    host_.AddLog(Tr(text::kSaveTo) + DirectoryPart(inputs_.batchPath));

    Pieces pieces(inputs_.bufferSize, inputs_.writeChecksumFile);
    const bool cut = CutPieces(*source, sizing, pieces);
    source->Close();
    if (!cut) {
        commands_.StopAll();
        outcome_.ending = RunEnding::Stopped;
        return RunEnding::Stopped;
    }
    return Finish(pieces, sourceAtStart);
}

std::string SplitRun::Heading() const {
    if (kind_ != SplitKind::Lines) return RunHeading(kind_, outcome_.pieceSize);
    const LineSplitSettings& lines = inputs_.lines;
    std::string heading;
    switch (lines.mode) {
        case LineSplitMode::UnderSize:
            heading = RunHeading(kind_, inputs_.pieceSize);
            break;
        case LineSplitMode::LineCount: {
            const auto n = static_cast<unsigned long>(lines.lineCount);
            heading = Fill(TrN("%s行ごとに行分割", "%s行ごとに行分割", n), {std::to_string(n)});
            break;
        }
        case LineSplitMode::Equal: {
            const auto n = static_cast<unsigned long>(inputs_.pieceCount);
            heading = Fill(TrN("%s個に行分割", "%s個に行分割", n), {std::to_string(n)});
            break;
        }
    }
    if (lines.csv) heading += " (CSV)";
    if (lines.header) heading += Tr(" (見出し付き)");
    return heading;
}

bool SplitRun::CheckInputs(int64_t& offset, int64_t& largest) {
    const std::string& batchPath = inputs_.batchPath;
    const std::string& source = inputs_.sourceFileName;
    if (source.empty()) return Refused(InputError::NoSourceFile);
    if (batchPath.empty()) return Refused(InputError::NoBatchTarget);
    // The split at line ends reads its source twice (to find the ends, to copy): a pipe or a
    // device would give other bytes the second time.
    if ((kind_ == SplitKind::Equal || kind_ == SplitKind::Lines) && !IsRegularFile(source))
        return Refused(InputError::SourceNotValid);
    const bool underSize =
        kind_ == SplitKind::Normal ||
        (kind_ == SplitKind::Lines && inputs_.lines.mode == LineSplitMode::UnderSize);
    // A piece size of 0 would never move the run forward, nor would 0 lines.
    if (underSize && inputs_.pieceSize <= 0) return Refused(InputError::ZeroPieceSize);
    if (kind_ == SplitKind::Lines && inputs_.lines.mode == LineSplitMode::LineCount &&
        inputs_.lines.lineCount < 1)
        return Refused(InputError::ZeroPieceSize);
    if (kind_ == SplitKind::Lines && inputs_.lines.mode == LineSplitMode::Equal &&
        inputs_.pieceCount < 1)
        throw std::invalid_argument("LineSplit: the piece count must be at least 1");
    if (kind_ == SplitKind::TwoPart && !TwoPartOffset(inputs_.cutSize, inputs_.cutUnit, offset))
        return Refused(InputError::OffsetOutOfRange);
    if (kind_ == SplitKind::Equal && inputs_.pieceCount < 1)
        throw std::invalid_argument("EqualSplit: the piece count must be at least 1");
    // The batch file is written last, after the source may have been deleted: on the path of the
    // source or of a piece it would replace the only copy of those bytes.
    if (inputs_.writeRestoreBatch) {
        if (SameFile(batchPath, source)) throw RunError(text::TargetIsSource(batchPath));
        if (NamesOwnPiece(batchPath, source, naming_))
            throw RunError(text::BatchIsPiece(batchPath));
    }
    // Recovery data is made from every piece at the end; pieces already sent and deleted would
    // be missing from it.
    if (inputs_.eachPiece.Enabled() && inputs_.eachPiece.deleteAfter && inputs_.recoveryPieces > 0)
        throw RunError(Tr(text::kDeleteAfterCommandWithRecovery));
    // Recovery data needs par2: without it the run stops before it writes anything.
    if (inputs_.recoveryPieces > 0) {
        if (FindPar2().empty()) throw RunError(text::Par2Missing());
        const std::string setPath = RecoverySetPathFor(batchPath);
        if (SameFile(setPath, source)) throw RunError(text::TargetIsSource(setPath));
    }
    // A piece that the destination's file system cannot hold (FAT's 4 GiB) is refused before
    // anything is written; a size the user chose is never changed unasked.
    largest = host_.LargestFileSize(batchPath);
    if (underSize && std::min(inputs_.pieceSize, GetFileSize64(source)) > largest)
        return Refused(InputError::PieceTooLargeForFileSystem, largest);
    return true;
}

void SplitRun::Start() {
    numbering_.ResetPieceNumber();
    outcome_.pieceNumber = numbering_.PieceNumber();
    batch_.BeginBatch();
    done_ = 0;
}

bool SplitRun::SizePieces(Stream& source, int64_t offset, int64_t largest, Sizing& sizing) {
    int64_t& pieceSize = outcome_.pieceSize;
    const int64_t count = inputs_.pieceCount;
    // A refusal here is shown while the progress is up; nothing has been written.
    if (kind_ == SplitKind::Equal) {
        if (total_ < count) return Refused(InputError::SourceTooSmall, count);
        sizing.remainder = total_ % count;
        pieceSize = total_ / count + (sizing.remainder > 0 ? 1 : 0);
    } else if (kind_ == SplitKind::TwoPart) {
        // Beyond the end, the pieces would hold bytes that are not in the source.
        if (offset > total_) return Refused(InputError::OffsetOutOfRange);
        sizing.thisSize = inputs_.fromBack ? total_ - offset : offset;
    } else if (kind_ == SplitKind::Lines) {
        linePlan_.reset(new LinePlan(inputs_.lines, inputs_.pieceSize, inputs_.pieceCount, source,
                                     total_, std::min(inputs_.bufferSize, kLineSearchWindow)));
        linePlan_->Start();
        // The search reads ahead of the copy, a whole piece of lines at a time: the pump and the
        // stop button go on meanwhile, as between two chunks.
        linePlan_->AfterEachWindow([this] {
            host_.Pump();
            if (host_.AbortRequested()) throw LineSearchStopped();
        });
    }
    // The equal and two-part pieces are known once the source's size is.
    const int64_t largestPiece = kind_ == SplitKind::Equal ? pieceSize
                                 : kind_ == SplitKind::TwoPart
                                     ? std::max(sizing.thisSize, total_ - sizing.thisSize)
                                     : 0;
    if (largestPiece > largest) return Refused(InputError::PieceTooLargeForFileSystem, largest);
    return true;
}

bool SplitRun::CutPieces(Stream& source, Sizing& sizing, Pieces& pieces) {
    int64_t& pieceSize = outcome_.pieceSize;
    int64_t& thisSize = sizing.thisSize;
    int64_t piecesDone = 0;
    while (done_ < total_) {
        // The header goes before the source's bytes of every piece but the first, which holds it
        // where it is.
        int64_t header = 0;
        if (kind_ == SplitKind::Lines) {
            std::string note;
            try {
                thisSize = linePlan_->NextEnd(done_, note) - done_;
            } catch (const LineSearchStopped&) {
                host_.AddLog(Tr(text::kStopped));
                return false;
            }
            if (!note.empty()) host_.AddLog(note);
            if (piecesDone > 0) header = linePlan_->HeaderBytes();
            source.Seek(done_);
        } else if (kind_ != SplitKind::TwoPart) {
            thisSize = std::min(pieceSize, total_ - done_);
        }
        const std::string pieceName =
            numbering_.NextPieceName(inputs_.batchPath, inputs_.sourceFileName);
        outcome_.pieceNumber = numbering_.PieceNumber();
        batch_.AddBatchPiece(pieceName);
        pieces.names.push_back(pieceName);

        const KeptPiece whole = UseWholePiece(pieceName, header, thisSize, source, pieces);
        if (whole == KeptPiece::Stopped) return false;
        if (whole == KeptPiece::Differs) {
            int64_t planned = header + thisSize;
            const Placement placement = PlacePiece(pieceName, planned);
            // Only the normal split lets the disk-change window resize a piece.
            if (kind_ == SplitKind::Normal) thisSize = planned;
            if (placement.decision == PlacementDecision::Stop) {
                host_.AddLog(Tr(text::kStopped));
                return false;
            }
            const bool goOn =
                placement.decision == PlacementDecision::Skip
                    ? KeepFoundPiece(pieceName, header, thisSize, source, pieces)
                    : WritePiece(pieceName, placement, header, thisSize, source, pieces);
            if (!goOn) return false;
        }
        if (!StartPieceCommand(pieceName, static_cast<int64_t>(pieces.names.size()), pieces)) {
            host_.AddLog(Tr(text::kStopped));
            return false;
        }

        ++piecesDone;
        if (kind_ == SplitKind::Equal) {
            if (piecesDone == sizing.remainder) --pieceSize;
        } else if (kind_ == SplitKind::TwoPart) {
            thisSize = total_ - thisSize;
        }
    }
    return true;
}

bool SplitRun::KeepFoundPiece(const std::string& pieceName, int64_t header, int64_t size,
                              Stream& source, Pieces& pieces) {
    pieces.skipped = true;
    if (pieces.unclaimed.empty()) pieces.unclaimed = pieceName;
    pieces.buffer.HashWith(nullptr);
    // The file there counts as this piece only when it holds the piece's bytes; the next piece
    // starts after its range either way.
    const std::string piecePath = PiecePath(inputs_.batchPath, pieceName);
    HeldLock notTheSetsLock;
    HeldLock& lock = pieces.setLockGiven ? notTheSetsLock : pieces.setLock;
    switch (CompareKeptPiece(piecePath, header, size, source, pieces.buffer, lock)) {
        case KeptPiece::Stopped:
            return false;
        case KeptPiece::Differs:
            host_.AddWarning(text::KeptPieceDiffers(piecePath));
            if (pieces.differing.empty()) pieces.differing = piecePath;
            break;
        case KeptPiece::Same:
            break;
    }
    done_ += size;
    source.Seek(done_);
    host_.UpdateProgress(total_, done_);
    return true;
}

bool SplitRun::WritePiece(const std::string& pieceName, const Placement& placement, int64_t header,
                          int64_t size, Stream& source, Pieces& pieces) {
    const std::string piecePath = PiecePath(inputs_.batchPath, pieceName);
    pieces.NoteWritten(piecePath, header + size);
    int64_t pieceDone = 0;
    host_.AddLog(Tr("分割中... ") + pieceName);
    std::unique_ptr<Stream> target = OpenTarget(streams_, piecePath, placement.mode);
    // The first piece stays locked for the whole run: another run that cuts the same set meets it
    // first and stops before it mixes its pieces with these.
    if (!pieces.setLock.Held() && !pieces.setLockGiven) pieces.setLock = target->KeepLock();
    // The bytes already in a piece that is continued count only once they were compared with the
    // source's; then they are hashed like copied ones.
    bool resumed = true;
    if (header > 0) {
        bool keepBody = false;
        resumed = PutHeader(placement, header, *target, source, pieces, keepBody);
        if (resumed && keepBody) {
            // The bytes after the header are compared with the source's from this piece's start.
            const int64_t kept = placement.existing - header;
            source.Seek(done_);
            target->Seek(header);
            resumed = CompareLoop(host_, done_, pieceDone, std::min(kept, size), total_, source,
                                  done_, *target, header, pieces.buffer);
            if (resumed)
                host_.AddLog(pieceDone < kept ? text::ResumeDiffers(piecePath, header + pieceDone)
                                              : text::ResumeMatches(piecePath, placement.existing));
        }
        source.Seek(done_);
        target->Seek(header + pieceDone);
    } else {
        resumed = SeekForResume(host_, placement.mode, pieceDone, placement.existing, *target,
                                source, done_, total_, pieces.buffer);
    }
    if (!resumed ||
        !TransferLoop(host_, done_, pieceDone, size, total_, source, *target, pieces.buffer)) {
        // The piece keeps what was written; a later run can continue it.
        target->Close();
        return false;
    }
    // The source goes only once every piece is on the disk. A piece's command reads it through
    // the same page cache as every other program, so it does not wait for the disk: a sync here
    // would cost the command's overlap with the next piece its whole point.
    if (inputs_.deleteSourceAfterSplit) target->Sync();
    target->Close();
    if (pieces.buffer.Hasher() != nullptr) {
        pieces.hasher->EndPart();
        // The piece is finished once its digest is, before its command may move it away.
        if (inputs_.eachPiece.Enabled()) pieces.hasher->PartDigests();
    }
    return true;
}

bool SplitRun::PutHeader(const Placement& placement, int64_t header, Stream& target, Stream& source,
                         Pieces& pieces, bool& keepBody) {
    TransferBuffer& buffer = pieces.buffer;
    // The progress counts the source's bytes: the header's copies move it only while they go.
    int64_t shown = done_;
    int64_t headerDone = 0;
    keepBody = false;
    // The header is in this piece's digest, not in the source's.
    if (buffer.Hasher() != nullptr) buffer.Hasher()->PartOnly(true);
    struct WholeAgain {
        SliceHasher* hasher;
        ~WholeAgain() {
            if (hasher != nullptr) hasher->PartOnly(false);
        }
    } wholeAgain{buffer.Hasher()};
    if (placement.mode == OpenMode::Continue) {
        const int64_t kept = std::min(placement.existing, header);
        source.Seek(0);
        target.Seek(0);
        if (!CompareLoop(host_, shown, headerDone, kept, total_, source, 0, target, 0, buffer))
            return false;
        keepBody = headerDone == header && placement.existing > header;
        if (!keepBody)
            host_.AddLog(headerDone < placement.existing
                             ? text::ResumeDiffers(target.Path(), headerDone)
                             : text::ResumeMatches(target.Path(), placement.existing));
    }
    source.Seek(headerDone);
    target.Seek(headerDone);
    while (headerDone < header) {
        CopyChunk(shown, headerDone, header, source, target, buffer);
        host_.Pump();
        if (host_.AbortRequested()) {
            host_.AddLog(Tr(text::kStopped));
            return false;
        }
    }
    return true;
}

RunEnding SplitRun::Finish(const Pieces& pieces, const FileSnapshot& sourceAtStart) {
    // The pieces' commands end before anything of the set is made from the pieces.
    if (!commands_.WaitAll()) {
        host_.AddLog(Tr(text::kStopped));
        commands_.StopAll();
        outcome_.ending = RunEnding::Stopped;
        return RunEnding::Stopped;
    }
    // The recovery data is made and, when the source goes next, checked before it goes.
    std::string recoverySetName;
    bool recoveryMissing = false;
    if (inputs_.recoveryPieces > 0) {
        switch (MakeRecoveryData(pieces, recoverySetName)) {
            case RecoveryMade::Stopped:
                host_.AddLog(Tr(text::kStopped));
                outcome_.ending = RunEnding::Stopped;
                return RunEnding::Stopped;
            case RecoveryMade::NotMade:
                recoveryMissing = true;
                break;
            case RecoveryMade::Made:
                break;
        }
    }
    if (linePlan_)
        for (const std::string& note : linePlan_->EndNotes()) host_.AddLog(note);
    WriteSetFiles(pieces, recoverySetName);
    if (!FinishCommands(pieces)) {
        host_.AddLog(Tr(text::kStopped));
        commands_.StopAll();
        outcome_.ending = RunEnding::Stopped;
        return RunEnding::Stopped;
    }
    // Last of all, once every file of the set is written and on the disk: a failure at any of
    // them leaves the source.
    if (inputs_.deleteSourceAfterSplit)
        DeleteSourceWhenWhole(pieces, recoveryMissing, sourceAtStart);
    outcome_.ending = RunEnding::Finished;
    // The set is written, but it does not give the source back: the run ends with a warning.
    if (!pieces.differing.empty()) throw RunWarning(text::KeptPieceBreaksSet(pieces.differing));
    host_.AddLog(Tr(text::kFinished));
    return RunEnding::Finished;
}

RecoveryMade SplitRun::MakeRecoveryData(const Pieces& pieces, std::string& setName) {
    const std::string setPath = RecoverySetPathFor(inputs_.batchPath);
    if (!pieces.unclaimed.empty()) {
        host_.AddWarning(text::RecoveryNotMadeSkipped(pieces.unclaimed));
        return RecoveryMade::NotMade;
    }
    if (!pieces.oneFolder) {
        host_.AddWarning(Tr(text::kRecoveryNotMadeFolders));
        return RecoveryMade::NotMade;
    }
    const RecoveryRequest request{setPath, pieces.writtenPaths, pieces.writtenSizes,
                                  inputs_.recoveryPieces, inputs_.deleteSourceAfterSplit};
    const RecoveryMade made = MakeRecoverySet(host_, request);
    if (made == RecoveryMade::Made) setName = FileNamePart(setPath);
    return made;
}

void SplitRun::WriteSetFiles(const Pieces& pieces, const std::string& recoverySetName) {
    const std::string& batchPath = inputs_.batchPath;
    const std::string& source = inputs_.sourceFileName;
    const int64_t header = linePlan_ ? linePlan_->HeaderBytes() : 0;
    batch_.NoteRecoverySet(recoverySetName);
    batch_.NoteRepeatedHeader(pieces.names.size() > 1 ? header : 0);
    batch_.WriteBatchFile(host_, inputs_.writeRestoreBatch, source, batchPath, streams_);
    const std::string checksumPath = ChecksumPathFor(batchPath);
    if (pieces.hasher && !pieces.unclaimed.empty()) {
        host_.AddWarning(text::ChecksumPieceNotWritten(pieces.unclaimed));
    } else if (pieces.hasher) {
        const std::vector<std::string> digests = pieces.hasher->PartDigests();
        std::vector<ChecksumEntry> entries;
        for (size_t i = 0; i < pieces.names.size() && i < digests.size(); ++i)
            entries.push_back({digests[i], pieces.names[i]});
        entries.push_back({pieces.hasher->WholeDigest(), FileNamePart(source)});
        WriteChecksumFile(host_, checksumPath, entries, source, streams_);
    }
    if (inputs_.writeRestoreScript)
        WriteRestoreScript(host_, RestoreScriptPathFor(batchPath), pieces.names, source,
                           checksumPath, recoverySetName, pieces.names.size() > 1 ? header : 0,
                           streams_);
    // Only these two files tell a join what to leave out of the pieces after the first.
    if (header > 0 && pieces.names.size() > 1 && !inputs_.writeRestoreBatch &&
        !inputs_.writeRestoreScript)
        host_.AddLog(Tr(text::kHeaderNotRecorded));
}

void SplitRun::DeleteSourceWhenWhole(const Pieces& pieces, bool recoveryMissing,
                                     const FileSnapshot& sourceAtStart) {
    const std::string& source = inputs_.sourceFileName;
    if (pieces.skipped) {
        host_.AddWarning(Tr(text::kSourceKeptForSkippedPiece));
    } else if (recoveryMissing) {
        host_.AddWarning(Tr(text::kSourceKeptWithoutRecovery));
    } else if (sourceAtStart.size != total_ || !Unchanged(sourceAtStart, source)) {
        host_.AddWarning(text::ChangedWhileRead(source));
    } else {
        DeleteSourceFile(host_, source);
    }
}

SplitRun::KeptPiece SplitRun::CompareKeptPiece(const std::string& path, int64_t header,
                                               int64_t size, Stream& source, TransferBuffer& buffer,
                                               HeldLock& setLock) {
    // Only a regular file of the piece's size can hold its bytes; a link there is not followed.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<int64_t>(st.st_size) != header + size)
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
    int64_t headerDone = 0;
    int64_t pieceDone = 0;
    // The kept piece is hashed by nothing (KeepFoundPiece), so its header needs no care here.
    source.Seek(0);
    bool finished =
        CompareLoop(host_, done, headerDone, header, total_, source, 0, *kept, 0, buffer);
    if (finished && headerDone == header) {
        source.Seek(done_);
        kept->Seek(header);
        finished =
            CompareLoop(host_, done, pieceDone, size, total_, source, done_, *kept, header, buffer);
    }
    kept->Close();
    if (!finished) return KeptPiece::Stopped;
    return headerDone == header && pieceDone == size ? KeptPiece::Same : KeptPiece::Differs;
}

SplitRun::KeptPiece SplitRun::UseWholePiece(const std::string& pieceName, int64_t header,
                                            int64_t size, Stream& source, Pieces& pieces) {
    const std::string piecePath = PiecePath(inputs_.batchPath, pieceName);
    SliceHasher* const hasher = pieces.buffer.Hasher();
    struct stat st;
    // An empty piece proves nothing, and a file another run holds is its to decide: both go to
    // the question (which stops at a held one). A repeated header counts in its piece's digest
    // only, which the copy's hashing keeps apart (PutHeader) and a comparison does not: such a
    // piece is asked about too when a checksum file is made.
    if (size <= 0 || (header > 0 && hasher != nullptr) || ::lstat(piecePath.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode) || static_cast<int64_t>(st.st_size) != header + size ||
        LockedByAnother(piecePath))
        return KeptPiece::Differs;
    if (SameFile(piecePath, inputs_.sourceFileName))
        throw RunError(text::TargetIsSource(piecePath));
    const int64_t start = done_;
    // The comparison's lock is this run's only once the piece is; a lock kept on a file that is
    // written anew next would stand in the way of the writer's own.
    HeldLock lock;
    // Compared without hashing first: a piece that differs halfway must not leave its equal
    // bytes in the checksum's digests.
    pieces.buffer.HashWith(nullptr);
    KeptPiece found = CompareKeptPiece(piecePath, header, size, source, pieces.buffer, lock);
    pieces.buffer.HashWith(hasher);
    if (found == KeptPiece::Same && hasher != nullptr) {
        // The digests need the bytes once more; they come from the page cache as a rule.
        source.Seek(start);
        HeldLock again;
        found = CompareKeptPiece(piecePath, header, size, source, pieces.buffer, again);
        if (found == KeptPiece::Differs) throw RunError(text::ChangedWhileRead(piecePath));
        if (found == KeptPiece::Same) hasher->EndPart();
    }
    if (found == KeptPiece::Stopped) {
        host_.AddLog(Tr(text::kStopped));
        return found;
    }
    if (found == KeptPiece::Differs) {
        source.Seek(start);
        host_.UpdateProgress(total_, done_);
        return found;
    }
    // A whole first piece holds the set's lock as a written one does, shared as a reader's.
    if (!pieces.setLock.Held() && !pieces.setLockGiven) pieces.setLock = std::move(lock);
    // The source may go once every piece is on the disk: this one too.
    if (inputs_.deleteSourceAfterSplit) {
        std::unique_ptr<Stream> kept = streams_.OpenRead(piecePath);
        kept->Sync();
        kept->Close();
    }
    host_.AddLog(text::WholePieceFound(piecePath));
    pieces.NoteWritten(piecePath, header + size);
    done_ += size;
    source.Seek(done_);
    host_.UpdateProgress(total_, done_);
    return found;
}

bool SplitRun::StartPieceCommand(const std::string& pieceName, int64_t index, Pieces& pieces) {
    if (!inputs_.eachPiece.Enabled()) return true;
    // The count as far as it is known now: a disk change may resize the normal split's pieces,
    // and the split at line ends knows its pieces only as it finds their ends (its equal mode
    // makes at most the count asked for), so it tells the pieces so far.
    int64_t count = index;
    if (kind_ == SplitKind::Equal ||
        (kind_ == SplitKind::Lines && inputs_.lines.mode == LineSplitMode::Equal)) {
        count = inputs_.pieceCount;
    } else if (kind_ == SplitKind::TwoPart) {
        count = 2;
    } else if (kind_ == SplitKind::Normal && outcome_.pieceSize > 0) {
        const int64_t left = total_ - done_;
        count += left / outcome_.pieceSize + (left % outcome_.pieceSize > 0 ? 1 : 0);
    }
    PieceCommandJob job;
    job.path = PiecePath(inputs_.batchPath, pieceName);
    job.index = index;
    job.count = count;
    job.source = inputs_.sourceFileName;
    job.deleteAfter = inputs_.eachPiece.deleteAfter;
    // The set's lock lies on the first piece: once that piece is sent and deleted, the lock
    // could guard nothing, and held open it would keep the piece's room on the disk.
    if (job.deleteAfter && index == 1 && pieces.setLock.Held())
        job.releaseBeforeDelete = [&pieces] {
            pieces.setLock = HeldLock();
            pieces.setLockGiven = true;
        };
    return commands_.Start(job);
}

bool SplitRun::FinishCommands(const Pieces& pieces) {
    if (!inputs_.eachPiece.Enabled()) return true;
    // The set's own files travel with the pieces; they stay here, as they name every piece.
    const std::string& batchPath = inputs_.batchPath;
    std::vector<std::string> setFiles;
    if (inputs_.writeRestoreBatch) setFiles.push_back(batchPath);
    if (inputs_.writeRestoreScript) setFiles.push_back(RestoreScriptPathFor(batchPath));
    if (pieces.hasher && pieces.unclaimed.empty()) setFiles.push_back(ChecksumPathFor(batchPath));
    for (const std::string& path : setFiles) {
        if (!IsRegularFile(path)) continue;
        PieceCommandJob job;
        job.path = path;
        job.index = 0;
        job.count = static_cast<int64_t>(pieces.names.size());
        job.source = inputs_.sourceFileName;
        if (!commands_.Start(job)) return false;
    }
    return commands_.WaitAll();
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

SplitOutcome LineSplit(const SplitInputs& inputs, Host& host, StreamFactory& streams) {
    SplitRun run(SplitKind::Lines, inputs, host, streams);
    run.Run();
    return run.Outcome();
}

}  // namespace partivo
