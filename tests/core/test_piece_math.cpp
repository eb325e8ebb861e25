/*
 * Checks the size arithmetic of a split with two tables: how many pieces a file gives, and how
 * large the first piece is when a file is cut in two. Each row is a test of its own and touches no
 * files.
 */
#include <gtest/gtest.h>

#include "core/split/piece_math.h"

namespace partivo {
namespace {

struct CountCase {
    const char* name;
    int64_t total;
    int64_t size;
    int64_t count;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
class PieceCountTest : public ::testing::TestWithParam<CountCase> {};
TEST_P(PieceCountTest, Ceiling) {
    EXPECT_EQ(PieceCount(GetParam().total, GetParam().size), GetParam().count);
}
// The count rounds up: 2 * 1457 is 2914, so a file of 2915 bytes needs a third piece for its last
// byte. A piece size of 0 gives 0 instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Table, PieceCountTest,
                         ::testing::Values(CountCase{"zero_size", 100, 0, 0},
                                           CountCase{"empty_file", 0, 10, 0},
                                           CountCase{"exactly_twice", 2914, 1457, 2},
                                           CountCase{"one_byte_more", 2915, 1457, 3},
                                           CountCase{"floppy_of_three_mega", 3145728, 1457664, 3},
                                           CountCase{"smaller_than_piece", 5, 1457664, 1},
                                           CountCase{"past_32_bits", 3LL << 31, 1, 3LL << 31}),
                         [](const auto& row) { return std::string(row.param.name); });

struct CutCase {
    const char* name;
    int64_t fileSize;
    int64_t value;
    int unit;
    bool fromBack;
    int64_t first;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
class CutHurfTest : public ::testing::TestWithParam<CutCase> {};
TEST_P(CutHurfTest, FirstPiece) {
    const CutCase& c = GetParam();
    EXPECT_EQ(CutHurfFirstSize(c.fileSize, c.value, c.unit, c.fromBack), c.first);
}
// The value is scaled by its unit (0 is bytes, 1 is 1024 bytes) and measured from either end: 1 in
// unit 1 on 3072 bytes gives 1024 from the front and 3072 - 1024 = 2048 from the back. A result of
// 0 means no valid cut, as when the cut equals the file's size or the unit is 4.
INSTANTIATE_TEST_SUITE_P(Table, CutHurfTest,
                         ::testing::Values(CutCase{"front_one_kilo", 3072, 1, 1, false, 1024},
                                           CutCase{"back_one_kilo", 3072, 1, 1, true, 2048},
                                           CutCase{"cut_equals_size_front", 3072, 3, 1, false, 0},
                                           CutCase{"cut_equals_size_back", 3072, 3, 1, true, 0},
                                           CutCase{"cut_one_below_size", 3072, 3071, 0, true, 1},
                                           CutCase{"no_file", 0, 1, 0, false, 0},
                                           CutCase{"cut_past_64_bits", INT64_MAX, 1099511627776LL,
                                                   3, false, 0},
                                           CutCase{"terabyte_offset_in_large_file", 3LL << 40,
                                                   1099511627776LL, 0, true, 2LL << 40},
                                           CutCase{"unit_out_of_range", 3072, 1, 4, false, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace partivo
