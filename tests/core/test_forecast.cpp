/*
 * Checks the one-line text that ForecastText builds from a piece count, a mode and a size in
 * bytes. Each table row runs through a single parameterised test that compares the whole string,
 * so unit, decimals, separator and wording must match exactly. A count or size of zero gives the
 * "cannot process" text instead of a forecast.
 */
#include <gtest/gtest.h>

#include "core/app/forecast.h"

namespace partivo {
namespace {

struct TextCase {
    const char* name;
    int64_t count;
    ForecastMode mode;
    int64_t size;
    const char* separator;
    const char* text;
};
// GoogleTest finds this overload by argument lookup and prints the row's name, not its raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
class ForecastTextTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(ForecastTextTest, Text) {
    const TextCase& c = GetParam();
    EXPECT_EQ(ForecastText(c.count, c.mode, c.size, c.separator), c.text);
}
constexpr auto kSplit = ForecastMode::Split;
constexpr auto kJoin = ForecastMode::Join;
// 1457664 / 1048576 is about 1.39, hence "1.39MB". Row names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ForecastTextTest,
    ::testing::Values(TextCase{"floppy", 3, kSplit, 1457664, ".", "1.39MBで3個に分割"},
                      TextCase{"join_of_five_bytes", 1, kJoin, 5, ".", "5Bで1個に結合"},
                      TextCase{"whole_kilo_drops_decimals", 2, kSplit, 2048, ".", "2KBで2個に分割"},
                      TextCase{"bytes", 3, kSplit, 500, ".", "500Bで3個に分割"},
                      TextCase{"comma_separator", 3, kSplit, 1457664, ",", "1,39MBで3個に分割"},
                      TextCase{"zero_size", 3, kSplit, 0, ".", "処理できません"},
                      TextCase{"zero_count", 0, kSplit, 1457664, ".", "処理できません"},
                      TextCase{"empty_join", 1, kJoin, 0, ".", "処理できません"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace partivo
