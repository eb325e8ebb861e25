/*
 * Makes the rows of a join list and edits, orders and totals them in place on the caller's vector.
 * A new row comes from MakeJoinRow, which reads the file's size from the disk and keeps it as
 * text; comparing and summing parse that text again, so they work with the size as it was when the
 * row was made. The selected flags steer inserting, moving and removing. The sort directions
 * belong to the caller and change with each sort.
 */
#include "core/join/join_list.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/io/file_status.h"
#include "core/text/byte_sizes.h"
#include "core/text/paths.h"

namespace partivo {

std::string JoinRow::Name() const { return FileNamePart(path); }

std::string JoinRow::Extension() const { return ExtensionPart(path); }

std::string JoinRow::ColumnText(int column) const {
    switch (column) {
        case kJoinColumnName:
            return Name();
        case kJoinColumnExtension:
            return Extension();
        case kJoinColumnSize:
            return sizeText;
        default:
            return path;
    }
}

JoinRow MakeJoinRow(const std::string& path) {
    JoinRow row;
    row.path = path;
    row.sizeText = std::to_string(GetFileSize64(path));
    return row;
}

void AddJoinFiles(std::vector<JoinRow>& rows, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (DirectoryExists(path)) continue;
        // Searched again for each path, because insert invalidates iterators. New rows are not
        // selected, so they gather above the same row in the given order: p and q added to X, S
        // with S selected give X, p, q, S.
        const auto firstSelected =
            std::find_if(rows.begin(), rows.end(), [](const JoinRow& row) { return row.selected; });
        rows.insert(firstSelected, MakeJoinRow(path));
    }
}

void SortPathsByName(std::vector<std::string>& paths) {
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        // strcoll follows the locale the program has set, so the same paths can sort differently
        // under another one.
        const int order = std::strcoll(FileNamePart(a).c_str(), FileNamePart(b).c_str());
        return order != 0 ? order < 0 : std::strcoll(a.c_str(), b.c_str()) < 0;
    });
}

namespace {

// The next selected row after index, or rows.size().
size_t NextSelected(const std::vector<JoinRow>& rows, size_t index) {
    for (size_t i = index + 1; i < rows.size(); ++i) {
        if (rows[i].selected) return i;
    }
    return rows.size();
}

}  // namespace

bool MoveJoinRowsUp(std::vector<JoinRow>& rows) {
    // 0 stands for an empty list or a selected top row, rows.size() for no selection; both end the
    // move before a row changes.
    const size_t first = rows.empty() ? 0 : (rows[0].selected ? 0 : NextSelected(rows, 0));
    if (first == 0 || first >= rows.size()) return false;
    for (size_t i = first; i < rows.size();) {
        // Looked up before the erase and insert, which change only positions i - 1 and i, so next
        // stays right: A, B, C with B and C selected becomes B, A, C and then B, C, A.
        const size_t next = NextSelected(rows, i);
        JoinRow moved = MakeJoinRow(rows[i].path);
        moved.selected = true;
        moved.focused = true;
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        // Cleared on each pass, so the row moved last is the one that keeps the focus.
        for (JoinRow& row : rows) row.focused = false;
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i - 1), std::move(moved));
        i = next;
    }
    return true;
}

bool MoveJoinRowsDown(std::vector<JoinRow>& rows) {
    size_t last = rows.size();
    for (size_t i = rows.size(); i-- > 0;) {
        if (rows[i].selected) {
            last = i;
            break;
        }
    }
    // Without a selection last is still rows.size(); this also catches the empty list before
    // rows[0] is read.
    if (last >= rows.size() || last + 1 == rows.size()) return false;
    size_t i = rows[0].selected ? 0 : NextSelected(rows, 0);
    while (i < rows.size()) {
        size_t k;
        size_t next;
        if (i + 1 < rows.size() && rows[i + 1].selected) {
            k = i + 1;
            while (k < rows.size() && rows[k].selected) ++k;
            // Row k is the unselected row below the run, so the search goes on after it. A, B, C,
            // D with A and B selected gives k = 2, and C goes in at 0: C, A, B, D.
            next = NextSelected(rows, k);
        } else {
            k = i + 1;
            next = NextSelected(rows, i);
        }
        // The last selected row is not the bottom row, so k always names a row.
        JoinRow moved = MakeJoinRow(rows[k].path);
        // Taking the row below the run to its top shifts the run down by one and leaves the
        // positions after k as they were, so next still holds.
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(k));
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), std::move(moved));
        i = next;
    }
    return true;
}

void RemoveSelectedJoinRows(std::vector<JoinRow>& rows) {
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [](const JoinRow& row) { return row.selected; }),
        rows.end());
}

bool ParseSizeText(const std::string& text, int64_t& value) {
    int64_t parsed;
    if (!ParseInt64(text, parsed) || parsed < 0) return false;
    // Written only on success, so a caller's value survives text that is no size.
    value = parsed;
    return true;
}

int CompareJoinRows(const JoinRow& a, const JoinRow& b, int column,
                    const SortDirection& direction) {
    const int c = column < 0 || column > 3 ? kJoinColumnPath : column;
    const int d = direction[static_cast<size_t>(c)];
    if (c == kJoinColumnSize) {
        int64_t x = 0;
        int64_t y = 0;
        if (!ParseSizeText(a.sizeText, x)) x = 0;
        if (!ParseSizeText(b.sizeText, y)) y = 0;
        // Equal sizes give -d in both argument orders: with d = 1, 5 against 5 is -1 either way
        // round. SortJoinRows has to allow for that.
        return x > y ? d : -d;
    }
    const int order = std::strcoll(a.ColumnText(c).c_str(), b.ColumnText(c).c_str());
    return d * (order < 0 ? -1 : order > 0 ? 1 : 0);
}

void SortJoinRows(std::vector<JoinRow>& rows, int column, SortDirection& direction) {
    const int c = column < 0 || column > 3 ? kJoinColumnPath : column;
    // The size rule says "after" for equal sizes both ways round; two rows that each come after
    // the other are treated as equal, which keeps the ordering strict for the sort.
    std::stable_sort(rows.begin(), rows.end(), [&](const JoinRow& a, const JoinRow& b) {
        return CompareJoinRows(a, b, c, direction) < 0 && CompareJoinRows(b, a, c, direction) >= 0;
    });
    // Flipped only after the sort, because the comparison reads direction by reference while it
    // runs.
    direction[static_cast<size_t>(c)] = -direction[static_cast<size_t>(c)];
}

int64_t JoinListTotal(const std::vector<JoinRow>& rows,
                      const std::map<std::string, int64_t>& rebuilt) {
    int64_t total = 0;
    for (const JoinRow& row : rows) {
        int64_t size = 0;
        // This passes over the rebuilt sizes as well: only a text that parses to 0 is looked up
        // there.
        if (!ParseSizeText(row.sizeText, size)) continue;
        if (size == 0) {
            const auto found = rebuilt.find(row.path);
            if (found != rebuilt.end()) size = found->second;
        }
        // The room left is tested before adding, because signed overflow is undefined: with 10
        // left, a size of 20 gives INT64_MAX, and the total stays there.
        total = size > INT64_MAX - total ? INT64_MAX : total + size;
    }
    return total;
}

}  // namespace partivo
