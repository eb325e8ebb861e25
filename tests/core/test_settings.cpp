#include <gtest/gtest.h>

#include "core/app/settings.h"
#include "core/base/encoding.h"
#include "core/sizes/cut_sizes.h"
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
    EXPECT_EQ(again.ReadString("Execute", "Mine", ""), "keep");
    EXPECT_EQ(again.ReadString("Other", "A", ""), "b");
    EXPECT_EQ(again.ReadString("Window", "StayOnTop", ""), "1");
    EXPECT_FALSE(again.KeyExists("Execute", "CombinePlusInitDir"));
    // Japanese folder names fit CP932, so the file stays readable by Windows tools.
    EXPECT_FALSE(IsValidUtf8(ReadFile(dir / "partivo.ini")));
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
