/*
 * Checks how one picked file leads to the whole set of pieces it belongs to, and how a restore
 * batch is read back. WriteSet puts pieces and chosen companions into a TempDir, and FindPieceSet
 * must then return the pieces in order, the source's name and what is missing. ExpandPieceSets
 * does the same for a list of picked paths, and ProposedJoinTarget goes from the join's rows back
 * to a target name. The last tests pair RestoreBatch, which writes the batch, with
 * ParseRestoreBatch, which must return the same names or refuse the text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/io/checksum_file.h"
#include "core/io/file_status.h"
#include "core/io/folder_names.h"
#include "core/join/piece_set.h"
#include "core/split/batch.h"
#include "core/split/shell_script.h"
#include "core/text/messages.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::TempDir;
using testing::WriteFile;

// A split's set as the split writes it: the pieces, and the companions asked for, with the
// writers' own bytes.
struct SetOnDisk {
    bool batch = true;
    bool script = true;
    bool checksum = true;
};

// Each piece holds its own name as content, so "movie.000" is 9 bytes long. The source is named in
// the lists but never created. Leaving out the last argument writes all three companions; {false,
// false, false} leaves bare pieces.
void WriteSet(const TempDir& dir, const std::string& stem, const std::vector<std::string>& pieces,
              const std::string& source, SetOnDisk with = {}) {
    std::vector<ChecksumEntry> entries;
    for (const std::string& piece : pieces) {
        WriteFile(dir / piece, piece);
        // The digests are repeated letters that do not match the contents, so a set has to be
        // found by names and not by verifying sums.
        entries.push_back({std::string(64, 'a'), piece});
    }
    // The source's entry comes after the pieces, and the finder has to tell it from them: it
    // becomes sourceName and not a fourth piece.
    entries.push_back({std::string(64, 'b'), source});
    if (with.batch) {
        RestoreBatch batch;
        batch.BeginBatch();
        for (const std::string& piece : pieces) batch.AddBatchPiece(piece);
        WriteFile(dir / (stem + ".bat"), batch.BatchFileBytes(source));
    }
    if (with.script)
        WriteFile(dir / (stem + ".sh"), RestoreScriptText(pieces, source, stem + ".sha256"));
    if (with.checksum) WriteFile(dir / (stem + ".sha256"), ChecksumFileText(entries));
}

// Strips the folder, slash included, so that results compare as bare names. A path outside dir is
// kept whole and therefore fails the comparison visibly.
std::vector<std::string> Names(const std::vector<std::string>& paths, const TempDir& dir) {
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(path.compare(0, dir.path().size(), dir.path()) == 0
                            ? path.substr(dir.path().size())
                            : path);
    return names;
}

const std::vector<std::string> kThree = {"movie.000", "movie.001", "movie.002"};

// One row: the companions on disk, the member picked, and the pieces and source name expected. An
// empty source means that the set is found but its source's name is not known.
struct MemberCase {
    const char* name;
    SetOnDisk with;
    const char* picked;
    std::vector<std::string> pieces;
    const char* source;
};

class PieceSetMember : public ::testing::TestWithParam<MemberCase> {};

// Any member leads to the whole set in order and to the source's name, from whichever list is
// there.
TEST_P(PieceSetMember, LeadsToTheWholeSet) {
    const MemberCase& c = GetParam();
    TempDir dir;
    WriteSet(dir, "movie", kThree, "movie.avi", c.with);
    // A file with another stem in the same folder, which must not slip into the set.
    WriteFile(dir / "other.000", "x");
    const std::optional<PieceSet> set = FindPieceSet(dir / c.picked);
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->folder, dir.path());
    EXPECT_EQ(Names(set->pieces, dir), c.pieces);
    EXPECT_EQ(set->sourceName, c.source);
    EXPECT_TRUE(set->missing.empty());
}

// An empty {} takes the defaults of SetOnDisk, so the first five rows have all three companions.
// With the script alone the pieces are found but the source's name stays empty, as it does for
// bare pieces.
INSTANTIATE_TEST_SUITE_P(
    Members, PieceSetMember,
    ::testing::Values(
        MemberCase{"first_piece", {}, "movie.000", kThree, "movie.avi"},
        MemberCase{"last_piece", {}, "movie.002", kThree, "movie.avi"},
        MemberCase{"batch", {}, "movie.bat", kThree, "movie.avi"},
        MemberCase{"script", {}, "movie.sh", kThree, "movie.avi"},
        MemberCase{"checksum", {}, "movie.sha256", kThree, "movie.avi"},
        MemberCase{
            "checksum_without_batch", {false, false, true}, "movie.sha256", kThree, "movie.avi"},
        MemberCase{
            "piece_with_checksum_only", {false, false, true}, "movie.001", kThree, "movie.avi"},
        MemberCase{"script_alone_finds_the_pieces", {false, true, false}, "movie.sh", kThree, ""},
        MemberCase{"pieces_alone", {false, false, false}, "movie.001", kThree, ""}),
    [](const ::testing::TestParamInfo<MemberCase>& row) { return row.param.name; });

// Sorted as text, "big.1000" would come before "big.998"; the pieces must follow the value of
// their numbers.
TEST(PieceSet, NumberOrderPastTheFormatWidth) {
    TempDir dir;
    WriteSet(dir, "big", {"big.998", "big.999", "big.1000", "big.1001"}, "big.iso",
             {false, false, false});
    const std::optional<PieceSet> set = FindPieceSet(dir / "big.1000");
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(Names(set->pieces, dir),
              (std::vector<std::string>{"big.998", "big.999", "big.1000", "big.1001"}));
}

// A lost piece stays in its place, so that the join stops at it instead of leaving it out.
TEST(PieceSet, MissingPiecesKeepTheirPlace) {
    TempDir dir;
    WriteSet(dir, "movie", {"movie.000", "movie.001", "movie.003"}, "movie.avi",
             {false, false, false});
    std::optional<PieceSet> set = FindPieceSet(dir / "movie.000");
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(Names(set->pieces, dir),
              (std::vector<std::string>{"movie.000", "movie.001", "movie.002", "movie.003"}));
    // pieces holds full paths, the lost one included, while missing holds bare names.
    EXPECT_EQ(set->missing, std::vector<std::string>{"movie.002"});

    // The batch's list counts the same way.
    TempDir listed;
    WriteSet(listed, "movie", kThree, "movie.avi", {true, false, false});
    // The piece is deleted after the batch was written, so the batch still names it and no gap in
    // the numbers has to be guessed.
    ASSERT_EQ(::unlink((listed / "movie.001").c_str()), 0);
    set = FindPieceSet(listed / "movie.bat");
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(Names(set->pieces, listed), kThree);
    EXPECT_EQ(set->missing, std::vector<std::string>{"movie.001"});
}

// Pieces that kept the source's extension (movie.avi.001) are listed by the batch named without
// it (movie.bat): a picked piece finds that list and the source's name.
TEST(PieceSet, KeptExtensionFindsTheBatchWithoutIt) {
    TempDir dir;
    const std::vector<std::string> pieces = {"movie.avi.001", "movie.avi.002", "movie.avi.003"};
    WriteSet(dir, "movie", pieces, "movie.avi", {true, false, false});
    const std::optional<PieceSet> set = FindPieceSet(dir / "movie.avi.002");
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(Names(set->pieces, dir), pieces);
    EXPECT_EQ(set->sourceName, "movie.avi");
}

// The recovery data is a member like the others, its volumes too, and a piece it can rebuild is
// told apart from one that is simply lost. par2 makes the set, as a split does.
TEST(PieceSet, RecoveryDataLeadsToTheSetAndItsLostPiecesAreRepairable) {
    TempDir dir;
    WriteSet(dir, "movie", kThree, "movie.avi", {false, false, false});
    // par2 runs inside the folder so that it is given bare names. -n1 asks for a single recovery
    // volume and -r40 for 40 percent redundancy, which covers one lost piece of three: 9 of 27
    // bytes.
    const std::string make =
        "cd '" + dir.path() + "' && par2 c -q -q -n1 -r40 movie.par2 movie.000 movie.001 movie.002";
    ASSERT_EQ(std::system(make.c_str()), 0) << "par2 is installed by scripts/setup.sh";
    std::string volume;
    // par2 puts block numbers into the volume's name, so the volume is looked up by its prefix.
    for (const std::string& name : FolderNames(dir.path()))
        if (name.rfind("movie.vol", 0) == 0) volume = name;
    ASSERT_FALSE(volume.empty());
    for (const std::string& picked : {std::string("movie.par2"), volume}) {
        const std::optional<PieceSet> set = FindPieceSet(dir / picked);
        ASSERT_TRUE(set.has_value()) << picked;
        EXPECT_EQ(Names(set->pieces, dir), kThree) << picked;
        // Picking a volume must still report the index, movie.par2, as the recovery set.
        EXPECT_EQ(set->recoverySet, dir / "movie.par2");
    }
    // The size has to be read before the file is deleted, since GetFileSize64 gives 0 for a
    // missing file. The check above 0 keeps the totals below from agreeing by accident.
    const int64_t lost = GetFileSize64(dir / "movie.001");
    ASSERT_GT(lost, 0);
    ASSERT_EQ(::unlink((dir / "movie.001").c_str()), 0);
    TempDir plain;
    // The same kind of gap without recovery data: clip.001 must be listed as missing but not as
    // repairable.
    WriteSet(plain, "clip", {"clip.000", "clip.002"}, "clip.avi", {false, false, false});
    const ExpandedPaths expanded = ExpandPieceSets({dir / "movie.000", plain / "clip.000"});
    EXPECT_EQ(expanded.missing, (std::vector<std::string>{"movie.001", "clip.001"}));
    EXPECT_EQ(expanded.repairable, std::vector<std::string>{"movie.001"});
    // What the lost piece will hold once rebuilt, from the set's index: the join's total counts it.
    const std::map<std::string, int64_t> rebuilt = {{dir / "movie.001", lost}};
    EXPECT_EQ(expanded.rebuiltSizes, rebuilt);
    std::vector<JoinRow> rows;
    for (const std::string& path : expanded.paths) rows.push_back(MakeJoinRow(path));
    int64_t onDisk = 0;
    for (const std::string& path : expanded.paths) onDisk += GetFileSize64(path);
    // The lost pieces add 0 to onDisk, which comes to 9 + 9 + 8 + 8 = 34 bytes. The total must add
    // the 9 bytes of movie.001 and reach 43; clip.001 has no known size and adds nothing.
    EXPECT_EQ(JoinListTotal(rows, expanded.rebuiltSizes), onDisk + lost);
}

// Numbered files far apart are no lost pieces: only the picked file's run of numbers counts.
TEST(PieceSet, FarNumbersAreNoGap) {
    // The run around 2 ends at 3 and the one around 2020 starts at 2019. Filling the gap between
    // them as lost pieces would add 2015 names to the set.
    TempDir dir;
    for (const char* name : {"trip.1", "trip.2", "trip.3", "trip.2019", "trip.2020"})
        WriteFile(dir / name, "x");
    std::optional<PieceSet> set = FindPieceSet(dir / "trip.2");
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(Names(set->pieces, dir), (std::vector<std::string>{"trip.1", "trip.2", "trip.3"}));
    set = FindPieceSet(dir / "trip.2020");
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(Names(set->pieces, dir), (std::vector<std::string>{"trip.2019", "trip.2020"}));
}

// A batch of another split beside the picked piece is not its list.
TEST(PieceSet, AListWithoutThePickedPieceIsNotItsList) {
    TempDir dir;
    // movie.bat lists movie.000 and movie.001 for old.avi. As movie.003 is not in it, the set has
    // to come from the numbers, and old.avi must not be taken as the source's name.
    WriteSet(dir, "movie", {"movie.000", "movie.001"}, "old.avi", {true, false, false});
    WriteFile(dir / "movie.002", "x");
    WriteFile(dir / "movie.003", "x");
    const std::optional<PieceSet> set = FindPieceSet(dir / "movie.003");
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(Names(set->pieces, dir),
              (std::vector<std::string>{"movie.000", "movie.001", "movie.002", "movie.003"}));
    EXPECT_EQ(set->sourceName, "");
}

// A list that names a piece twice (a batch's "m"+"m", a checksum file's repeated line, a main
// packet that repeats a file) gives the set each piece once, at its first place, with a note.
TEST(PieceSet, AListThatRepeatsAPieceGivesItOnce) {
    const std::string dup = "movie.000";
    struct Case {
        const char* name;
        const char* picked;
        std::function<void(const TempDir&)> write;
        const char* list;
    };
    // Both lists name movie.000 first and again in third place, which must come out as 000, 001,
    // 002. The second row picks a piece and not the list, so the note must also appear when the
    // list was found from a piece.
    const Case cases[] = {
        {"batch", "movie.bat",
         [&](const TempDir& d) {
             WriteFile(d / "movie.bat",
                       "COPY /B \"movie.000\"+\"movie.001\"+\"movie.000\"+\"movie.002\" "
                       "\"movie.avi\"\r\n");
         },
         "movie.bat"},
        {"checksum", "movie.001",
         [&](const TempDir& d) {
             std::vector<ChecksumEntry> entries;
             for (const char* piece : {"movie.000", "movie.001", "movie.000", "movie.002"})
                 entries.push_back({std::string(64, 'a'), piece});
             entries.push_back({std::string(64, 'b'), "movie.avi"});
             WriteFile(d / "movie.sha256", ChecksumFileText(entries));
         },
         "movie.sha256"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Bare pieces first, so that the list written by the row is the only one beside them.
        WriteSet(dir, "movie", kThree, "movie.avi", {false, false, false});
        c.write(dir);
        const std::optional<PieceSet> set = FindPieceSet(dir / c.picked);
        ASSERT_TRUE(set.has_value()) << c.name;
        EXPECT_EQ(Names(set->pieces, dir), kThree) << c.name;
        EXPECT_EQ(set->sourceName, "movie.avi") << c.name;
        EXPECT_EQ(set->notes, std::vector<std::string>{text::PieceListedTwice(c.list, dup)})
            << c.name;
        // Expanding the same pick must drop the repeat too and hand the set's note on unchanged.
        const ExpandedPaths expanded = ExpandPieceSets({dir / c.picked});
        EXPECT_EQ(Names(expanded.paths, dir), kThree) << c.name;
        EXPECT_EQ(expanded.notes, set->notes) << c.name;
    }
}

// A companion whose extension is in capitals (as a Windows tool writes it) is read under its
// own name, whichever member was picked: the set keeps its source's name.
TEST(PieceSet, CompanionsInAnyCaseAreReadUnderTheirOwnName) {
    // written is the companion's name on disk after the rename, and picked is the member the
    // search starts from: the companion itself or a piece beside it.
    const struct {
        const char* companion;
        SetOnDisk with;
        const char* written;
        const char* picked;
    } cases[] = {
        {"MOVIE_BAT", {true, false, false}, "movie.BAT", "movie.BAT"},
        {"PIECE_BESIDE_BAT", {true, false, false}, "movie.Bat", "movie.001"},
        {"SHA256", {false, false, true}, "movie.SHA256", "movie.SHA256"},
        {"PIECE_BESIDE_SHA256", {false, false, true}, "movie.Sha256", "movie.002"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteSet(dir, "movie", kThree, "movie.avi", c.with);
        const std::string lower = c.with.batch ? "movie.bat" : "movie.sha256";
        // WriteSet uses lower case, so the companion is renamed afterwards. On a file system that
        // tells case apart no lower-case file is left, and a reader that lowers the name before
        // opening it would find nothing.
        ASSERT_EQ(::rename((dir / lower).c_str(), (dir / c.written).c_str()), 0);
        const std::optional<PieceSet> set = FindPieceSet(dir / c.picked);
        ASSERT_TRUE(set.has_value()) << c.companion;
        EXPECT_EQ(Names(set->pieces, dir), kThree) << c.companion;
        EXPECT_EQ(set->sourceName, "movie.avi") << c.companion;
    }
    // The recovery data's index too: the join's repair is offered from it.
    TempDir dir;
    WriteSet(dir, "movie", kThree, "movie.avi", {false, false, false});
    const std::string make =
        "cd '" + dir.path() + "' && par2 c -q -q -n1 -r40 movie.par2 movie.000 movie.001 movie.002";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_EQ(::rename((dir / "movie.par2").c_str(), (dir / "movie.PAR2").c_str()), 0);
    const std::optional<PieceSet> set = FindPieceSet(dir / "movie.PAR2");
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(Names(set->pieces, dir), kThree);
    // The index is reported with the spelling it has on disk, since this path is what a repair has
    // to open.
    EXPECT_EQ(set->recoverySet, dir / "movie.PAR2");
}

// Names alone do not make a set: lone.000 has no neighbour and no list, build.sh and run.bat are
// ordinary scripts, and sums.sha256 lists a file that is no piece. folder.000 is a directory, and
// "nothing" does not exist.
TEST(PieceSet, FilesThatAreNoMembers) {
    TempDir dir;
    WriteFile(dir / "lone.000", "x");
    WriteFile(dir / "build.sh", "#!/bin/sh\nmake\n");
    WriteFile(dir / "run.bat", "@echo off\r\nstart run.exe\r\n");
    WriteFile(dir / "run.000", "x");
    WriteFile(dir / "movie.avi", "x");
    WriteFile(dir / "sums.sha256", ChecksumFileText({{std::string(64, 'c'), "movie.avi"}}));
    ASSERT_EQ(::mkdir((dir / "folder.000").c_str(), 0755), 0);
    for (const char* name :
         {"lone.000", "build.sh", "run.bat", "movie.avi", "sums.sha256", "folder.000", "nothing"})
        EXPECT_FALSE(FindPieceSet(dir / name).has_value()) << name;
}

TEST(PieceSet, ExpandKeepsOtherFilesAndTakesEachSetOnce) {
    TempDir dir;
    WriteSet(dir, "movie", kThree, "movie.avi");
    WriteFile(dir / "a.txt", "a");
    WriteFile(dir / "z.txt", "z");
    // Three picks belong to one set. It is put in once, where its first member stood between a.txt
    // and z.txt, and in piece order although movie.002 was picked before movie.000.
    const ExpandedPaths expanded = ExpandPieceSets(
        {dir / "a.txt", dir / "movie.002", dir / "movie.sha256", dir / "movie.000", dir / "z.txt"});
    EXPECT_EQ(Names(expanded.paths, dir),
              (std::vector<std::string>{"a.txt", "movie.000", "movie.001", "movie.002", "z.txt"}));
    EXPECT_TRUE(expanded.missing.empty());
}

TEST(PieceSet, ProposedTargetOnlyForTheSetInOrder) {
    TempDir dir;
    WriteSet(dir, "movie", kThree, "movie.avi");
    std::vector<JoinRow> rows;
    for (const std::string& piece : kThree) rows.push_back(MakeJoinRow(dir / piece));
    EXPECT_EQ(ProposedJoinTarget(rows), std::optional<std::string>(dir / "movie.avi"));
    std::swap(rows[0], rows[1]);
    EXPECT_FALSE(ProposedJoinTarget(rows).has_value());
    // The order is put back before the last row is removed, so that the next refusal is due to the
    // missing piece and not to the swap.
    std::swap(rows[0], rows[1]);
    rows.pop_back();
    EXPECT_FALSE(ProposedJoinTarget(rows).has_value());
    EXPECT_FALSE(ProposedJoinTarget({}).has_value());

    // Pieces without a list: their stem, never the batch's name.
    TempDir bare;
    WriteSet(bare, "movie", kThree, "movie.avi", {false, false, false});
    // The rows still point into the first folder, so they are built anew for the bare pieces.
    rows.clear();
    for (const std::string& piece : kThree) rows.push_back(MakeJoinRow(bare / piece));
    EXPECT_EQ(ProposedJoinTarget(rows), std::optional<std::string>(bare / "movie"));
}

// The batch reader takes back what the batch writer writes: names with "%" and Japanese names
// (CP932), and lists long enough to go on over several lines.
TEST(RestoreBatchReader, ReadsWhatTheWriterWrites) {
    // An empty piece list, as in "many_lines", tells the loop to generate the names itself.
    const struct {
        const char* name;
        std::string target;
        std::vector<std::string> pieces;
        const char* recoverySet = "";  // the comment lines on repair, when the split made one
    } cases[] = {
        {"percent", "100% done.avi", {"100% done.000", "100% done.001"}},
        {"japanese", "動画.avi", {"動画.000", "動画.001", "動画.002"}},
        {"many_lines", "x.avi", {}},
        {"recovery_note", "movie.avi", {"movie.000", "movie.001"}, "movie.par2"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> pieces = c.pieces;
        if (pieces.empty()) {
            // Counting from 1000 keeps the numbers at four digits, so each name has 45 characters.
            // 300 of them make 13500, more than the 8191 that cmd.exe takes on one command line,
            // so the writer has to continue on further lines.
            for (int i = 0; i < 300; ++i)
                pieces.push_back(std::string(40, 'p') + "." + std::to_string(1000 + i));
        }
        RestoreBatch batch;
        batch.BeginBatch();
        // The note goes in before the pieces, and the reader must pass over its lines: movie.par2
        // may not turn up among the pieces read.
        if (*c.recoverySet != '\0') batch.NoteRecoverySet(c.recoverySet);
        for (const std::string& piece : pieces) batch.AddBatchPiece(piece);
        const std::string bytes = batch.BatchFileBytes(c.target);
        std::vector<std::string> read;
        std::string target;
        ASSERT_TRUE(ParseRestoreBatch(bytes, read, target)) << c.name;
        EXPECT_EQ(read, pieces) << c.name;
        EXPECT_EQ(target, c.target) << c.name;
    }
}

// A batch is accepted as a whole or not at all. One COPY line that could be read does not help
// when another builds a different target, a name leads out of the folder, or a further command
// follows the target. REM counts as a comment only as a whole word, so REMOVE is an unknown
// command.
TEST(RestoreBatchReader, RefusesOtherText) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"other_command", "DEL /Q \"movie.000\"\r\n"},
        {"open_quote", "COPY /B \"movie.000\"+\"movie.001 \"movie.avi\"\r\n"},
        {"no_target", "COPY /B \"movie.000\"+\"movie.001\"\r\n"},
        {"two_targets", "COPY /B \"a.000\" \"a.avi\"\r\nCOPY /B \"b.avi\"+\"b.000\" \"b.avi\"\r\n"},
        {"outside_the_folder", "COPY /B \"../movie.000\" \"movie.avi\"\r\n"},
        {"target_outside", "COPY /B \"movie.000\" \"/etc/passwd\"\r\n"},
        {"more_after_target", "COPY /B \"movie.000\" \"movie.avi\" & del x\r\n"},
        {"empty", ""},
        {"only_comments", "REM movie.000\r\n:: movie.001\r\n"},
        {"word_that_starts_with_rem", "REMOVE \"movie.000\" \"movie.avi\"\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> pieces;
        std::string target;
        // Only the refusal is checked, not what it leaves in pieces and target; both are made anew
        // for each row.
        EXPECT_FALSE(ParseRestoreBatch(c.text, pieces, target)) << c.name;
    }
}

}  // namespace
}  // namespace partivo
