#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/encoding.h"
#include "core/base/inifile.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kJapanese = "ユーザー定義１";  // fits CP932
std::string Cp932(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(EncodeCp932(utf8, out));
    return out;
}

TEST(Encoding, RoundTripsAndFallback) {
    const std::string sjis = Cp932(kJapanese);
    EXPECT_NE(sjis, kJapanese);
    EXPECT_FALSE(IsValidUtf8(sjis));
    EXPECT_EQ(DecodeText(sjis), kJapanese);
    EXPECT_EQ(DecodeText(kJapanese), kJapanese);
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF" + kJapanese), kJapanese);  // byte-order mark dropped

    TextEncoding used;
    EXPECT_EQ(EncodeForFile(kJapanese, &used), sjis);
    EXPECT_EQ(used, TextEncoding::Cp932);
    const std::string emoji = "movie\xF0\x9F\x8E\xAC.avi";  // no CP932 form
    EXPECT_EQ(EncodeForFile(emoji, &used), emoji);
    EXPECT_EQ(used, TextEncoding::Utf8);
    // Counting bytes in CP932: a double-byte character counts two.
    EXPECT_EQ(EncodeAs("あa", TextEncoding::Cp932).size(), 3u);
    EXPECT_EQ(EncodeAs("あa", TextEncoding::Utf8).size(), 4u);
}

TEST(Encoding, AnyBytesDecodeWithoutFailing) {
    std::string garbage;
    for (int i = 0; i < 256; ++i) garbage += static_cast<char>(i);
    garbage += "\x81";  // a lead byte cut off at the end
    const std::string text = DecodeText(garbage);
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(IsValidUtf8(text));
}

TEST(IniFile, ReadRules) {
    TempDir dir;
    WriteFile(
        dir / "a.ini",
        "; comment\r\n[Window]\r\nWindowPosX = 12 \r\nHex=0x1F\r\nBool2=2\r\nBool0=0\r\nEmpty=\r\n"
        "Text=  spaced value  "
        "\r\nBad=12abc\r\nDup=first\r\nDup=second\r\n[execute]\r\nMakeBat=0\r\n");
    IniFile ini(dir / "a.ini");
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadInteger("Window", "WindowPosX", 198), 12);
    EXPECT_EQ(ini.ReadInteger("WINDOW", "windowposx", 198), 12);
    EXPECT_EQ(ini.ReadInteger("Window", "Hex", 0), 31);
    EXPECT_TRUE(ini.ReadBool("Window", "Bool2", false));
    EXPECT_FALSE(ini.ReadBool("Window", "Bool0", true));
    EXPECT_EQ(ini.ReadString("Window", "Empty", "default"), "");
    EXPECT_EQ(ini.ReadInteger("Window", "Empty", 7), 7);
    EXPECT_EQ(ini.ReadString("Window", "Text", ""), "spaced value");
    EXPECT_EQ(ini.ReadInteger("Window", "Bad", 5), 5);
    EXPECT_EQ(ini.ReadString("Window", "Dup", ""), "first");
    EXPECT_EQ(ini.ReadString("Window", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("Missing", "Key", -3), -3);
    EXPECT_FALSE(ini.ReadBool("Execute", "MakeBat", true));

    IniFile missing(dir / "none.ini");
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.ReadInteger("Window", "WindowPosX", 198), 198);
}

TEST(IniFile, WriteReplacesOneKeyAndKeepsEverythingElse) {
    TempDir dir;
    const std::string original =
        "; kept comment\r\n[Window]\r\nWindowPosX=1\r\nOther=keep me\r\n\r\n[Foreign]\r\nX=y\r\n";
    WriteFile(dir / "a.ini", original);
    IniFile ini(dir / "a.ini");
    ini.Load();
    ini.WriteInteger("window", "WindowPosX", 250);
    ini.WriteBool("Window", "StayOnTop", true);
    ini.WriteString("Execute", "DefaultDir", "/home/user");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadFile(dir / "a.ini"),
              "; kept comment\r\n[Window]\r\nWindowPosX=250\r\nOther=keep me\r\nStayOnTop=1\r\n\r\n"
              "[Foreign]\r\nX=y\r\n[Execute]\r\nDefaultDir=/home/user\r\n");

    IniFile created(dir / "new.ini");
    EXPECT_FALSE(created.Load());
    created.WriteString("Target", "Name", "line\r\n[Injected]\r\nx=1");
    ASSERT_TRUE(created.Save());
    IniFile reread(dir / "new.ini");
    ASSERT_TRUE(reread.Load());
    EXPECT_FALSE(reread.SectionExists("Injected"));
    EXPECT_EQ(reread.ReadString("Target", "Name", ""), "line  [Injected]  x=1");
}

TEST(IniFile, EncodingsOnDisk) {
    TempDir dir;
    WriteFile(dir / "sjis.ini", Cp932("[Size1]\r\nName=" + kJapanese + "\r\n"));
    WriteFile(dir / "utf8.ini", "[Size1]\r\nName=" + kJapanese + "\r\n");
    for (const char* name : {"sjis.ini", "utf8.ini"}) {
        IniFile ini(dir / name);
        ASSERT_TRUE(ini.Load());
        EXPECT_EQ(ini.ReadString("size1", "name", ""), kJapanese) << name;
    }

    IniFile fits(dir / "fits.ini");
    fits.WriteString("Size1", "Name", kJapanese);
    ASSERT_TRUE(fits.Save());
    EXPECT_EQ(ReadFile(dir / "fits.ini"), Cp932("[Size1]\r\nName=" + kJapanese + "\r\n"));

    IniFile wide(dir / "wide.ini");
    wide.WriteString("Size1", "Name", "\xF0\x9F\x8E\xAC");
    ASSERT_TRUE(wide.Save());
    EXPECT_EQ(ReadFile(dir / "wide.ini"), "[Size1]\r\nName=\xF0\x9F\x8E\xAC\r\n");
}

TEST(IniFile, ReadOnlyFileOrFolderFailsAndKeepsTheFile) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    WriteFile(dir / "ro.ini", "[A]\r\nK=1\r\n");
    ::chmod((dir / "ro.ini").c_str(), 0444);
    ::mkdir((dir / "ro").c_str(), 0555);

    const auto savedFile = testing::RunWithoutRootRights([&] {
        IniFile ini(dir / "ro.ini");
        ini.Load();
        ini.WriteInteger("A", "K", 2);
        return ini.Save();
    });
    const auto savedInFolder = testing::RunWithoutRootRights([&] {
        IniFile ini(dir / "ro/x.ini");
        ini.WriteInteger("A", "K", 2);
        return ini.Save();
    });
    if (!savedFile || !savedInFolder)
        GTEST_SKIP() << "no ordinary user to test read-only rights with";
    EXPECT_FALSE(*savedFile);
    EXPECT_FALSE(*savedInFolder);
    EXPECT_EQ(ReadFile(dir / "ro.ini"), "[A]\r\nK=1\r\n");
    EXPECT_FALSE(testing::Exists(dir / "ro/x.ini"));
}

TEST(IniFile, MissingFolderFails) {
    TempDir dir;
    IniFile ini(dir / "no/such/folder/x.ini");
    ini.WriteInteger("A", "K", 2);
    EXPECT_FALSE(ini.Save());
}

TEST(IniFile, DamagedFilesReadWhatTheyCan) {
    TempDir dir;
    std::string bytes = "[Good]\r\nKey=1\r\n[Broken\r\nKey=2\r\n=novalue\r\n";
    bytes += std::string(100 * 1024, 'x') + "\r\n";
    bytes += std::string("\0\xFF\xFE[\x01]=\x80\r\n", 10);
    bytes += "[Long]\r\nValue=" + std::string(5000, 'v') + "\r\n";
    WriteFile(dir / "bad.ini", bytes);
    IniFile ini(dir / "bad.ini");
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadInteger("Good", "Key", 0),
              1);  // "[Broken" is no header: its key repeats one of [Good]
    EXPECT_EQ(ini.ReadString("Long", "Value", "").size(), 2047u);
    EXPECT_EQ(ini.ReadInteger("Nowhere", "Key", 9), 9);
}

TEST(IniFile, LoadRefusesFilesAboveALimit) {
    TempDir dir;
    WriteFile(dir / "big.ini", std::string(101, 'a'));
    IniFile ini(dir / "big.ini");
    EXPECT_FALSE(ini.Load(100));
    WriteFile(dir / "ok.ini", std::string(100, 'a'));
    IniFile ok(dir / "ok.ini");
    EXPECT_TRUE(ok.Load(100));
}

}  // namespace
}  // namespace partivo
