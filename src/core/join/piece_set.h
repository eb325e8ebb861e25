// A split's set on disk: the numbered pieces and the files a split writes beside them (the
// restore batch, the restore script, the checksum file). Any one of them leads to the others, so
// that the join list takes the whole set in order from whichever file the user picked, and the
// joined file is proposed under the name the set was cut from.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/join/join_list.h"

namespace partivo {

struct PieceSet {
    std::string folder;  // where the set lies, with its trailing "/"
    std::string stem;    // the name the pieces share before their number ("movie")
    // The pieces' paths in join order. A piece that the batch or the checksum file lists, or
    // whose number lies between two found pieces, is here even when it is not on disk: the join
    // then stops at it instead of leaving its bytes out.
    std::vector<std::string> pieces;
    std::vector<std::string> missing;  // the names of those pieces that are not on disk
    // The set's recovery data (its index, "movie.par2") when it lies beside the pieces; empty
    // otherwise. A join can then rebuild the missing pieces.
    std::string recoverySet;
    // The sizes the recovery data's index gives the missing pieces, by path: what they will hold
    // once rebuilt.
    std::map<std::string, int64_t> missingSizes;
    // The name of the file the pieces rebuild: the batch's COPY target or the checksum file's
    // last line; empty when neither is there.
    std::string sourceName;
    // The header a split at line ends repeated at the start of every piece after the first, as
    // the batch's PowerShell line or the restore script's "header_bytes=" records it: a join of
    // the whole set leaves it out of those pieces. 0 when the pieces are plain slices.
    int64_t repeatedHeader = 0;
    // Lines for the log: a list that named a piece more than once (the set takes it once, at its
    // first place).
    std::vector<std::string> notes;
};

// The set that path belongs to: a numbered piece ("movie.000", "movie.avi.001"), the restore
// batch ("movie.bat"), the restore script ("movie.sh"), the checksum file ("movie.sha256") or a
// file of the recovery data ("movie.par2", "movie.vol00+01.par2").
// Nothing when path is no member of a set: a numbered file that no list names and that has no
// numbered sibling, or a companion that leads to no piece. The pieces come from the batch's
// COPY lines, else from the checksum file, else from the recovery data's index, else from the
// numbered files beside path, in the
// order of their numbers; a list that does not hold the picked piece is not this piece's list.
// Every piece is named once. A companion is found whatever the case of its extension
// ("movie.BAT") and read under the name it has.
std::optional<PieceSet> FindPieceSet(const std::string& path);

// Paths as they join: each member of a set becomes its whole set, once, at the place of the
// first of its members; any other path stays as it is.
struct ExpandedPaths {
    std::vector<std::string> paths;
    std::vector<std::string> missing;  // pieces of the sets that are not on disk, by name
    // Of those, the ones whose set has recovery data beside it: the join offers to rebuild them.
    std::vector<std::string> repairable;
    std::map<std::string, int64_t> rebuiltSizes;  // of those, by path, as the sets' indexes say
    std::vector<std::string> notes;               // the sets' notes
};
ExpandedPaths ExpandPieceSets(const std::vector<std::string>& paths);

// The joined file's path to propose for rows that are exactly one set's pieces in order: the
// set's folder and the source's name (the pieces' stem when nothing names the source). Nothing
// for any other list.
std::optional<std::string> ProposedJoinTarget(const std::vector<JoinRow>& rows);

// The pieces and the target named by a restore batch's text (its bytes as read, CP932 or
// UTF-8): every "COPY /B" line's quoted names in order, the names of the lines that continue the
// target left out. False when the text is no batch of that shape: another command, a quote left
// open, lines for two targets, or a name that would reach outside the batch's folder.
bool ParseRestoreBatch(const std::string& bytes, std::vector<std::string>& pieces,
                       std::string& target);
// The same, also reading the lines that append pieces without their header (HeaderJoinLine)
// after the COPY line of the first: header receives their header's length (0 without them).
bool ParseRestoreBatch(const std::string& bytes, std::vector<std::string>& pieces,
                       std::string& target, int64_t& header);

// The header that the rows, when they are exactly one set's pieces in order, repeat after the
// first (PieceSet::repeatedHeader); 0 for any other list.
int64_t RepeatedHeaderOf(const std::vector<JoinRow>& rows);

}  // namespace partivo
