/*
 * Checks the list of files to be joined: how a row is built from a path, how selected rows move,
 * how files are added, and how columns sort. Each test works on real files in its own temporary
 * folder, since a row takes its size from the disk, and the last one also builds rows by hand.
 * Lists are compared as short strings of names and selection marks, so one expectation covers the
 * order of a whole list. Moving, adding and sorting change the vector in place, and later steps of
 * a test build on that state.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/join/join_list.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Rows named by letters, of the given sizes, with the 1-based positions in selected marked.
std::vector<JoinRow> Rows(const TempDir& dir, const std::string& names,
                          const std::vector<int>& selected) {
    std::vector<JoinRow> rows;
    // File i gets i + 1 bytes, so "abcd" has sizes 1 to 4 and a size also tells which row it came
    // from.
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = dir / std::string(1, names[i]);
        WriteFile(path, std::string(i + 1, 'x'));
        rows.push_back(MakeJoinRow(path));
    }
    // Positions must lie between 1 and the number of names; 0 would wrap around to a huge index.
    for (int position : selected) rows[static_cast<size_t>(position - 1)].selected = true;
    return rows;
}

// Names run together without a separator: "xmissing" is the row x followed by the row missing.
std::string Order(const std::vector<JoinRow>& rows) {
    std::string order;
    for (const JoinRow& row : rows) order += row.Name();
    return order;
}

std::string Selection(const std::vector<JoinRow>& rows) {
    std::string marks;
    for (const JoinRow& row : rows) marks += row.selected ? '*' : '.';
    return marks;
}

TEST(JoinList, RowColumnsFromPath) {
    TempDir dir;
    WriteFile(dir / "movie.part.avi", "12345");
    // With two dots in the name, the extension starts at the last one and keeps its dot.
    const JoinRow row = MakeJoinRow(dir / "movie.part.avi");
    EXPECT_EQ(row.Name(), "movie.part.avi");
    EXPECT_EQ(row.Extension(), ".avi");
    EXPECT_EQ(row.sizeText, "5");
    EXPECT_EQ(row.ColumnText(kJoinColumnPath), dir / "movie.part.avi");
    // A dot in a folder name is no extension; a missing file has size 0.
    const JoinRow missing = MakeJoinRow(dir / "folder.d/plain");
    EXPECT_EQ(missing.Extension(), "");
    EXPECT_EQ(missing.sizeText, "0");
}

struct MoveCase {
    const char* name;
    const char* rows;
    std::vector<int> selected;  // 1-based
    bool up;
    bool moves;
    const char* order;
    const char* selection;
    int focusedPosition;  // 1-based, 0: none
};

class JoinListMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(JoinListMove, FollowsTheSelectionRules) {
    const MoveCase& c = GetParam();
    TempDir dir;
    std::vector<JoinRow> rows = Rows(dir, c.rows, c.selected);
    EXPECT_EQ(c.up ? MoveJoinRowsUp(rows) : MoveJoinRowsDown(rows), c.moves);
    EXPECT_EQ(Order(rows), c.order);
    EXPECT_EQ(Selection(rows), c.selection);
    // The focus must be on the given row and on no other; 0 leaves it unchecked.
    if (c.focusedPosition > 0) {
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].focused, static_cast<int>(i + 1) == c.focusedPosition) << i;
        }
    }
}

// A block of selected rows moves one place by letting its neighbour pass: with 2 and 3 of "abcd"
// selected, a drops below c and gives "bcad". A selected row already at the edge blocks the whole
// move, even for rows that still have room. In the upward cases that check it, the focus lands on
// the lowest moved row.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinListMove,
    ::testing::Values(
        MoveCase{"UpRowsTwoAndThree", "abcd", {2, 3}, true, true, "bcad", "**..", 2},
        MoveCase{"UpTopSelectedDoesNothing", "abcd", {1, 3}, true, false, "abcd", "*.*.", 0},
        MoveCase{"UpNothingSelected", "abc", {}, true, false, "abc", "...", 0},
        MoveCase{"UpSeparateRows", "abcde", {2, 4, 5}, true, true, "badec", "*.**.", 4},
        MoveCase{"DownRowsOneTwoFourOfFive", "abcde", {1, 2, 4}, false, true, "cabed", ".**.*", 0},
        MoveCase{"DownBottomSelectedDoesNothing", "abcd", {2, 4}, false, false, "abcd", ".*.*", 0},
        MoveCase{"DownNothingSelected", "abc", {}, false, false, "abc", "...", 0},
        MoveCase{"DownOneRow", "abc", {1}, false, true, "bac", ".*.", 0}),
    [](const ::testing::TestParamInfo<MoveCase>& row) { return std::string(row.param.name); });

TEST(JoinList, MovedRowReadsItsSizeAgain) {
    TempDir dir;
    std::vector<JoinRow> rows = Rows(dir, "abc", {2});
    EXPECT_EQ(rows[1].sizeText, "2");
    // The file goes after its row was made, so only a fresh look at the disk can turn the size
    // from 2 to 0.
    ASSERT_EQ(::unlink((dir / "b").c_str()), 0);
    ASSERT_TRUE(MoveJoinRowsUp(rows));
    EXPECT_EQ(rows[0].Name(), "b");
    EXPECT_EQ(rows[0].sizeText, "0");
    // Move down remakes the unselected row that passes the selection.
    WriteFile(dir / "c", std::string(10, 'c'));
    // The list is now b, a, c. With a selected, c passes it and is remade, so its size goes from 3
    // to the 10 bytes just written.
    rows[0].selected = false;
    rows[1].selected = true;  // a
    ASSERT_TRUE(MoveJoinRowsDown(rows));
    EXPECT_EQ(Order(rows), "bca");
    EXPECT_EQ(rows[1].sizeText, "10");
}

TEST(JoinList, AddInsertsAboveFirstSelectionAndSkipsFolders) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
    WriteFile(dir / "x", "1");
    WriteFile(dir / "y", "22");
    std::vector<JoinRow> rows;
    // The folder is dropped, while the path that doesn't exist still gets a row, with size 0.
    AddJoinFiles(rows, {dir / "x", dir / "folder", dir / "missing"});
    EXPECT_EQ(Order(rows), "xmissing");
    EXPECT_EQ(rows[1].sizeText, "0");

    // Row c at position 3 is the first selected, so x, y, x go in before it in the order given.
    // The repeated x is kept, and the new rows come in unselected.
    rows = Rows(dir, "abcd", {3, 4});
    AddJoinFiles(rows, {dir / "x", dir / "y", dir / "x"});
    EXPECT_EQ(Order(rows), "abxyxcd");
    EXPECT_EQ(Selection(rows), ".....**");

    // With nothing selected, new files go to the end.
    rows = Rows(dir, "ab", {});
    AddJoinFiles(rows, {dir / "y"});
    EXPECT_EQ(Order(rows), "aby");
    EXPECT_EQ(JoinListTotal(rows), 1 + 2 + 2);
}

TEST(JoinList, SortEachColumnFlipsItsOwnDirection) {
    TempDir dir;
    std::vector<JoinRow> rows;
    const std::vector<std::pair<std::string, int>> files = {
        {"b.txt", 30}, {"a.zip", 5}, {"c.bin", 200}};
    for (const auto& file : files) {
        WriteFile(dir / file.first, std::string(static_cast<size_t>(file.second), 'x'));
        rows.push_back(MakeJoinRow(dir / file.first));
    }
    rows[0].selected = true;
    // Holds one direction per column, 1 for ascending; each sort uses its column's entry and then
    // flips it.
    SortDirection direction = InitialSortDirection();

    SortJoinRows(rows, kJoinColumnSize, direction);
    EXPECT_EQ(Order(rows), "a.zipb.txtc.bin");  // 5 < 30 < 200: numbers, not texts
    EXPECT_TRUE(rows[1].selected);              // the selection stays with its row
    EXPECT_EQ(direction[kJoinColumnSize], -1);
    SortJoinRows(rows, kJoinColumnSize, direction);
    EXPECT_EQ(Order(rows), "c.binb.txta.zip");
    EXPECT_EQ(direction[kJoinColumnSize], 1);

    // A column clicked for the first time sorts ascending, whatever was clicked before.
    SortJoinRows(rows, kJoinColumnExtension, direction);
    // Ascending by extension is .bin, .txt, .zip, which happens to be the order the descending
    // size sort left.
    EXPECT_EQ(Order(rows), "c.binb.txta.zip");
    SortJoinRows(rows, kJoinColumnName, direction);
    EXPECT_EQ(Order(rows), "a.zipb.txtc.bin");
    // Name and extension were sorted once and stand at -1; size was sorted twice and is back at 1;
    // path was never sorted.
    EXPECT_EQ(direction, (SortDirection{-1, -1, 1, 1}));
}

TEST(JoinList, CompareRowsBySize) {
    // These paths need no files, as the comparison works on the size text held in the row. Sizes 9
    // and 10 would compare the other way round as text.
    JoinRow small{"/s", "9", false, false};
    JoinRow big{"/b", "10", false, false};
    JoinRow same{"/t", "9", false, false};
    const SortDirection up = InitialSortDirection();
    SortDirection down = up;
    down[kJoinColumnSize] = -1;
    EXPECT_EQ(CompareJoinRows(big, small, kJoinColumnSize, up), 1);
    EXPECT_EQ(CompareJoinRows(small, big, kJoinColumnSize, up), -1);
    // A tie in size is not reported as 0, so code that sorts with this result can't rely on equal
    // rows comparing as equal.
    EXPECT_EQ(CompareJoinRows(small, same, kJoinColumnSize, up), -1);  // equal sizes: -d
    EXPECT_EQ(CompareJoinRows(big, small, kJoinColumnSize, down), -1);
    EXPECT_LT(CompareJoinRows(big, small, kJoinColumnPath, up), 0);  // "/b" < "/s"

    // Equal sizes, and texts that are no size, sort without upsetting the order of the rest.
    std::vector<JoinRow> rows = {{"/1", "7"}, {"/2", "x"}, {"/3", "7"}, {"/4", "1"}, {"/5", "7"}};
    SortDirection direction = InitialSortDirection();
    SortJoinRows(rows, kJoinColumnSize, direction);
    // The text that is no number comes ahead of size 1.
    EXPECT_EQ(rows[0].path, "/2");
    EXPECT_EQ(rows[1].path, "/4");
    // Only the sizes are checked here, so the order among the three equal rows is left open.
    for (size_t i = 2; i < rows.size(); ++i) EXPECT_EQ(rows[i].sizeText, "7");
}

}  // namespace
}  // namespace partivo
