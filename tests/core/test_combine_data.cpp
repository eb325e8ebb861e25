/*
 * Checks how the .ini beside a joined file gets its path and how its text is read back into a
 * CombineData. The table writes one text per row to a file, reads it and compares the names and
 * sizes, or checks that a refusal leaves nothing behind. Further tests cover CP932 text, the size
 * limit and a very long list. The rows share kTarget and kTwoFiles, to which they add their own
 * Count line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/join/combine_data.h"
#include "core/text/encoding.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Only the last extension of the file name is replaced, so all.tar.gz becomes all.tar.ini. A dot
// in a folder name doesn't count: under v1.2, the name "all" simply gets .ini added.
TEST(CombineData, PathBesideTheJoinedFile) {
    EXPECT_EQ(CombineDataPath("/work/all.bin"), "/work/all.ini");
    EXPECT_EQ(CombineDataPath("/work/all"), "/work/all.ini");
    EXPECT_EQ(CombineDataPath("/work/v1.2/all.tar.gz"), "/work/v1.2/all.tar.ini");
    EXPECT_EQ(CombineDataPath("/work/v1.2/all"), "/work/v1.2/all.ini");
}

struct ReadCase {
    const char* name;
    std::string text;
    // Rows that are accepted must all name all.bin as the joined file, as the test compares with
    // that fixed name.
    bool ok;
    std::vector<std::string> names;
    // Kept as text, which is why an empty size can be told from "0".
    std::vector<std::string> sizes;
};

class ReadCombineDataRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCombineDataRules, AcceptsOrRefuses) {
    const ReadCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "all.ini", c.text);
    CombineData data;
    // Left over from an earlier use, so to speak: the read must replace it on success and clear it
    // on failure, never append to it.
    data.names = {"stale"};
    ASSERT_EQ(ReadCombineData(dir / "all.ini", data), c.ok);
    if (c.ok) {
        EXPECT_EQ(data.joinedName, "all.bin");
        EXPECT_EQ(data.names, c.names);
        EXPECT_EQ(data.sizes, c.sizes);
    } else {
        EXPECT_TRUE(data.names.empty());
        EXPECT_TRUE(data.joinedName.empty());
    }
}

// Ends inside [Target] and without a Count, so a row's Count line put right after it still belongs
// to this section.
const std::string kTarget = "[Target]\r\nName=all.bin\r\nSize=3000\r\n";
const std::string kTwoFiles =
    "[File1]\r\nName=a.dat\r\nSize=1000\r\n[File2]\r\nName=b.dat\r\nSize=2000\r\n";

// Count decides how many sections are read: 1 with two sections ignores the second, 3 with two is
// refused. Zero is refused too, yet -1 is accepted as a list without files. An empty Size value
// passes, while a section without a Size key doesn't.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCombineDataRules,
    ::testing::Values(
        ReadCase{"TwoFiles",
                 kTarget + "Count=2\r\n" + kTwoFiles,
                 true,
                 {"a.dat", "b.dat"},
                 {"1000", "2000"}},
        ReadCase{"CaseAndBlanksIgnored",
                 "[TARGET]\nname =  all.bin  \ncount= 1\n\n[file1]\nNAME= a.dat \nsize=7\n",
                 true,
                 {"a.dat"},
                 {"7"}},
        ReadCase{"ExtraSectionsIgnored",
                 kTarget + "Count=1\r\n" + kTwoFiles + "[Other]\r\nKey=1\r\n",
                 true,
                 {"a.dat"},
                 {"1000"}},
        ReadCase{"NegativeCountIsNoFiles", kTarget + "Count=-1\r\n" + kTwoFiles, true, {}, {}},
        ReadCase{"EmptySizeAcceptedHere",
                 kTarget + "Count=1\r\n[File1]\r\nName=a\r\nSize=\r\n",
                 true,
                 {"a"},
                 {""}},
        ReadCase{"CountZero", kTarget + "Count=0\r\n" + kTwoFiles, false, {}, {}},
        ReadCase{"CountMissing", kTarget + kTwoFiles, false, {}, {}},
        ReadCase{"CountNotANumber", kTarget + "Count=two\r\n" + kTwoFiles, false, {}, {}},
        ReadCase{"CountBeyondSections", kTarget + "Count=3\r\n" + kTwoFiles, false, {}, {}},
        ReadCase{"HugeCount", kTarget + "Count=2000000000\r\n" + kTwoFiles, false, {}, {}},
        ReadCase{"NameMissing", "[Target]\r\nCount=2\r\n" + kTwoFiles, false, {}, {}},
        ReadCase{"NameEmpty", "[Target]\r\nName=\r\nCount=2\r\n" + kTwoFiles, false, {}, {}},
        ReadCase{"FileNameMissing", kTarget + "Count=1\r\n[File1]\r\nSize=5\r\n", false, {}, {}},
        ReadCase{"SizeMissing", kTarget + "Count=1\r\n[File1]\r\nName=a\r\n", false, {}, {}},
        ReadCase{
            "SizeZeroIsAnEmptyFile",
            kTarget + "Count=2\r\n[File1]\r\nName=a\r\nSize=0\r\n[File2]\r\nName=b\r\nSize=1\r\n",
            true,
            {"a", "b"},
            {"0", "1"}},
        ReadCase{
            "BinaryGarbage", std::string("\x00\xff\x81[Target\x00]\xfe=\x01", 14), false, {}, {}}),
    [](const ::testing::TestParamInfo<ReadCase>& row) { return std::string(row.param.name); });

TEST(CombineData, ReadsCp932WithJapaneseNames) {
    TempDir dir;
    std::string bytes;
    ASSERT_TRUE(EncodeCp932(
        "[Target]\r\nName=結合済み.bin\r\nSize=3\r\nCount=2\r\n[File1]\r\nName=分割１.dat\r\n"
        "Size=1\r\n[File2]\r\nName=表ソ.txt\r\nSize=2\r\n",
        bytes));
    // Makes sure that the text really needs the CP932 path; valid UTF-8 bytes would leave that
    // path untested.
    ASSERT_FALSE(IsValidUtf8(bytes));
    WriteFile(dir / "all.ini", bytes);
    CombineData data;
    ASSERT_TRUE(ReadCombineData(dir / "all.ini", data));
    EXPECT_EQ(data.joinedName, "結合済み.bin");
    // In CP932 the second byte of both 表 and ソ is 0x5C, the backslash, so handling the undecoded
    // bytes as plain ASCII could damage this name.
    EXPECT_EQ(data.names, (std::vector<std::string>{"分割１.dat", "表ソ.txt"}));
}

TEST(CombineData, TenMebibytesIsTheLimit) {
    TempDir dir;
    // The closing ";" opens a comment line, so the filler after it can have any length without
    // changing what the file means.
    const std::string head = kTarget + "Count=1\r\n[File1]\r\nName=a.dat\r\nSize=5\r\n;";
    std::string text =
        head + std::string(static_cast<size_t>(kMaxCombineDataBytes) - head.size(), 'x');
    ASSERT_EQ(static_cast<int64_t>(text.size()), kMaxCombineDataBytes);
    WriteFile(dir / "exact.ini", text);
    // One byte past the limit, and otherwise the same valid content, so only the size can cause
    // the refusal.
    WriteFile(dir / "over.ini", text + "x");
    CombineData data;
    EXPECT_TRUE(ReadCombineData(dir / "exact.ini", data));
    EXPECT_FALSE(ReadCombineData(dir / "over.ini", data));
    EXPECT_FALSE(ReadCombineData(dir / "missing.ini", data));
    EXPECT_FALSE(ReadCombineData(dir.path(), data));  // a folder
}

TEST(CombineData, ManySectionsReadInOnePass) {
    // A 10 MiB file can list hundreds of thousands of files; reading it must stay linear.
    TempDir dir;
    // If each section were searched for from the top, this many would cost about 5 billion section
    // visits instead of 100000.
    const int count = 100000;
    std::string text = "[Target]\r\nName=all.bin\r\nCount=" + std::to_string(count) + "\r\n";
    for (int i = 1; i <= count; ++i)
        text += "[File" + std::to_string(i) + "]\r\nName=f\r\nSize=1\r\n";
    // A section takes at most 30 bytes, so the text stays near 3 MB and the size limit can't be
    // what decides the result.
    ASSERT_LE(static_cast<int64_t>(text.size()), kMaxCombineDataBytes);
    WriteFile(dir / "all.ini", text);
    CombineData data;
    ASSERT_TRUE(ReadCombineData(dir / "all.ini", data));
    EXPECT_EQ(data.names.size(), static_cast<size_t>(count));
}

}  // namespace
}  // namespace partivo
