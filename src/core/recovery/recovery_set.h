// Recovery data: a PAR2 set beside the pieces (movie.par2, movie.vol00+28.par2) that rebuilds
// pieces lost or damaged on the way. The set covers the pieces themselves, so that any PAR2
// program repairs the files that travelled, and the batch, the script and the join work on the
// repaired pieces as they are. The work is done by par2 (par2cmdline), run as a child process;
// this is the stage of a run that drives it: the set's numbers, its progress, a stop, a failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/run/child_process.h"
#include "core/run/host.h"
#include "core/text/translate.h"

namespace partivo {

// The program and the package that brings it.
inline const char* const kPar2Program = "par2";
inline const char* const kPar2Package = "par2";

// The numbers of a set over pieces of the given sizes that rebuilds any pieces whole ones.
struct RecoveryPlan {
    int64_t blockSize = 0;       // bytes, a multiple of 4
    int64_t sourceBlocks = 0;    // blocks of the pieces (each piece's last one padded)
    int64_t recoveryBlocks = 0;  // pieces × the blocks of the largest piece, plus the margin
    int64_t recoveryFiles = 0;   // one volume per piece it rebuilds
    int64_t memoryMiB = 0;       // par2's -m
    int pieces = 0;              // whole pieces it rebuilds (at most the pieces there are)
};

// The largest block: measured for 1 GiB in 10 pieces (bench/recovery_block_bench.sh).
constexpr int64_t kRecoveryBlockSize = 4 * 1024 * 1024;
// Smaller pieces get smaller blocks, this many a piece: a flipped byte then costs a twentieth of
// a piece, not a whole one, and the margin is a part of a piece.
constexpr int64_t kBlocksPerPiece = 20;
// par2's memory: every recovery block at once up to this, in passes over the pieces above it
// (measured: -m32 for a set of 112 MiB took 14 % more processor time than one pass).
constexpr int64_t kMaxPar2MemoryMiB = 256;
// PAR2 numbers at most 32768 source blocks and 65535 recovery blocks.
constexpr int64_t kMaxSourceBlocks = 32768;
constexpr int64_t kMaxRecoveryBlocks = 65535;

// The plan, or false when no set can cover the pieces (no byte in them, or more pieces than
// PAR2 has blocks).
bool PlanRecovery(const std::vector<int64_t>& pieceSizes, int pieces, RecoveryPlan& plan);

// The set that goes with a batch path: its folder and base name, ".par2".
std::string RecoverySetPathFor(const std::string& batchPath);

// The path of par2, or "" when it is not installed.
std::string FindPar2();

// What a split asks of the stage.
struct RecoveryRequest {
    std::string setPath;                  // folder + base + ".par2"
    std::vector<std::string> piecePaths;  // every piece, in setPath's folder
    std::vector<int64_t> pieceSizes;
    int pieces = 1;      // whole pieces to rebuild, 1 to 9
    bool check = false;  // check the set once it is in place (par2 v): the source goes next
};

enum class RecoveryMade { Made, NotMade, Stopped };

// Makes the set: asks ConfirmOverwrite for setPath when something is there (No: NotMade, with a
// log line; Cancel: Stopped), has par2 write it into a temporary folder beside the pieces while
// its progress shows, then moves it into place, replacing the volumes of an older set of the
// name, and checks it when asked. A stop ends par2 and removes what it had written (Stopped).
// par2 missing, failing, or finding the set faulty raises RunError with its reason; nothing is
// deleted then, and no half-made set is left.
RecoveryMade MakeRecoverySet(Host& host, const RecoveryRequest& request);

// One file of a set as a check or repair found it.
enum class PieceState { Whole, Missing, Damaged, Repaired };

struct SetCheck {
    std::string setPath;
    std::vector<std::pair<std::string, PieceState>> files;  // in the order par2 reported them
    bool repairNeeded = false;
    bool repairPossible = false;
    bool repaired = false;      // a repair ran and par2 found every file whole afterwards
    int64_t blocksMissing = 0;  // the recovery blocks a repair lacks
    bool AllWhole() const;
    std::vector<std::string> Named(PieceState state) const;
};

// The files of a set that par2 is given, once checked.
struct SetFiles {
    std::vector<std::string> listed;   // the names the index lists, each once
    std::vector<std::string> volumes;  // the set's other .par2 files par2 reads, beside the index
    std::vector<std::string> notes;    // log lines: the .par2 files passed over, and why
};

// The set's files checked before par2 sees them, read whole as par2 reads them: the index and
// every other "base.*.par2" beside it must each hold packets of one set, and every file
// description in them must name a plain file name; the index, those files and every listed file
// that exists must be regular files, not links or FIFOs. RunError otherwise, naming the file. A
// .par2 file far larger than the set can use, of another set, or without packets is passed over
// (a note says why): par2 is never given it.
SetFiles CheckSetFiles(const std::string& setPath);

// par2 v (repair false) or par2 r (repair true) over the set, with its progress, each file's
// state logged. Stopped when the user stopped it (nothing more is done); RunError when par2 is
// missing, fails in a way that says nothing about the files, or the set is refused by
// CheckSetFiles. par2 sees only the files CheckSetFiles passed: the index and the volumes are
// given to it from a folder of links of its own. After a repair, a name in the set's folder that
// was not there before, other than a listed name or par2's backup of one (NAME.1), is a RunError.
// A repair that is not possible is reported in check, not raised.
RunEnding CheckRecoverySet(Host& host, const std::string& setPath, bool repair, SetCheck& check);

namespace text {
std::string Par2Missing();           // a split that asks for recovery data
std::string Par2MissingForRepair();  // repair
std::string RecoveryCreating(const std::string& setName);
std::string RecoveryNotMadeSkipped(const std::string& pieceName);
inline const char* const kRecoveryNotMadeFolders =
    TrNoop("分割ファイルが複数のフォルダに分かれたので、リカバリデータは作成しません。");
inline const char* const kSourceKeptWithoutRecovery =
    TrNoop("リカバリデータを作成していないので、元ファイルは削除しません。");
// par2 failed: how it ended (its exit code, or the signal that stopped it) and what it said last.
std::string RecoveryFailed(const std::string& what, const ChildResult& result,
                           const std::string& reason);
std::string PieceWhole(const std::string& name);
std::string PieceMissing(const std::string& name);
std::string PieceDamaged(const std::string& name);
std::string PieceRepaired(const std::string& name);
std::string RepairImpossible(int64_t blocksMissing);
std::string SetFileRefused(const std::string& path);
std::string SetMixed(const std::string& path);
std::string SetNameOutside(const std::string& path, const std::string& name);
std::string VolumeTooLarge(const std::string& name, int64_t size);
std::string VolumeOfAnotherSet(const std::string& name);
std::string VolumeUnreadable(const std::string& name);
std::string RepairLeftStranger(const std::string& name);
}  // namespace text

}  // namespace partivo
