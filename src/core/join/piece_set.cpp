#include "core/join/piece_set.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "core/io/checksum_file.h"
#include "core/io/file_status.h"
#include "core/io/folder_names.h"
#include "core/io/header_join_line.h"
#include "core/io/regular_file.h"
#include "core/io/run_error.h"
#include "core/recovery/par2_index.h"
#include "core/run/host.h"
#include "core/text/encoding.h"
#include "core/text/messages.h"
#include "core/text/paths.h"

namespace partivo {

namespace {

enum class MemberKind { Piece, Batch, Script, Checksum, Recovery };

// The files a split writes beside its pieces, by their extension: what the user may pick instead
// of a piece. A new kind of companion joins the set here, and where it lists pieces, in
// ListedSets below.
struct Companion {
    const char* extension;
    MemberKind kind;
};
const Companion kCompanions[] = {
    {".bat", MemberKind::Batch},
    {".sh", MemberKind::Script},
    {".sha256", MemberKind::Checksum},
    {".par2", MemberKind::Recovery},
};

// A recovery volume's name carries its blocks before ".par2" ("movie.vol00+01", "movie.vol3-5"):
// the stem is what comes before them.
std::string WithoutVolumeRange(const std::string& name) {
    const size_t vol = name.rfind(".vol");
    if (vol == std::string::npos || vol == 0) return name;
    bool sign = false;
    bool digits = false;
    for (size_t i = vol + 4; i < name.size(); ++i) {
        const char c = name[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if ((c == '+' || c == '-') && digits && !sign) {
            sign = true;
            digits = false;
        } else {
            return name;
        }
    }
    return sign && digits ? name.substr(0, vol) : name;
}

// The largest batch read: far beyond any split's lines (a line holds at most 1024 bytes).
constexpr int64_t kBatchFileLimit = 16 * 1024 * 1024;
// A piece number of more digits is no piece number of a split (they count in 32 bits).
constexpr size_t kMaxPieceDigits = 10;

// ---- How pieces are named --------------------------------------------------------------------
// A piece is the batch's name with its extension replaced by a number: "movie.bat" gives
// "movie.000", "movie.001", ... The companions share the stem ("movie"). Naming that keeps the
// source's extension ("movie.avi.001") plugs in here: the stem then is the source's name.

// The number of a piece named stem + "." + digits; nothing for any other name.
std::optional<int64_t> PieceNumber(const std::string& name, const std::string& stem) {
    if (name.size() <= stem.size() + 1 || name.compare(0, stem.size(), stem) != 0 ||
        name[stem.size()] != '.')
        return std::nullopt;
    const std::string digits = name.substr(stem.size() + 1);
    if (digits.size() > kMaxPieceDigits) return std::nullopt;
    int64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The stem of a piece's name: the name without its number extension.
std::optional<std::string> PieceStem(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    const std::string stem = name.substr(0, dot);
    if (!PieceNumber(name, stem)) return std::nullopt;
    return stem;
}

// The piece of a number in the width of a neighbour's digits (a split pads its numbers to the
// width of its format; larger numbers grow).
std::string PieceNameOf(const std::string& stem, int64_t number, size_t width) {
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return stem + "." + digits;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char a = text[text.size() - tail.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != tail[i]) return false;
    }
    return true;
}

// ---- Sets that a companion lists -------------------------------------------------------------

struct ListedSet {
    std::vector<std::string> pieces;  // names beside the companion, in order, each once
    std::string sourceName;
    int64_t header = 0;              // the header the pieces after the first repeat
    std::vector<std::string> notes;  // the pieces it named more than once
};

// A list read from a companion, each piece kept at its first place: the join takes a piece once
// and a repair adds it once.
void KeepEachOnce(ListedSet& set, const std::string& companion) {
    std::vector<std::string> once;
    std::set<std::string> seen;
    for (std::string& piece : set.pieces) {
        if (seen.insert(piece).second) {
            once.push_back(std::move(piece));
        } else {
            const std::string note = text::PieceListedTwice(companion, piece);
            if (std::find(set.notes.begin(), set.notes.end(), note) == set.notes.end())
                set.notes.push_back(note);
        }
    }
    set.pieces = std::move(once);
}

// The companion of stem with extension (lower case) in folder: the name as it is there, the
// extension in any case; the lower-case one when there are several. Empty when there is none.
std::string CompanionName(const std::vector<std::string>& names, const std::string& stem,
                          const std::string& extension) {
    std::string found;
    for (const std::string& name : names) {
        if (name.size() != stem.size() + extension.size() ||
            name.compare(0, stem.size(), stem) != 0 || !EndsWithNoCase(name, extension))
            continue;
        if (name.compare(stem.size(), extension.size(), extension) == 0) return name;
        if (found.empty()) found = name;
    }
    return found;
}

std::optional<ListedSet> ReadBatchSet(const std::string& path) {
    std::string bytes;
    if (ReadRegularFile(path, kBatchFileLimit, bytes) != RegularFileStatus::Ok) return std::nullopt;
    ListedSet set;
    if (!ParseRestoreBatch(bytes, set.pieces, set.sourceName, set.header)) return std::nullopt;
    KeepEachOnce(set, FileNamePart(path));
    return set;
}

std::optional<ListedSet> ReadChecksumSet(const std::string& path) {
    if (!IsRegularFile(path)) return std::nullopt;
    ChecksumList list;
    try {
        list = ReadChecksumFile(path);
    } catch (const RunError&) {
        return std::nullopt;
    }
    // One line per piece, then the source's: a file of other lines is someone else's list.
    if (list.badLines != 0 || list.entries.size() < 2) return std::nullopt;
    ListedSet set;
    for (size_t i = 0; i + 1 < list.entries.size(); ++i) set.pieces.push_back(list.entries[i].name);
    set.sourceName = list.entries.back().name;
    KeepEachOnce(set, FileNamePart(path));
    return set;
}

// The restore script's record of the header: its line "header_bytes=N" (0 without one).
int64_t ReadScriptHeader(const std::string& path) {
    std::string bytes;
    if (ReadRegularFile(path, kBatchFileLimit, bytes) != RegularFileStatus::Ok) return 0;
    const std::string key = std::string("\n") + kScriptHeaderKey;
    const size_t at = bytes.find(key);
    if (at == std::string::npos) return 0;
    int64_t header = 0;
    for (size_t i = at + key.size(); i < bytes.size() && bytes[i] != '\n'; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9' || header > (INT64_MAX - 9) / 10) return 0;
        header = header * 10 + (bytes[i] - '0');
    }
    return header;
}

// The recovery data's index lists the pieces it covers in the order of their file ids, not of
// their numbers: they are put in the order of their names, a longer number after a shorter one
// ("movie.999" before "movie.1000"). It names no source.
std::optional<ListedSet> ReadRecoverySet(const std::string& path) {
    Par2Listing listing;
    if (ReadPar2Index(path, listing) != Par2IndexStatus::Ok || listing.files.size() < 2)
        return std::nullopt;
    ListedSet set;
    for (const Par2ListedFile& file : listing.files) set.pieces.push_back(file.name);
    for (const std::string& name : listing.repeated)
        set.notes.push_back(text::PieceListedTwice(FileNamePart(path), name));
    std::sort(set.pieces.begin(), set.pieces.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return set;
}

// The lists beside a stem, in the order they are trusted: the batch is what rebuilds the source
// on Windows, the checksum file what checks it elsewhere, the recovery data what rebuilds lost
// pieces.
std::vector<ListedSet> ListedSets(const std::string& folder, const std::string& stem) {
    const std::vector<std::string> names = FolderNames(folder);
    std::vector<ListedSet> sets;
    const std::string batch = CompanionName(names, stem, ".bat");
    const std::string checksum = CompanionName(names, stem, ".sha256");
    const std::string recovery = CompanionName(names, stem, ".par2");
    if (std::optional<ListedSet> set = batch.empty() ? std::nullopt : ReadBatchSet(folder + batch))
        sets.push_back(std::move(*set));
    if (std::optional<ListedSet> set =
            checksum.empty() ? std::nullopt : ReadChecksumSet(folder + checksum))
        sets.push_back(std::move(*set));
    if (std::optional<ListedSet> set =
            recovery.empty() ? std::nullopt : ReadRecoverySet(folder + recovery))
        sets.push_back(std::move(*set));
    return sets;
}

// The stems whose companions may list a piece of stem: the stem itself, and for a piece that
// kept the source's extension ("movie.avi.001") the batch's stem without it ("movie").
std::vector<std::string> CompanionStems(const std::string& stem, bool picked) {
    std::vector<std::string> stems{stem};
    const size_t dot = stem.rfind('.');
    if (picked && dot != std::string::npos && dot > 0) stems.push_back(stem.substr(0, dot));
    return stems;
}

// ---- Sets found by their numbers -------------------------------------------------------------

struct NumberedPiece {
    int64_t number;
    std::string name;
};

std::vector<NumberedPiece> NumberedFiles(const std::string& folder, const std::string& stem) {
    std::vector<NumberedPiece> found;
    for (const std::string& name : FolderNames(folder)) {
        const std::optional<int64_t> number = PieceNumber(name, stem);
        if (number && IsRegularFile(folder + name)) found.push_back({*number, name});
    }
    // "movie.1" and "movie.001" both say 1: the shorter name first, so the order is fixed.
    std::sort(found.begin(), found.end(), [](const NumberedPiece& a, const NumberedPiece& b) {
        return a.number != b.number ? a.number < b.number : a.name < b.name;
    });
    return found;
}

// The numbered files in the order of their numbers, each gap filled with the missing piece's
// name. Gaps that would outnumber the files found are no lost pieces but other files that happen
// to be numbered ("trip.1", "trip.2019"): then only the run of consecutive numbers that holds the
// picked file counts (the first run when a companion was picked).
std::vector<std::string> ScannedPieces(const std::vector<NumberedPiece>& found,
                                       const std::string& stem, const std::string& picked) {
    int64_t holes = 0;
    for (size_t i = 1; i < found.size(); ++i) {
        const int64_t step = found[i].number - found[i - 1].number;
        if (step > 1) holes += step - 1;
    }
    std::vector<std::string> names;
    if (holes <= static_cast<int64_t>(found.size())) {
        for (size_t i = 0; i < found.size(); ++i) {
            if (i > 0) {
                const size_t width = found[i - 1].name.size() - stem.size() - 1;
                for (int64_t n = found[i - 1].number + 1; n < found[i].number; ++n)
                    names.push_back(PieceNameOf(stem, n, width));
            }
            names.push_back(found[i].name);
        }
        return names;
    }
    std::vector<std::vector<std::string>> runs;
    for (size_t i = 0; i < found.size(); ++i) {
        if (i == 0 || found[i].number - found[i - 1].number > 1) runs.emplace_back();
        runs.back().push_back(found[i].name);
    }
    for (const std::vector<std::string>& run : runs) {
        if (std::find(run.begin(), run.end(), picked) != run.end()) return run;
    }
    return runs.front();
}

}  // namespace

std::optional<PieceSet> FindPieceSet(const std::string& path) {
    const std::string folder = DirectoryPart(path);
    const std::string name = FileNamePart(path);
    if (name.empty() || DirectoryExists(path)) return std::nullopt;

    std::string stem;
    std::string picked;  // the piece the user picked; empty for a companion
    if (std::optional<std::string> pieceStem = PieceStem(name)) {
        stem = *pieceStem;
        picked = name;
    } else {
        for (const Companion& companion : kCompanions) {
            const std::string extension = companion.extension;
            if (name.size() > extension.size() && EndsWithNoCase(name, extension)) {
                stem = name.substr(0, name.size() - extension.size());
                if (companion.kind == MemberKind::Recovery) stem = WithoutVolumeRange(stem);
                break;
            }
        }
    }
    if (stem.empty()) return std::nullopt;

    PieceSet set;
    set.folder = folder;
    set.stem = stem;
    std::vector<std::string> names;
    bool listed = false;
    std::string companionStem = stem;
    for (const std::string& candidate : CompanionStems(stem, !picked.empty())) {
        for (ListedSet& list : ListedSets(folder, candidate)) {
            if (!picked.empty() &&
                std::find(list.pieces.begin(), list.pieces.end(), picked) == list.pieces.end())
                continue;
            names = std::move(list.pieces);
            set.sourceName = std::move(list.sourceName);
            set.repeatedHeader = list.header;
            set.notes = std::move(list.notes);
            companionStem = candidate;
            listed = true;
            break;
        }
        if (listed) break;
    }
    if (!listed) {
        const std::vector<NumberedPiece> found = NumberedFiles(folder, stem);
        if (found.empty()) return std::nullopt;
        names = ScannedPieces(found, stem, picked);
        // A lone numbered file that nothing lists is a file like any other.
        if (names.size() == 1) return std::nullopt;
    }
    // Without the batch, the restore script tells what the pieces repeat.
    if (set.repeatedHeader == 0) {
        const std::string script = CompanionName(FolderNames(folder), companionStem, ".sh");
        if (!script.empty()) set.repeatedHeader = ReadScriptHeader(folder + script);
    }
    for (const std::string& piece : names) {
        set.pieces.push_back(folder + piece);
        if (!IsRegularFile(folder + piece)) set.missing.push_back(piece);
    }
    const std::vector<std::string> folderNames = FolderNames(folder);
    for (const std::string& candidate : {companionStem, stem}) {
        const std::string index = CompanionName(folderNames, candidate, ".par2");
        if (!index.empty() && IsRegularFile(folder + index)) {
            set.recoverySet = folder + index;
            break;
        }
    }
    Par2Listing listing;
    if (!set.missing.empty() && !set.recoverySet.empty() &&
        ReadPar2Index(set.recoverySet, listing) == Par2IndexStatus::Ok) {
        for (const Par2ListedFile& file : listing.files)
            if (std::find(set.missing.begin(), set.missing.end(), file.name) != set.missing.end())
                set.missingSizes[folder + file.name] = file.length;
    }
    return set;
}

ExpandedPaths ExpandPieceSets(const std::vector<std::string>& paths) {
    ExpandedPaths expanded;
    std::set<std::pair<std::string, std::string>> taken;
    // The pieces of the sets taken: a file manager hands over all of a set's files at once, and
    // each would read the folder again for the set it already brought.
    std::set<std::string> included;
    for (const std::string& path : paths) {
        if (included.count(path) != 0) continue;
        std::optional<PieceSet> set = FindPieceSet(path);
        if (!set) {
            expanded.paths.push_back(path);
            continue;
        }
        if (!taken.insert({set->folder, set->stem}).second) continue;
        included.insert(set->pieces.begin(), set->pieces.end());
        expanded.paths.insert(expanded.paths.end(), set->pieces.begin(), set->pieces.end());
        expanded.missing.insert(expanded.missing.end(), set->missing.begin(), set->missing.end());
        expanded.notes.insert(expanded.notes.end(), set->notes.begin(), set->notes.end());
        if (!set->recoverySet.empty())
            expanded.repairable.insert(expanded.repairable.end(), set->missing.begin(),
                                       set->missing.end());
        expanded.rebuiltSizes.insert(set->missingSizes.begin(), set->missingSizes.end());
    }
    return expanded;
}

namespace {

// The set whose pieces the rows are, exactly and in order.
std::optional<PieceSet> SetOfRows(const std::vector<JoinRow>& rows) {
    if (rows.empty()) return std::nullopt;
    std::optional<PieceSet> set = FindPieceSet(rows.front().path);
    if (!set || set->pieces.size() != rows.size()) return std::nullopt;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].path != set->pieces[i]) return std::nullopt;
    }
    return set;
}

}  // namespace

std::optional<std::string> ProposedJoinTarget(const std::vector<JoinRow>& rows) {
    const std::optional<PieceSet> set = SetOfRows(rows);
    if (!set) return std::nullopt;
    return set->folder + (set->sourceName.empty() ? set->stem : set->sourceName);
}

int64_t RepeatedHeaderOf(const std::vector<JoinRow>& rows) {
    const std::optional<PieceSet> set = SetOfRows(rows);
    return set ? set->repeatedHeader : 0;
}

namespace {

// A name as the batch quotes it: "%%" stands for "%". Empty when the name would reach outside
// the batch's folder.
std::string BatchName(const std::string& quoted) {
    std::string name;
    for (size_t i = 0; i < quoted.size(); ++i) {
        name += quoted[i];
        if (quoted[i] == '%' && i + 1 < quoted.size() && quoted[i + 1] == '%') ++i;
    }
    return SafeStoredName(name) == name ? name : std::string();
}

// The quoted name at pos: pos moves past its closing quote. False without one.
bool TakeQuoted(const std::string& line, size_t& pos, std::string& name) {
    if (pos >= line.size() || line[pos] != '"') return false;
    const size_t close = line.find('"', pos + 1);
    if (close == std::string::npos) return false;
    name = BatchName(line.substr(pos + 1, close - pos - 1));
    pos = close + 1;
    return !name.empty();
}

// One line: "COPY /B " names joined by "+", a blank, the target.
bool ParseCopyLine(const std::string& line, std::vector<std::string>& names, std::string& target) {
    const std::string copy = "copy /b ";
    if (line.size() < copy.size()) return false;
    for (size_t i = 0; i < copy.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != copy[i]) return false;
    }
    size_t pos = copy.size();
    for (;;) {
        std::string name;
        if (!TakeQuoted(line, pos, name)) return false;
        names.push_back(name);
        if (pos < line.size() && line[pos] == '+') {
            ++pos;
            continue;
        }
        break;
    }
    if (pos >= line.size() || line[pos] != ' ') return false;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (!TakeQuoted(line, pos, target)) return false;
    return line.find_first_not_of(' ', pos) == std::string::npos;
}

// A comment line of a batch ("REM ...", "@REM ...", ":: ..."), such as the lines on repair that
// a split with recovery data writes first.
bool IsBatchComment(const std::string& line) {
    size_t pos = line.find_first_not_of(' ');
    if (line.compare(pos, 2, "::") == 0) return true;
    if (line[pos] == '@') ++pos;
    if (line.size() < pos + 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        const char c = line[pos + i];
        if (c != "REM"[i] && c != "rem"[i]) return false;
    }
    return line.size() == pos + 3 || line[pos + 3] == ' ' || line[pos + 3] == '\t';
}

}  // namespace

bool ParseRestoreBatch(const std::string& bytes, std::vector<std::string>& pieces,
                       std::string& target) {
    int64_t header = 0;
    return ParseRestoreBatch(bytes, pieces, target, header);
}

bool ParseRestoreBatch(const std::string& bytes, std::vector<std::string>& pieces,
                       std::string& target, int64_t& header) {
    std::vector<std::string> found;
    std::string foundTarget;
    int64_t foundHeader = 0;
    for (const std::string& line : TextLines(DecodeText(bytes))) {
        if (line.find_first_not_of(' ') == std::string::npos || IsBatchComment(line)) continue;
        std::vector<std::string> names;
        std::string lineTarget;
        int64_t lineHeader = 0;
        // The pieces after the first of a set with a header: after its COPY line, for its
        // target, all with one header, and no COPY line after them.
        if (ParseHeaderJoinLine(line, lineHeader, lineTarget, names)) {
            const bool afterCopy = foundHeader == 0 && found.size() == 1;
            const bool sameHeader = foundHeader != 0 && lineHeader == foundHeader;
            if (lineTarget != foundTarget || !(afterCopy || sameHeader)) return false;
            for (const std::string& name : names) {
                if (SafeStoredName(name) != name) return false;
            }
            foundHeader = lineHeader;
            found.insert(found.end(), names.begin(), names.end());
            continue;
        }
        if (foundHeader != 0) return false;
        if (!ParseCopyLine(line, names, lineTarget)) return false;
        if (foundTarget.empty()) {
            foundTarget = lineTarget;
        } else {
            // A later line goes on from the target as the lines before left it.
            if (lineTarget != foundTarget || names.front() != foundTarget) return false;
            names.erase(names.begin());
        }
        found.insert(found.end(), names.begin(), names.end());
    }
    if (found.empty()) return false;
    pieces = std::move(found);
    target = std::move(foundTarget);
    header = foundHeader;
    return true;
}

}  // namespace partivo
