/*
 * Pins how byte counts become display text and how typed sizes become byte counts, then how the
 * pieces of a split are named. The naming half reaches the same names by different routes: a
 * PieceNumbering that counts forward, PieceFileName working from a number alone, and
 * ParsePieceName going from a name back to its number. The table test demands that these agree, so
 * a change to one has to be matched in the others. The checks compare strings and numbers only and
 * touch no files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/byte_sizes.h"
#include "core/text/naming.h"

namespace partivo {
namespace {

// One row of the table below. Number and unit are compared separately, so a failure shows whether
// the rounding or the choice of unit went wrong. The name ends up in the test's name, so it has to
// be unique and made of letters, digits and underscores.
struct FormatCase {
    const char* name;
    int64_t value;
    SizePattern pattern;
    const char* separator;
    const char* number;
    const char* unit;
};

// GoogleTest finds this overload through the argument's namespace when it prints a parameter.
// Without it a failing row would appear as the raw bytes of the struct, pointers included.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatByteSizeTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatByteSizeTest, NumberAndUnit) {
    const FormatCase& c = GetParam();
    const ByteSizeText text = FormatByteSize(c.value, c.pattern, c.separator);
    EXPECT_EQ(text.number, c.number);
    EXPECT_EQ(text.unit, c.unit);
}

// The two patterns differ in trailing zeros: 1024 gives "1" with this one and "1.00" with kFix,
// while 1457664 gives "1.39" with both.
constexpr auto kOpt = SizePattern::UpToTwoDecimals;
constexpr auto kFix = SizePattern::TwoDecimals;

// The unit is settled by the unrounded value: 1048575 / 1024 is about 1023.999, which rounds to
// 1024 yet stays in KB instead of turning into 1 MB. GB is the last unit, so 5 * 2^40 bytes read
// 5120 GB, and INT64_MAX, one below 2^63, rounds to 2^33 = 8589934592 GB.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatByteSizeTest,
    ::testing::Values(FormatCase{"zero", 0, kOpt, ".", "0", "B"},
                      FormatCase{"below_kilo", 1023, kOpt, ".", "1023", "B"},
                      FormatCase{"one_kilo", 1024, kOpt, ".", "1", "KB"},
                      FormatCase{"kilo_and_half", 1536, kOpt, ".", "1.5", "KB"},
                      FormatCase{"just_below_mega_rounds_up", 1048575, kOpt, ".", "1024", "KB"},
                      FormatCase{"floppy", 1457664, kOpt, ".", "1.39", "MB"},
                      FormatCase{"five_tera_stays_giga", 5LL << 40, kOpt, ".", "5120", "GB"},
                      FormatCase{"negative_stays_bytes", -5, kOpt, ".", "-5", "B"},
                      FormatCase{"fixed_one_kilo", 1024, kFix, ".", "1.00", "KB"},
                      FormatCase{"fixed_kilo_and_half", 1536, kFix, ".", "1.50", "KB"},
                      FormatCase{"fixed_zero", 0, kFix, ".", "0.00", "B"},
                      FormatCase{"fixed_floppy", 1457664, kFix, ".", "1.39", "MB"},
                      FormatCase{"comma_separator", 1536, kOpt, ",", "1,5", "KB"},
                      FormatCase{"comma_fixed", 1457664, kFix, ",", "1,39", "MB"},
                      // 1152 bytes are exactly 1.125 KB: the half goes up, not to the even digit.
                      FormatCase{"half_rounds_away_from_zero", 1152, kFix, ".", "1.13", "KB"},
                      FormatCase{"half_rounds_away_optional", 1152, kOpt, ".", "1.13", "KB"},
                      FormatCase{"largest", INT64_MAX, kOpt, ".", "8589934592", "GB"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FormatThousands, GroupsEveryThreeDigits) {
    EXPECT_EQ(FormatThousands(0), "0");
    EXPECT_EQ(FormatThousands(999), "999");
    EXPECT_EQ(FormatThousands(1000), "1,000");
    EXPECT_EQ(FormatThousands(104857600), "104,857,600");
    EXPECT_EQ(FormatThousands(2305843008139952128LL), "2,305,843,008,139,952,128");
    EXPECT_EQ(FormatThousands(1234567, "."), "1.234.567");
}

// The second argument is a unit index, as in PowerOf1024. 5000 * 1048576 would be 5242880000 and
// is cut to 1073741824, while 0 * 1 is raised to 1, so a caller gets a usable buffer size from
// either extreme.
TEST(ApplyBufferSize, NeverBelowOneByteNorAbove1024Megabytes) {
    EXPECT_EQ(ApplyBufferSize(1, 2), 1048576);
    EXPECT_EQ(ApplyBufferSize(100, 1), 102400);
    EXPECT_EQ(ApplyBufferSize(1024, 2), 1073741824);
    EXPECT_EQ(ApplyBufferSize(0, 0), 1);
    EXPECT_EQ(ApplyBufferSize(5, -1), 5);  // a unit without selection counts bytes
    EXPECT_EQ(ApplyBufferSize(5000, 2), 1073741824);
}

TEST(PowerOf1024, UnitIndexes) {
    EXPECT_EQ(PowerOf1024(0), 1);
    EXPECT_EQ(PowerOf1024(1), 1024);
    EXPECT_EQ(PowerOf1024(2), 1048576);
    EXPECT_EQ(PowerOf1024(3), 1073741824);
}

TEST(ParseSizeWithUnit, UnitsAndRefusals) {
    int64_t bytes = 0;
    EXPECT_TRUE(ParseSizeWithUnit("650MB", bytes));
    EXPECT_EQ(bytes, 650LL * 1048576);
    // A space before the unit and lower case are both accepted: 3 * 1024 = 3072.
    EXPECT_TRUE(ParseSizeWithUnit("3 kb", bytes));
    EXPECT_EQ(bytes, 3072);
    EXPECT_TRUE(ParseSizeWithUnit("1457664", bytes));
    EXPECT_EQ(bytes, 1457664);
    EXPECT_FALSE(ParseSizeWithUnit("", bytes));
    EXPECT_FALSE(ParseSizeWithUnit("1.5MB", bytes));
    EXPECT_FALSE(ParseSizeWithUnit("-1", bytes));
    // The unit itself is refused here, since 10 * 2^40 would fit in 64 bits.
    EXPECT_FALSE(ParseSizeWithUnit("10TB", bytes));
    // The digits alone fit; their product with 2^30, about 1.07e22, passes the limit of about
    // 9.22e18. The range check therefore has to cover the multiplication, not just the digits.
    EXPECT_FALSE(ParseSizeWithUnit("9999999999999GB", bytes));  // beyond 64 bits
}

// The length of the format string is a minimum width, so 999 is followed by a four-digit 1000.
// Each call returns the current number and then moves on.
TEST(PieceNumbering, PadsButNeverCuts) {
    PieceNumbering numbering("000", 998);
    EXPECT_EQ(numbering.NextPieceExtension(), ".998");
    EXPECT_EQ(numbering.NextPieceExtension(), ".999");
    EXPECT_EQ(numbering.NextPieceExtension(), ".1000");
    // Goes back to the number given at construction, 998, not to zero.
    numbering.ResetPieceNumber();
    EXPECT_EQ(numbering.PieceNumber(), 998);

    PieceNumbering single("0", 8);
    EXPECT_EQ(single.NextPieceExtension(), ".8");
    EXPECT_EQ(single.NextPieceExtension(), ".9");
    EXPECT_EQ(single.NextPieceExtension(), ".10");

    PieceNumbering wide("000000", 7);
    EXPECT_EQ(wide.NextPieceExtension(), ".000007");
}

TEST(PieceNames, FollowTheBatchFileName) {
    EXPECT_EQ(PiecePath("/video/movie.bat", PieceName("/video/movie.bat", ".000")),
              "/video/movie.000");
    EXPECT_EQ(PiecePath("/out/a.tar.bat", PieceName("/out/a.tar.bat", ".000")), "/out/a.tar.000");
    EXPECT_EQ(PiecePath("movie.bat", PieceName("movie.bat", ".001")), "movie.001");
    EXPECT_EQ(PiecePath("/out/noext", PieceName("/out/noext", ".002")), "/out/noext.002");
    // The dot in the folder name must not be taken for the start of an extension, or the piece
    // would land outside /my.dir.
    EXPECT_EQ(PiecePath("/my.dir/noext", PieceName("/my.dir/noext", ".003")), "/my.dir/noext.003");
}

struct PieceFileNameCase {
    const char* name;
    const char* saveTarget;
    const char* source;
    PieceNaming naming;
    std::vector<std::string> pieces;  // the first ones, in order
};

void PrintTo(const PieceFileNameCase& c, std::ostream* os) { *os << c.name; }

class PieceFileNameTest : public ::testing::TestWithParam<PieceFileNameCase> {};

// The names a run makes (NextPieceName) are the ones PieceFileName derives for each number, and
// ParsePieceName reads each back to its number and the set's stem.
TEST_P(PieceFileNameTest, RunNamesDerivedNamesAndParsedNamesAgree) {
    const PieceFileNameCase& c = GetParam();
    PieceNumbering numbering(c.naming);
    // Keeping the source's extension turns an initial number of 0 into 1, but leaves 7 as 7;
    // without it, 0 stays 0.
    const int32_t first = c.naming.FirstNumber();
    for (size_t i = 0; i < c.pieces.size(); ++i) {
        // This call advances the numbering, so it has to run exactly once per piece and in order.
        // The two checks after it depend only on the number or the name.
        EXPECT_EQ(numbering.NextPieceName(c.saveTarget, c.source), c.pieces[i]);
        EXPECT_EQ(PieceFileName(c.saveTarget, c.source, c.naming, first + int64_t(i)), c.pieces[i]);
        PieceNameParts parts;
        ASSERT_TRUE(ParsePieceName(c.pieces[i], c.naming, parts)) << c.pieces[i];
        EXPECT_EQ(parts.number, first + int64_t(i));
        // Joining the parts again shows that nothing was lost, but not where the name was cut;
        // ParseRefusesWhatNoRunOfTheNamingMakes checks the cut itself.
        EXPECT_EQ(
            parts.stem + parts.keptExtension + NumberedExtension(c.naming.format, parts.number),
            c.pieces[i]);
    }
}

// With the extension kept, the stem comes from the batch file and the extension from the source:
// set.bat and movie.avi give set + .avi + .001. Only the source's last extension is added, so
// a.tar.bat and a.tar.gz give a.tar.gz.001, not a second .tar.
INSTANTIATE_TEST_SUITE_P(
    Table, PieceFileNameTest,
    ::testing::Values(
        PieceFileNameCase{
            "Plain", "/v/movie.bat", "/v/movie.avi", {"000", 0, false}, {"movie.000", "movie.001"}},
        PieceFileNameCase{"KeepStartsAtOne",
                          "/v/movie.bat",
                          "/v/movie.avi",
                          {"000", 0, true},
                          {"movie.avi.001", "movie.avi.002"}},
        PieceFileNameCase{"KeepWithAnInitialNumber",
                          "/v/movie.bat",
                          "/v/movie.avi",
                          {"00", 7, true},
                          {"movie.avi.07", "movie.avi.08"}},
        PieceFileNameCase{"KeepTheLastExtensionOnly",
                          "/o/a.tar.bat",
                          "/v/a.tar.gz",
                          {"000", 0, true},
                          {"a.tar.gz.001"}},
        PieceFileNameCase{"KeepFollowsTheBatchName",
                          "/o/set.bat",
                          "/v/movie.avi",
                          {"000", 0, true},
                          {"set.avi.001"}},
        PieceFileNameCase{"KeepWithoutASourceExtension",
                          "/o/noext.bat",
                          "/v/noext",
                          {"000", 0, true},
                          {"noext.001", "noext.002"}},
        PieceFileNameCase{
            "KeepPastTheWidth", "/v/m.bat", "/v/m.mkv", {"0", 9, true}, {"m.mkv.9", "m.mkv.10"}}),
    [](const ::testing::TestParamInfo<PieceFileNameCase>& row) {
        return std::string(row.param.name);
    });

TEST(PieceNames, ParseRefusesWhatNoRunOfTheNamingMakes) {
    // An initial number of 0 with the extension kept, so the set starts at 001 and a piece 000
    // cannot belong to it.
    const PieceNaming keep{"000", 0, true};
    PieceNameParts parts;
    EXPECT_FALSE(ParsePieceName("movie.avi.000", keep, parts));   // below the first number, 1
    EXPECT_FALSE(ParsePieceName("movie.avi.01", keep, parts));    // fewer digits than the format
    EXPECT_FALSE(ParsePieceName("movie.avi.0012", keep, parts));  // a zero past the width
    EXPECT_FALSE(ParsePieceName("movie.avi", keep, parts));
    EXPECT_FALSE(ParsePieceName("movie.bat", PieceNaming{}, parts));
    ASSERT_TRUE(ParsePieceName("movie.avi.001", keep, parts));
    EXPECT_EQ(parts.stem, "movie");
    EXPECT_EQ(parts.keptExtension, ".avi");
    // The same name read without the kept extension belongs to a set named movie.avi.
    ASSERT_TRUE(ParsePieceName("/v/movie.avi.001", PieceNaming{}, parts));
    EXPECT_EQ(parts.stem, "movie.avi");
    EXPECT_EQ(parts.keptExtension, "");
    EXPECT_EQ(parts.number, 1);
}

}  // namespace
}  // namespace partivo
