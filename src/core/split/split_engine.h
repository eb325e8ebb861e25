// The split engines: the normal split (pieces of one size), the equal split (N pieces whose sizes
// differ by at most one byte), the two-part split (two pieces cut at an offset) and the split at
// line ends (pieces that end after a line or CSV record, perhaps each with the file's header).
// They are one split run that differs only in its checks, its piece sizes and the disk-change
// window's size option.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/io/chunk_copy.h"
#include "core/io/file_lock.h"
#include "core/io/stream_factory.h"
#include "core/recovery/recovery_set.h"
#include "core/run/host.h"
#include "core/run/piece_commands.h"
#include "core/run/placement.h"
#include "core/split/batch.h"
#include "core/split/line_plan.h"
#include "core/text/naming.h"

namespace partivo {

// What a split reads when it starts: the main window's shared state and settings.
struct SplitInputs {
    std::string sourceFileName;
    // The restore batch file's path: its folder receives the pieces, its name names them.
    std::string batchPath;
    // Normal split: the piece size. Two-part split: the information line's value, only logged
    // (CutHurfFirstSize, split/piece_math.h). The equal split computes its own.
    int64_t pieceSize = 0;
    std::string extFormat = "000";  // the piece extension's least number of digits, as zeros
    int32_t extInit = 0;            // the number of the first piece
    // movie.avi.001: the source's extension stays before the number (PieceNaming).
    bool keepExtension = false;
    int64_t bufferSize = 1048576;         // bytes per chunk
    bool deleteSourceAfterSplit = false;  // delete the source after a finished split
    bool writeRestoreBatch = true;        // write the restore batch file
    // NAME.sha256 and NAME.sh beside the batch path (also when the batch file itself is off).
    bool writeChecksumFile = false;
    bool writeRestoreScript = false;
    // Recovery data (NAME.par2 and its volumes, made by par2) that rebuilds this many lost or
    // damaged pieces; 0 for none.
    int recoveryPieces = 0;
    // Equal split and the split at line ends in equal pieces: the piece count (2 to 100000).
    int64_t pieceCount = 2;
    // The split at line ends: its mode (with pieceSize or pieceCount), CSV and header.
    LineSplitSettings lines;
    // Two-part split: the offset is cutSize × 1024^cutUnit (cutUnit 0 "B" to 3 "GB"), counted
    // from the back when fromBack.
    int64_t cutSize = 1;
    int cutUnit = 1;
    bool fromBack = false;
    // A command run for each finished piece (and, at the end, for the set's own files).
    PieceCommandSettings eachPiece;
};

// Where a run left the shared state.
struct SplitOutcome {
    RunEnding ending = RunEnding::Refused;
    std::string batchPath;    // the last destination used (a disk change may have moved it)
    int64_t pieceSize = 0;    // the equal split leaves q (or q + 1 when it ended early)
    int32_t pieceNumber = 0;  // advanced by one per piece begun, skipped pieces included
};

enum class SplitKind { Normal, Equal, TwoPart, Lines };

// One split run. Platform errors (a file that cannot be opened, created, read or written) raise
// RunError after every stream is closed and EndProgress has run; the source is then kept and no
// batch file is written. Outcome() tells where the run stood, also after an error.
class SplitRun {
  public:
    SplitRun(SplitKind kind, const SplitInputs& inputs, Host& host,
             StreamFactory& streams = DefaultStreamFactory());
    RunEnding Run();
    const SplitOutcome& Outcome() const { return outcome_; }

  private:
    struct Pieces;
    // The sizes the run cuts by besides outcome_.pieceSize: the two-part split's current piece,
    // the equal split's remainder r (its first r pieces are one byte larger).
    struct Sizing {
        int64_t thisSize = 0;
        int64_t remainder = 0;
    };

    // The steps of Run, in order. A step that returns false has ended the run: refused (and
    // shown) or stopped.

    // Checks, before anything is shown or opened; offset is the two-part cut, largest the largest
    // file the destination's file system holds.
    bool CheckInputs(int64_t& offset, int64_t& largest);
    void Start();  // numbering and batch from the beginning
    // The equal and two-part pieces, once the source's size (total_) is known.
    // The split at line ends reads the source's start for its header there.
    bool SizePieces(Stream& source, int64_t offset, int64_t largest, Sizing& sizing);
    // Every piece in turn: named, placed, then written or kept as found.
    bool CutPieces(Stream& source, Sizing& sizing, Pieces& pieces);
    // size counts the source's bytes of the piece; header the bytes of the source's start put
    // before them (the split at line ends with its header option, from the second piece on).
    bool KeepFoundPiece(const std::string& pieceName, int64_t header, int64_t size, Stream& source,
                        Pieces& pieces);
    bool WritePiece(const std::string& pieceName, const Placement& placement, int64_t header,
                    int64_t size, Stream& source, Pieces& pieces);
    // The header of a piece: copied, or in a continued piece compared first and copied from the
    // first byte that differs. keepBody tells whether the piece's bytes after it may still be
    // the run's (the whole header matched and the piece goes on). False after a stop.
    bool PutHeader(const Placement& placement, int64_t header, Stream& target, Stream& source,
                   Pieces& pieces, bool& keepBody);
    // After the last piece: the recovery data, the set's files, the source's deletion.
    RunEnding Finish(const Pieces& pieces, const FileSnapshot& sourceAtStart);
    RecoveryMade MakeRecoveryData(const Pieces& pieces, std::string& setName);
    void WriteSetFiles(const Pieces& pieces, const std::string& recoverySetName);
    void DeleteSourceWhenWhole(const Pieces& pieces, bool recoveryMissing,
                               const FileSnapshot& sourceAtStart);

    // The placement step for one piece; a disk change moves the batch path and may resize the
    // piece (thisSize).
    Placement PlacePiece(const std::string& pieceName, int64_t& thisSize);
    // The user's command for a finished piece; false when the user stopped while it waited for
    // an earlier one.
    bool StartPieceCommand(const std::string& pieceName, int64_t index, Pieces& pieces);
    // The command for the batch, the script and the checksum file once they are written, then
    // the end of every command; false after a stop.
    bool FinishCommands(const Pieces& pieces);
    // Shows the refusal and notes it in the outcome; false, for the step that ends there.
    bool Refused(InputError kind, int64_t count = 0);
    enum class KeptPiece { Same, Differs, Stopped };
    // A regular file of the piece's size already at the piece's place that holds the source's
    // bytes there is the piece: it is left as it is and counted as written, with no question
    // (Same). Differs leaves the source and the counts where they were, for the question.
    KeptPiece UseWholePiece(const std::string& pieceName, int64_t header, int64_t size,
                            Stream& source, Pieces& pieces);
    // A piece left as it was found (the overwrite question answered No) is compared with the
    // source's size bytes from done_ on; source stands anywhere afterwards. Takes setLock for the
    // kept file when the run holds none yet.
    KeptPiece CompareKeptPiece(const std::string& path, int64_t header, int64_t size,
                               Stream& source, TransferBuffer& buffer, HeldLock& setLock);
    // The first line of the log, which says what the run does.
    std::string Heading() const;

    SplitKind kind_;
    SplitInputs inputs_;
    // The commands are followed from the run's own pump, so host_ is the polling host when a
    // command is set.
    PieceCommands commands_;
    CommandPollingHost pollingHost_;
    Host& host_;
    StreamFactory& streams_;
    SplitOutcome outcome_;
    PieceNaming naming_;
    PieceNumbering numbering_;
    RestoreBatch batch_;
    // The split at line ends: where its pieces end, once the source is open.
    std::unique_ptr<LinePlan> linePlan_;
    int64_t total_ = 0;
    int64_t done_ = 0;
};

SplitOutcome NormalSplit(const SplitInputs& inputs, Host& host,
                         StreamFactory& streams = DefaultStreamFactory());
SplitOutcome EqualSplit(const SplitInputs& inputs, Host& host,
                        StreamFactory& streams = DefaultStreamFactory());
SplitOutcome TwoPartSplit(const SplitInputs& inputs, Host& host,
                          StreamFactory& streams = DefaultStreamFactory());
SplitOutcome LineSplit(const SplitInputs& inputs, Host& host,
                       StreamFactory& streams = DefaultStreamFactory());

}  // namespace partivo
