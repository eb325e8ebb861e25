#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/app/settings.h"
#include "core/presets/cut_sizes.h"
#include "core/text/encoding.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(Settings, FirstRunDefaults) {
    TempDir dir;
    IniFile ini(dir / "partivo.ini");
    EXPECT_FALSE(ini.Load());
    const Settings s = ReadSettings(ini);
    EXPECT_EQ(s.WindowPosX, 198);
    EXPECT_EQ(s.WindowPosY, 146);
    EXPECT_EQ(s.UseMem, 1);
    EXPECT_EQ(s.UseMemCount, 2);
    EXPECT_EQ(s.CutNCount, 2);
    EXPECT_EQ(s.CutHurfSize, 1);
    EXPECT_EQ(s.CutHurfCount, 1);
    EXPECT_EQ(s.CutNormalType, 0);
    EXPECT_EQ(s.CutNormalListIndex, 1);
    EXPECT_TRUE(s.CutNormalDriveSpace);
    EXPECT_EQ(s.ExtFormat, 2);
    EXPECT_EQ(s.ExtInit, 0);
    EXPECT_TRUE(s.MakeBat);
    EXPECT_TRUE(s.MakeCombineData);
    EXPECT_TRUE(s.ShowWarning);
    EXPECT_FALSE(s.CutAfterDelete);
    EXPECT_FALSE(s.CombineAfterDelete);
    EXPECT_FALSE(s.UseDefaultDir);
    EXPECT_FALSE(s.MakeChecksum);
    EXPECT_FALSE(s.MakeScript);
    EXPECT_FALSE(s.MakeRecovery);
    EXPECT_EQ(s.RecoveryPieces, 1);
    EXPECT_FALSE(s.KeepExtension);
    EXPECT_EQ(s.FileDialogWidth, 0);
    EXPECT_EQ(s.FileDialogHeight, 0);
    EXPECT_FALSE(testing::Exists(dir / "partivo.ini"));  // reading never creates the file
}

TEST(Settings, DamagedValuesFallBackToTheKeysDefaults) {
    TempDir dir;
    WriteFile(dir / "partivo.ini",
              "[Window]\r\nWindowPosX=-5000\r\nStayOnTop=2\r\n[Execute]\r\nUseMemCount=7\r\n"
              "CutHurfSize=12abc\r\nCutHurfCount=-1\r\nCutNormalType=3\r\nCutHurfType=9\r\n"
              "ExtFormat=0x10\r\nCutNormalListIndex=99\r\nUseMem=99999\r\n");
    IniFile ini(dir / "partivo.ini");
    ASSERT_TRUE(ini.Load());
    const Settings s = ReadSettings(ini);
    EXPECT_EQ(s.WindowPosX, -5000);  // a position off the screen is used unchanged
    EXPECT_TRUE(s.StayOnTop);
    EXPECT_EQ(s.UseMemCount, 2);
    EXPECT_EQ(s.CutHurfSize, 1);
    EXPECT_EQ(s.CutHurfCount, 1);
    EXPECT_EQ(s.CutNormalType, 0);
    EXPECT_EQ(s.CutHurfType, 0);
    EXPECT_EQ(s.ExtFormat, 2);
    EXPECT_EQ(s.CutNormalListIndex, 99);  // the list itself decides: past its end means line 0
    EXPECT_EQ(s.UseMem, 99999);           // the spin edit brings it into 1..1024
}

TEST(Settings, RoundTripKeepsForeignKeysAndWritesBooleansAsOne) {
    TempDir dir;
    WriteFile(dir / "partivo.ini",
              "[Execute]\r\nReadInitDir=/kept/\r\nMine=keep\r\n[Other]\r\nA=b\r\n");
    IniFile ini(dir / "partivo.ini");
    ini.Load();
    Settings s = ReadSettings(ini);
    s.WindowPosX = 10;
    s.CutHurfSize = 1099511627776;
    s.DefaultDir = "/home/ユーザー/保存";
    s.StayOnTop = true;
    s.MakeScript = true;
    s.MakeRecovery = true;
    s.RecoveryPieces = 3;
    s.KeepExtension = true;
    s.FileDialogWidth = 900;
    s.FileDialogHeight = 560;
    DialogFolders folders;
    folders.WriteInitDir = DialogFolderOf("/out/movie.bat");
    folders.CombinePlusInitDir = DialogFolderOf("");
    WriteSettings(ini, s, folders);
    ASSERT_TRUE(ini.Save());

    IniFile again(dir / "partivo.ini");
    ASSERT_TRUE(again.Load());
    const Settings t = ReadSettings(again);
    EXPECT_EQ(t.WindowPosX, 10);
    EXPECT_EQ(t.CutHurfSize, 1099511627776);
    EXPECT_EQ(t.DefaultDir, "/home/ユーザー/保存");
    EXPECT_EQ(t.ReadInitDir, "/kept/");
    EXPECT_EQ(t.WriteInitDir, "/out/");
    EXPECT_EQ(t.CombinePlusInitDir, "");
    EXPECT_TRUE(t.MakeScript);
    EXPECT_FALSE(t.MakeChecksum);
    EXPECT_EQ(again.ReadString("Execute", "MakeChecksum", ""), "0");
    EXPECT_EQ(again.ReadString("Execute", "MakeScript", ""), "1");
    EXPECT_TRUE(t.MakeRecovery);
    EXPECT_EQ(t.RecoveryPieces, 3);
    EXPECT_EQ(again.ReadString("Execute", "MakeRecovery", ""), "1");
    EXPECT_EQ(again.ReadString("Execute", "RecoveryPieces", ""), "3");
    EXPECT_TRUE(t.KeepExtension);
    EXPECT_EQ(again.ReadString("Execute", "KeepExtension", ""), "1");
    EXPECT_EQ(again.ReadString("Execute", "Mine", ""), "keep");
    EXPECT_EQ(again.ReadString("Other", "A", ""), "b");
    EXPECT_EQ(again.ReadString("Window", "StayOnTop", ""), "1");
    EXPECT_EQ(t.FileDialogWidth, 900);
    EXPECT_EQ(t.FileDialogHeight, 560);
    EXPECT_EQ(again.ReadString("Window", "FileDialogWidth", ""), "900");
    EXPECT_FALSE(again.KeyExists("Execute", "CombinePlusInitDir"));
    // Japanese folder names fit CP932, so the file stays readable by Windows tools.
    EXPECT_FALSE(IsValidUtf8(ReadFile(dir / "partivo.ini")));
}

// Today's media: exactly their byte counts, each a whole number of the unit the editor shows,
// within the editor's range.
TEST(UserCutSizes, CommonSizesAreTheMediasByteCounts) {
    const int64_t expected[kCommonCutSizeCount] = {4294967295,  4700372992, 8543666176, 25025314816,
                                                   50050629632, 2147483648, 2097152000, 4194304000,
                                                   10485760,    26214400,   18874368,   10485760};
    for (int i = 0; i < kCommonCutSizeCount; ++i) {
        const typCutSize& common = kCommonCutSizes[i];
        EXPECT_EQ(CutSizeBytes(common), expected[i]) << common.Name;
        EXPECT_GE(common.Size, 1) << common.Name;
        EXPECT_LE(common.Size, kMaxCutSizeValue) << common.Name;
        // The largest unit that holds it: the next unit up would need a fraction.
        if (common.Power < 3) {
            EXPECT_NE(CutSizeBytes(common) % (int64_t{1024} << (10 * common.Power)), 0)
                << common.Name;
        }
    }
    // The mail size's base64 form (4 characters per 3 bytes) stays within a 25MB limit.
    EXPECT_LE(CutSizeBytes(kCommonCutSizes[10]) / 3 * 4, 25 * 1024 * 1024);
    // The largest number of the largest unit is still a byte count.
    EXPECT_GT(CutSizeBytes({"", kMaxCutSizeValue, 3}), 0);
}

TEST(UserCutSizes, MissingSectionsGiveDefaultsAndHigherSectionsStay) {
    TempDir dir;
    std::string sjis;
    ASSERT_TRUE(
        EncodeCp932("[CutSize]\r\nCount=3\r\n[Size1]\r\nName=ＤＶＤ\r\nSize=4480\r\nPower=2\r\n"
                    "[Size3]\r\nName=大きい\r\nSize=notanumber\r\nPower=259\r\n"
                    "[Size4]\r\nName=old\r\n",
                    sjis));
    WriteFile(dir / "cutsize.ini", sjis);
    IniFile ini(dir / "cutsize.ini");
    ASSERT_TRUE(ini.Load());
    const auto sizes = ReadUserCutSizes(ini);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0].Name, "ＤＶＤ");
    EXPECT_EQ(CutSizeBytes(sizes[0]), 4480LL * 1048576);
    EXPECT_EQ(sizes[1].Name, "ユーザー定義2");
    EXPECT_EQ(sizes[1].Size, 1);
    EXPECT_EQ(sizes[1].Power, 1);
    EXPECT_EQ(sizes[2].Size, 1);   // not a whole number: the key's default
    EXPECT_EQ(sizes[2].Power, 3);  // only the low 8 bits of 259 count

    WriteUserCutSizes(ini, {sizes[0]});
    ASSERT_TRUE(ini.Save());
    IniFile again(dir / "cutsize.ini");
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(ReadUserCutSizes(again).size(), 1u);
    EXPECT_TRUE(again.SectionExists("Size3"));  // left in the file, never read
    EXPECT_EQ(FormatCutSizeLine(sizes[0]), "ＤＶＤ [4,697,620,480Byte]");
}

// A missing section within Count still gives a preset of default values, but a damaged Count
// invents none past the highest "Size" + i section in the file.
TEST(UserCutSizes, DamagedCountInventsNoPresetsPastTheLastSection) {
    struct Case {
        const char* name;
        std::string text;
        size_t presets;
    } cases[] = {
        {"huge_count_no_sections", "[CutSize]\r\nCount=99999999\r\n", 0},
        {"huge_count_two_sections",
         "[CutSize]\r\nCount=99999999\r\n[Size1]\r\nName=a\r\n[Size3]\r\nName=c\r\n", 3},
        {"gap_within_count", "[CutSize]\r\nCount=3\r\n[Size1]\r\n[Size3]\r\n", 3},
        {"leftover_section_above_count", "[CutSize]\r\nCount=2\r\n[Size1]\r\n[Size5]\r\n", 2},
        {"section_names_ignore_case", "[CutSize]\r\nCount=9\r\n[SIZE2]\r\n", 2},
        {"zero_padded_number_is_no_preset", "[CutSize]\r\nCount=9\r\n[Size05]\r\n", 0},
        {"other_sections_do_not_count", "[CutSize]\r\nCount=9\r\n[Size]\r\n[Sizes7]\r\n", 0},
        {"negative_count", "[CutSize]\r\nCount=-1\r\n[Size1]\r\n", 0},
        {"lone_far_section_is_bounded", "[CutSize]\r\nCount=99999999\r\n[Size99999999]\r\n",
         static_cast<size_t>(kMaxUserCutSizes)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteFile(dir / "cutsize.ini", c.text);
        IniFile ini(dir / "cutsize.ini");
        ASSERT_TRUE(ini.Load()) << c.name;
        EXPECT_EQ(ReadUserCutSizes(ini).size(), c.presets) << c.name;
    }
}

// Ten thousand presets load and save in well under a second: lookups and writes go through an
// index instead of walking the whole file for every key.
TEST(UserCutSizes, TenThousandPresetsLoadAndSaveQuickly) {
    TempDir dir;
    std::vector<typCutSize> sizes;
    for (int i = 1; i <= 10000; ++i) sizes.push_back({"preset " + std::to_string(i), i, 2});
    {
        IniFile ini(dir / "cutsize.ini");
        WriteUserCutSizes(ini, sizes);
        ASSERT_TRUE(ini.Save());
    }
    // A start (load, read) and a close (write back, save), then the next start. Processor time,
    // so that other programs on a busy machine do not count.
    const std::clock_t start = std::clock();
    IniFile ini(dir / "cutsize.ini");
    ASSERT_TRUE(ini.Load());
    const std::vector<typCutSize> read = ReadUserCutSizes(ini);
    // The close writes every preset back into the loaded file, one key at a time.
    std::vector<typCutSize> changed = read;
    for (typCutSize& record : changed) record.Power = 1;
    WriteUserCutSizes(ini, changed);
    ASSERT_TRUE(ini.Save());
    IniFile again(dir / "cutsize.ini");
    ASSERT_TRUE(again.Load());
    const std::vector<typCutSize> reread = ReadUserCutSizes(again);
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_LT(seconds, 1.0);
    std::printf("10000 presets loaded, written back, saved and loaded again: %.3f s\n", seconds);
    ASSERT_EQ(read.size(), 10000u);
    ASSERT_EQ(reread.size(), 10000u);
    EXPECT_EQ(read[9999].Name, "preset 10000");
    EXPECT_EQ(read[9999].Size, 10000);
    EXPECT_EQ(reread[4999].Power, 1);
    EXPECT_EQ(reread[4999].Name, "preset 5000");
}

TEST(UserCutSizes, PresetLines) {
    std::vector<typCutSize> user = {
        {"ユーザー定義1", 100, 2}, {"huge", 2147483647, 3}, {"bad", 0, 1}};
    EXPECT_EQ(PresetLineBytes(1, user), 1457664);
    EXPECT_EQ(PresetLineBytes(2, user), 226250752);
    EXPECT_EQ(PresetLineBytes(7, user), 104857600);
    EXPECT_EQ(PresetLineBytes(8, user), 2305843008139952128LL);
    EXPECT_EQ(PresetLineBytes(9, user), 0);  // below one byte: the split refuses it
    EXPECT_EQ(PresetLineBytes(10, user), 0);
    EXPECT_EQ(PresetLineBytes(-1, user), 0);
    EXPECT_EQ(FormatCutSizeLine(user[0]), "ユーザー定義1 [104,857,600Byte]");
    EXPECT_EQ(FormatCutSizeLine(user[1]), "huge [2,305,843,008,139,952,128Byte]");
}

}  // namespace
}  // namespace partivo
