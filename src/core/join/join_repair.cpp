/*
 * Decides whether a join may start when recovery data lies beside its first row, and brings the
 * rows up to date after a repair. RepairBeforeJoin goes from the cheapest test to the dearest: is
 * there a set, is par2 installed, are the set's files acceptable, does the set cover a row, and
 * only then the check, the question and the repair. Finished lets the join go on, Stopped ends it,
 * and a RunError refuses it. The rows change only after a repair that left every piece whole.
 */
#include "core/join/join_repair.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "core/io/run_error.h"
#include "core/recovery/recovery_set.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace text {
std::string JoinNotRepairable(const std::string& setName) {
    return Fill(Tr("分割ファイルが欠けているか壊れていて、リカバリデータ %s "
                   "でも修復できないので、結合しません。\r\nファイルは削除も変更もしていません。"),
                {setName});
}
std::string JoinSetRefused(const std::string& setName) {
    return Fill(Tr("結合しませんでした。リカバリデータを使わずに結合するときは、%s "
                   "を別のフォルダに移してください。"),
                {setName});
}
std::string PieceAddedToJoin(const std::string& name) {
    return Fill(Tr("修復した分割ファイル %s を結合に加えます。"), {name});
}
}  // namespace text

namespace {

// The order of the pieces of one split: by the number of their extension.
struct PieceKey {
    std::string stem;
    size_t digits = 0;
    // Digits without leading zeros, kept as text so that a number of any length compares without
    // overflow. Of two such numbers the shorter is the smaller: "999" comes before "1000", which
    // plain text order would reverse.
    std::string number;
    bool operator<(const PieceKey& other) const {
        if (stem != other.stem) return stem < other.stem;
        if (number.size() != other.number.size()) return number.size() < other.number.size();
        return number < other.number;
    }
    bool operator==(const PieceKey& other) const {
        return stem == other.stem && number == other.number;
    }
};

// A piece name "stem.<digits>"; false for anything else.
bool KeyOf(const std::string& name, PieceKey& key) {
    // The last dot counts, so "movie.avi.007" gives the stem "movie.avi" and the number "7".
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return false;
    const std::string digits = name.substr(dot + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    key.stem = name.substr(0, dot);
    const size_t first = digits.find_first_not_of('0');
    // A number of zeros alone would strip to nothing; "movie.000" therefore gets "0" and sorts
    // before "movie.001".
    key.number = first == std::string::npos ? "0" : digits.substr(first);
    key.digits = digits.size();
    return true;
}

std::string DamageLines(const SetCheck& check) {
    std::string lines;
    // Pieces in any other state add no line, and the line break goes before each line but the
    // first, so the text has none at its end.
    for (const auto& file : check.files) {
        if (file.second == PieceState::Missing)
            lines += (lines.empty() ? "" : "\r\n") + text::PieceMissing(file.first);
        if (file.second == PieceState::Damaged)
            lines += (lines.empty() ? "" : "\r\n") + text::PieceDamaged(file.first);
    }
    return lines;
}

// After a repair: pieces that the list lacked come in at their places, when the list is made of
// pieces of the set alone, in their order.
void AddRepairedPieces(Host& host, std::vector<JoinRow>& rows, const std::string& folder,
                       const std::vector<std::string>& listed) {
    // The first loop proves that the rows fit the set, the second that the set is one split; a
    // return from either leaves the rows as they were. The caller must pass at least one row,
    // because keys.front() is read below.
    std::set<std::string> inRows;
    std::vector<PieceKey> keys;
    for (const JoinRow& row : rows) {
        PieceKey key;
        if (DirectoryPart(row.path) != folder || !KeyOf(row.Name(), key) ||
            std::find(listed.begin(), listed.end(), row.Name()) == listed.end())
            return;
        // Strictly rising order is required. Rows the user put in another order, a piece listed
        // twice, or "movie.1" followed by "movie.001" (equal keys) keep the list as it is.
        if (!keys.empty() && !(keys.back() < key)) return;
        keys.push_back(key);
        inRows.insert(row.Name());
    }
    std::vector<std::pair<PieceKey, std::string>> pieces;
    for (const std::string& name : listed) {
        PieceKey key;
        if (!KeyOf(name, key) || key.stem != keys.front().stem) return;
        pieces.emplace_back(key, name);
    }
    // Sorted by key, with the name deciding between equal numbers, since the set may list its
    // pieces in another order.
    std::sort(pieces.begin(), pieces.end());
    std::vector<JoinRow> all;
    for (const auto& piece : pieces) {
        if (inRows.count(piece.second) == 0) host.AddLog(text::PieceAddedToJoin(piece.second));
        // Every row is made anew, so the sizes are current and no row is selected or focused. Rows
        // movie.000 and movie.002 with a set of 000 to 002 become three rows, and movie.001 is
        // logged as added.
        all.push_back(MakeJoinRow(folder + piece.second));
    }
    rows = all;
}

}  // namespace

RunEnding RepairBeforeJoin(Host& host, std::vector<JoinRow>& rows, bool required) {
    if (rows.empty()) return RunEnding::Finished;
    const std::string setPath = ChangeExtension(rows.front().path, ".par2");
    struct stat st;
    // lstat does not follow links, so a link of that name counts as a set even when its target is
    // gone, and goes on to the file checks below.
    if (::lstat(setPath.c_str(), &st) != 0) return RunEnding::Finished;
    const std::string setName = FileNamePart(setPath);
    // Looked for only once a set is there, so a join without recovery data does not depend on
    // par2.
    if (FindPar2().empty()) {
        if (required) throw RunError(text::Par2MissingForRepair());
        host.AddWarning(
            Fill(Tr("リカバリデータ %s がありますが、par2 がないので使いません。"), {setName}));
        return RunEnding::Finished;
    }
    // A set whose files cannot be trusted (a piece that is a link, a FIFO) stops the join before
    // it writes: joined through the link, the file could be wrong with nothing to say so.
    std::vector<std::string> listed;
    try {
        listed = CheckSetFiles(setPath).listed;
    } catch (const RunError& error) {
        throw RunError(std::string(error.what()) + "\r\n" + text::JoinSetRefused(setName));
    }
    // A set of other files of the name says nothing about this join.
    const std::string folder = DirectoryPart(setPath);
    // One row that the set lists in the same folder is enough to have the set checked.
    bool covers = false;
    for (const JoinRow& row : rows) {
        covers = covers || (DirectoryPart(row.path) == folder &&
                            std::find(listed.begin(), listed.end(), row.Name()) != listed.end());
    }
    if (!covers) return RunEnding::Finished;

    SetCheck check;
    // false only checks the pieces; the later call with true repairs them.
    if (CheckRecoverySet(host, setPath, false, check) == RunEnding::Stopped)
        return RunEnding::Stopped;
    if (check.AllWhole()) return RunEnding::Finished;
    // Refused before the question is asked, as a yes could not be carried out.
    if (!check.repairPossible) throw RunError(text::JoinNotRepairable(setName));
    // A no is not a stop: the join goes on with the pieces as they are, and the log says so.
    if (!host.AskRepair(setPath, DamageLines(check))) {
        host.AddWarning(Tr("修復せずに結合します。"));
        return RunEnding::Finished;
    }
    SetCheck repair;
    if (CheckRecoverySet(host, setPath, true, repair) == RunEnding::Stopped)
        return RunEnding::Stopped;
    // The state after the repair decides, not the mere end of the run.
    if (!repair.AllWhole()) throw RunError(text::JoinNotRepairable(setName));
    // Done before AddRepairedPieces, which may return without touching the rows; their old sizes
    // could date from before the repair.
    for (JoinRow& row : rows) row.sizeText = MakeJoinRow(row.path).sizeText;
    AddRepairedPieces(host, rows, folder, listed);
    return RunEnding::Finished;
}

}  // namespace partivo
