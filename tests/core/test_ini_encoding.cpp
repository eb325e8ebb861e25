/*
 * Checks how text passes between UTF-8 in memory and CP932 or marked UTF-8 on disk, and how
 * IniFile reads, edits and saves settings on top of that conversion. The encoding tests set
 * EncodeForFile and DecodeText against each other. The IniFile tests load or start empty, change
 * values in memory, then look at Serialise, the saved bytes or a second IniFile on the same path.
 * Expected contents are compared byte for byte, so key order, blank lines and CRLF endings count.
 * Each test that touches the disk makes its own TempDir, so they share no files.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/inifile.h"
#include "core/text/encoding.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kJapanese = "ユーザー定義１";  // fits CP932
// Uses EXPECT, not ASSERT, because GoogleTest's fatal checks work only in functions that return
// void. After a failed conversion the caller still gets whatever is in out.
std::string Cp932(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(EncodeCp932(utf8, out));
    return out;
}

TEST(Encoding, RoundTripsAndFallback) {
    const std::string sjis = Cp932(kJapanese);
    EXPECT_NE(sjis, kJapanese);
    // The CP932 bytes must not pass as UTF-8, or the next check would not show that DecodeText
    // falls back to CP932.
    EXPECT_FALSE(IsValidUtf8(sjis));
    EXPECT_EQ(DecodeText(sjis), kJapanese);
    // UTF-8 without a byte-order mark is recognised too, and comes back unchanged.
    EXPECT_EQ(DecodeText(kJapanese), kJapanese);
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF" + kJapanese), kJapanese);  // byte-order mark dropped

    TextEncoding used;
    EXPECT_EQ(EncodeForFile(kJapanese, &used), sjis);
    EXPECT_EQ(used, TextEncoding::Cp932);
    const std::string emoji = "movie\xF0\x9F\x8E\xAC.avi";           // no CP932 form
    EXPECT_EQ(EncodeForFile(emoji, &used), "\xEF\xBB\xBF" + emoji);  // marked as UTF-8
    EXPECT_EQ(used, TextEncoding::Utf8);
    // Counting bytes in CP932: a double-byte character counts two.
    EXPECT_EQ(EncodeAs("あa", TextEncoding::Cp932).size(), 3u);
    // The kana takes three bytes in UTF-8 and the letter one, so 3 + 1 = 4, against 2 + 1 = 3 in
    // CP932.
    EXPECT_EQ(EncodeAs("あa", TextEncoding::Utf8).size(), 4u);
}

// A file is CP932 only when reading its bytes back as the readers do gives the same text.
struct RoundTripCase {
    const char* name;
    std::string text;
    // The encoding EncodeForFile must report for this text, not one the test asks it to use.
    TextEncoding expected;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class FileEncodingRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(FileEncodingRoundTrip, ReadsBackAsWritten) {
    const RoundTripCase& c = GetParam();
    // Starts at the opposite of the expected value, so the check below passes only if
    // EncodeForFile really sets it.
    TextEncoding used =
        c.expected == TextEncoding::Cp932 ? TextEncoding::Utf8 : TextEncoding::Cp932;
    const std::string bytes = EncodeForFile(c.text, &used);
    EXPECT_EQ(used, c.expected);
    // Catches a lossy choice even when the reported encoding is the expected one: the bytes must
    // decode to the very same text.
    EXPECT_EQ(DecodeText(bytes), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileEncodingRoundTrip,
    ::testing::Values(
        RoundTripCase{"japanese", "Name=ユーザー定義１\r\n", TextEncoding::Cp932},
        RoundTripCase{"ascii", "Count=3\r\n", TextEncoding::Cp932},
        RoundTripCase{"fullwidth_tilde_comes_back", "Name=a～b\r\n", TextEncoding::Cp932},
        // Each of these encodes into CP932 without an error but comes back as another character.
        RoundTripCase{"wave_dash", "Name=a〜b\r\n", TextEncoding::Utf8},
        RoundTripCase{"yen_sign_would_be_a_backslash", "Name=C:¥dir\r\n", TextEncoding::Utf8},
        RoundTripCase{"minus_sign", "Name=5−3\r\n", TextEncoding::Utf8},
        RoundTripCase{"em_dash", "Name=a—b\r\n", TextEncoding::Utf8},
        RoundTripCase{"overline", "Name=a‾b\r\n", TextEncoding::Utf8},
        RoundTripCase{"double_vertical_line", "Name=a‖b\r\n", TextEncoding::Utf8},
        RoundTripCase{"cent_sign", "Name=9¢\r\n", TextEncoding::Utf8},
        // The CP932 bytes of these half-width katakana (C3 B1) are valid UTF-8 too ("ñ"): a file
        // without the UTF-8 mark is CP932.
        RoundTripCase{"halfwidth_katakana_that_are_utf8_too", "ﾃｱ", TextEncoding::Cp932},
        RoundTripCase{"no_cp932_form", "movie\xF0\x9F\x8E\xAC.avi", TextEncoding::Utf8},
        // The reader drops one leading byte-order mark; the text's own one stays.
        RoundTripCase{"leading_byte_order_mark", "\xEF\xBB\xBF[Target]\r\n", TextEncoding::Utf8}),
    [](const ::testing::TestParamInfo<RoundTripCase>& row) { return std::string(row.param.name); });

// The wave dash and the yen sign encode into CP932 without an error but return as other
// characters, so a path holding them would name another folder after a reload. A second IniFile
// does the reading, so the text has to survive the disk and not just memory.
TEST(IniFile, NamesThatChangeInCp932AreSavedInUtf8) {
    TempDir dir;
    IniFile ini(dir / "partivo.ini");
    ASSERT_TRUE(ini.WriteString("Execute", "DefaultDir", "/home/ユーザー/〜/¥"));
    ASSERT_TRUE(ini.Save());
    IniFile again(dir / "partivo.ini");
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.ReadString("Execute", "DefaultDir", ""), "/home/ユーザー/〜/¥");
}

// Covers bad bytes in each of the three places: FF, which UTF-8 never uses, in the value, a lead
// byte with nothing after it in the section, and a lone continuation byte in the key. A refused
// write returns false and leaves the earlier value as it was.
TEST(IniFile, TextThatIsNoUtf8IsRefusedUnchanged) {
    IniFile ini("");
    ASSERT_TRUE(ini.WriteString("S", "Key", "before"));
    EXPECT_FALSE(ini.WriteString("S", "Key", "bad\xFF"));
    EXPECT_FALSE(ini.WriteString("S\xC3", "Key", "x"));
    EXPECT_FALSE(ini.WriteString("S", "K\x80", "x"));
    EXPECT_EQ(ini.ReadString("S", "Key", ""), "before");
    EXPECT_EQ(ini.Serialise(), "[S]\r\nKey=before\r\n");
}

// Runs every byte value once in rising order, then a cut-off lead byte. What the text says is left
// open; it only has to be non-empty, valid UTF-8.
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
    // In the reads below, the default differs from the expected value wherever the key exists, so
    // a lookup that wrongly fell back to the default would show.
    IniFile ini(dir / "a.ini");
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadInteger("Window", "WindowPosX", 198), 12);
    // Section and key names match without regard to case.
    EXPECT_EQ(ini.ReadInteger("WINDOW", "windowposx", 198), 12);
    EXPECT_EQ(ini.ReadInteger("Window", "Hex", 0), 31);
    // Any number but zero counts as true here: 2 gives true and 0 gives false.
    EXPECT_TRUE(ini.ReadBool("Window", "Bool2", false));
    EXPECT_FALSE(ini.ReadBool("Window", "Bool0", true));
    // A key that is present but empty is not a missing key: as a string it gives "", not the
    // default. As an integer it has no number to offer, so the next check gets the default 7.
    EXPECT_EQ(ini.ReadString("Window", "Empty", "default"), "");
    EXPECT_EQ(ini.ReadInteger("Window", "Empty", 7), 7);
    EXPECT_EQ(ini.ReadString("Window", "Text", ""), "spaced value");
    // "12abc" is rejected as a whole and not read as 12, so the default 5 comes back.
    EXPECT_EQ(ini.ReadInteger("Window", "Bad", 5), 5);
    EXPECT_EQ(ini.ReadString("Window", "Dup", ""), "first");
    EXPECT_EQ(ini.ReadString("Window", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("Missing", "Key", -3), -3);
    EXPECT_FALSE(ini.ReadBool("Execute", "MakeBat", true));

    // A failed Load leaves the object usable: each read then just gives its default.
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
    // "window" finds the existing [Window] block, so the line is replaced in place and no second
    // section appears.
    ini.WriteInteger("window", "WindowPosX", 250);
    // A new key goes after the last key of its section and before the blank line that closes it; a
    // new section, as in the next write, goes to the end of the file.
    ini.WriteBool("Window", "StayOnTop", true);
    ini.WriteString("Execute", "DefaultDir", "/home/user");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadFile(dir / "a.ini"),
              "; kept comment\r\n[Window]\r\nWindowPosX=250\r\nOther=keep me\r\nStayOnTop=1\r\n\r\n"
              "[Foreign]\r\nX=y\r\n[Execute]\r\nDefaultDir=/home/user\r\n");

    IniFile created(dir / "new.ini");
    EXPECT_FALSE(created.Load());
    // Each CR and each LF in a value becomes one space, which is why two spaces stand at each
    // break in the text read back. Otherwise the value would spill over into a section and a key
    // of its own.
    created.WriteString("Target", "Name", "line\r\n[Injected]\r\nx=1");
    ASSERT_TRUE(created.Save());
    IniFile reread(dir / "new.ini");
    ASSERT_TRUE(reread.Load());
    EXPECT_FALSE(reread.SectionExists("Injected"));
    EXPECT_EQ(reread.ReadString("Target", "Name", ""), "line  [Injected]  x=1");
}

// The index behaves as a walk through the file would: a section given twice reads from both
// (the first key found wins), and writes go to its first block.
TEST(IniFile, RepeatedSectionsReadAndWriteAsAWalkWould) {
    TempDir dir;
    // The first x=0 stands before any header and belongs to no section: it is kept when the file
    // is written, but ForEachValue does not report it.
    WriteFile(dir / "a.ini", "x=0\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n[a]\r\nx=9\r\nz=3\r\n");
    IniFile ini(dir / "a.ini");
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    EXPECT_EQ(ini.ReadString("A", "z", ""), "3");
    EXPECT_FALSE(ini.KeyExists("B", "x"));
    // z exists only in the second block, yet the write adds z=4 to the first one. The old z=3
    // stays in the text and is hidden, since reads take the first match.
    EXPECT_TRUE(ini.WriteString("A", "z", "4"));
    // Replaces x=1 in the first block and takes over the caller's spelling of the key, so the line
    // becomes X=5.
    EXPECT_TRUE(ini.WriteString("a", "X", "5"));
    EXPECT_TRUE(ini.WriteString("B", "w", "6"));
    EXPECT_EQ(ini.ReadString("A", "z", ""), "4");
    EXPECT_EQ(ini.ReadString("A", "x", ""), "5");
    EXPECT_EQ(ini.Serialise(),
              "x=0\r\n[A]\r\nX=5\r\nz=4\r\n\r\n[B]\r\ny=2\r\nw=6\r\n[a]\r\nx=9\r\nz=3\r\n");
    std::vector<std::string> seen;
    // The walk reports hidden duplicates as well, in file order and with each block's own
    // spelling: A.X=5 and later a.x=9.
    ini.ForEachValue(
        [&](const std::string& section, const std::string& key, const std::string& value) {
            seen.push_back(section + "." + key + "=" + value);
        });
    EXPECT_EQ(seen,
              (std::vector<std::string>{"A.X=5", "A.z=4", "B.y=2", "B.w=6", "a.x=9", "a.z=3"}));
}

// Each refused name would be parsed as something else on the next load: "]" ends a header early,
// "[k]" looks like a header, ";" starts a comment, and "=" ends the key. An equals sign in the
// value does no harm, because the line is split at the first one. Refused writes must not leave an
// empty [A] behind either, so the text is still empty afterwards.
TEST(IniFile, KeysAndSectionsThatWouldNotReadBackAreRefused) {
    IniFile ini("");
    EXPECT_FALSE(ini.WriteString("A]B", "k", "v"));
    EXPECT_FALSE(ini.WriteString("A", "[k]", "v"));
    EXPECT_FALSE(ini.WriteString("A", ";k", "v"));
    EXPECT_FALSE(ini.WriteString("A", "", "v"));
    EXPECT_FALSE(ini.WriteString("A", "k=j", "v"));
    EXPECT_EQ(ini.Serialise(), "");
    EXPECT_TRUE(ini.WriteString("A", "k", "v=w"));
    EXPECT_EQ(ini.ReadString("a", "K", ""), "v=w");
}

// The temporary file of a save gets a name of its own, created exclusively: a link planted at a
// name that can be guessed is never written through.
TEST(IniFile, SaveNeverWritesThroughAPlantedLink) {
    struct Case {
        const char* name;
        bool victimExists;
    } cases[] = {{"link_to_an_existing_file", true}, {"dangling_link", false}};
    for (const Case& c : cases) {
        TempDir dir;
        TempDir elsewhere;
        // The target lies in a folder of its own, so a write through the link would show up there
        // and not beside the ini file.
        const std::string victim = elsewhere / "victim";
        if (c.victimExists) WriteFile(victim, "precious");
        WriteFile(dir / "a.ini", "[A]\r\nk=1\r\n");
        ASSERT_EQ(::symlink(victim.c_str(), (dir / ".a.ini.partivo-tmp").c_str()), 0);
        IniFile ini(dir / "a.ini");
        ASSERT_TRUE(ini.Load());
        ini.WriteString("A", "k", "2");
        ASSERT_TRUE(ini.Save()) << c.name;
        struct stat st;
        // lstat does not follow links, so the check would notice if a.ini itself had turned into
        // one.
        ASSERT_EQ(::lstat((dir / "a.ini").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
        EXPECT_EQ(ReadFile(dir / "a.ini"), "[A]\r\nk=2\r\n") << c.name;
        if (c.victimExists) {
            EXPECT_EQ(ReadFile(victim), "precious") << c.name;
        } else {
            // The target never existed; if it does now, the save created it through the dangling
            // link.
            EXPECT_NE(::lstat(victim.c_str(), &st), 0) << c.name;
        }
        // Nothing is left beside the file but what was there.
        int entries = 0;
        if (DIR* d = ::opendir(dir.path().c_str())) {
            while (const dirent* entry = ::readdir(d))
                entries +=
                    entry->d_name[0] != '.' || std::string(entry->d_name) == ".a.ini.partivo-tmp";
            ::closedir(d);
        }
        EXPECT_EQ(entries, 2) << c.name;
    }
}

TEST(IniFile, EncodingsOnDisk) {
    TempDir dir;
    WriteFile(dir / "sjis.ini", Cp932("[Size1]\r\nName=" + kJapanese + "\r\n"));
    WriteFile(dir / "utf8.ini", "[Size1]\r\nName=" + kJapanese + "\r\n");
    for (const char* name : {"sjis.ini", "utf8.ini"}) {
        // Both files hold the same text in different bytes, so the same lookup must give the same
        // UTF-8 string.
        IniFile ini(dir / name);
        ASSERT_TRUE(ini.Load());
        EXPECT_EQ(ini.ReadString("size1", "name", ""), kJapanese) << name;
    }

    // Text that CP932 can hold is saved as CP932, with no mark in front.
    IniFile fits(dir / "fits.ini");
    fits.WriteString("Size1", "Name", kJapanese);
    ASSERT_TRUE(fits.Save());
    EXPECT_EQ(ReadFile(dir / "fits.ini"), Cp932("[Size1]\r\nName=" + kJapanese + "\r\n"));

    // One character without a CP932 form switches the whole file to UTF-8, with the byte-order
    // mark at its start.
    IniFile wide(dir / "wide.ini");
    wide.WriteString("Size1", "Name", "\xF0\x9F\x8E\xAC");
    ASSERT_TRUE(wide.Save());
    EXPECT_EQ(ReadFile(dir / "wide.ini"), "\xEF\xBB\xBF[Size1]\r\nName=\xF0\x9F\x8E\xAC\r\n");
}

TEST(IniFile, ReadOnlyFileOrFolderFailsAndKeepsTheFile) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    WriteFile(dir / "ro.ini", "[A]\r\nK=1\r\n");
    ::chmod((dir / "ro.ini").c_str(), 0444);
    ::mkdir((dir / "ro").c_str(), 0555);

    // Root passes over permission bits, so the saves run with ordinary rights. The result is empty
    // when that cannot be arranged, and must be tested before it is dereferenced.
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

// Save does not create missing parent folders. Changing the value in memory needs no folder; the
// failure comes only with Save.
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
    // The explicit length of 10 is needed because the text starts with a NUL byte, which would
    // otherwise end the string at once.
    bytes += std::string("\0\xFF\xFE[\x01]=\x80\r\n", 10);
    bytes += "[Long]\r\nValue=" + std::string(5000, 'v') + "\r\n";
    WriteFile(dir / "bad.ini", bytes);
    IniFile ini(dir / "bad.ini");
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadInteger("Good", "Key", 0),
              1);  // "[Broken" is no header: its key repeats one of [Good]
    // A value is cut to 2047 bytes when read, here from 5000. That [Long] is found at all shows
    // that the damaged lines before it do not stop the parser.
    EXPECT_EQ(ini.ReadString("Long", "Value", "").size(), 2047u);
    EXPECT_EQ(ini.ReadInteger("Nowhere", "Key", 9), 9);
}

// The limit is inclusive: with a limit of 100, a file of 101 bytes is refused and one of exactly
// 100 loads.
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
