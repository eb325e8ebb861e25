// The join list: the ordered rows that a join appends, top row first, and the editing rules of the
// list (add, move up, move down, sort). The window only mirrors these rows into its list view.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace partivo {

struct JoinRow {
    std::string path;      // exactly as it was given
    std::string sizeText;  // decimal byte count taken when the row was made
    bool selected = false;
    bool focused = false;

    std::string Name() const;       // file-name part of the path, extension included
    std::string Extension() const;  // from the last "." of the file-name part; empty without one
    // The text of a column: 0 name, 1 extension, 2 size, 3 path.
    std::string ColumnText(int column) const;
};

enum JoinColumn {
    kJoinColumnName = 0,
    kJoinColumnExtension = 1,
    kJoinColumnSize = 2,
    kJoinColumnPath = 3
};

// One direction per column (+1 or -1), all +1 at start-up and never saved.
using SortDirection = std::array<int, 4>;
inline SortDirection InitialSortDirection() { return {1, 1, 1, 1}; }

// Filling a row from a path: the size is read from the disk now (0 when nothing is there).
JoinRow MakeJoinRow(const std::string& path);

// Inserts one row per path, in order, just above the first selected row (appended when nothing is
// selected); existing folders are skipped. A path that names nothing is added with size 0.
void AddJoinFiles(std::vector<JoinRow>& rows, const std::vector<std::string>& paths);

// Paths in the order of their file-name parts, compared as the name column compares them; the
// whole paths decide between equal names.
void SortPathsByName(std::vector<std::string>& paths);

// Every selected row moves up by one; nothing happens when no row is selected or the top row is.
// The moved rows are made anew from their paths (sizes read again), stay selected, and the focus
// ends on the lowest of them. True when the rows moved.
bool MoveJoinRowsUp(std::vector<JoinRow>& rows);

// Every run of adjacent selected rows moves down by one and the unselected row below it moves above
// it (made anew from its path, not selected); nothing happens when no row is selected or the bottom
// row is. True when the rows moved.
bool MoveJoinRowsDown(std::vector<JoinRow>& rows);

// Removes the selected rows.
void RemoveSelectedJoinRows(std::vector<JoinRow>& rows);

// Negative, zero or positive as row a sorts before, with or after row b on the column, times the
// column's direction. Texts compare by the locale's collation (case-sensitive); sizes give +d when
// a's size is greater and -d otherwise, equal sizes included.
int CompareJoinRows(const JoinRow& a, const JoinRow& b, int column, const SortDirection& direction);

// A click on a column header: sorts by that column with its direction, then reverses the direction.
// Rows keep their selection.
void SortJoinRows(std::vector<JoinRow>& rows, int column, SortDirection& direction);

// A size text as a byte count: a whole decimal number of at least 0. False otherwise.
bool ParseSizeText(const std::string& text, int64_t& value);

// The sum of the rows' size texts (texts that are no size count as 0), saturating at the largest
// 64-bit value: what the information line shows for the list.
// rebuilt: the sizes of pieces that are not on disk (a row of 0 bytes) but that recovery data
// will rebuild before the join, by path; such a row counts with that size.
int64_t JoinListTotal(const std::vector<JoinRow>& rows,
                      const std::map<std::string, int64_t>& rebuilt = {});

}  // namespace partivo
