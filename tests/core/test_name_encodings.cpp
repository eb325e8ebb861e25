// Names whose bytes read as two encodings, through every file that holds names: the combine-data
// file, the restore batch, the settings (cutsize.ini) and the piece list. A file Partivo writes in
// UTF-8 carries a mark; one without it is CP932 when its bytes can be a Windows program's CP932,
// so that the half-width katakana pair "ﾃｽ" (C3 BD, "ý" to UTF-8) is read and written as itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/io/inifile.h"
#include "core/join/combine_data.h"
#include "core/join/join_list.h"
#include "core/join/piece_list.h"
#include "core/join/piece_set.h"
#include "core/presets/cut_sizes.h"
#include "core/split/batch.h"
#include "core/text/encoding.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::ReadFile;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

const std::string kMark = "\xEF\xBB\xBF";
// What a UTF-8 batch opens with: the mark, then a line that the command interpreter runs harmlessly
// with the mark glued to its first word, switching the console to UTF-8.
const std::string kBatchMarkLine = kMark + "@REM 2>NUL & CHCP 65001 >NUL\r\n";

std::string Cp932(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(EncodeCp932(utf8, out)) << utf8;
    return out;
}

// One file format that holds names: the text it holds for a name (as a Windows program or an
// earlier version would have written it, before encoding), how Partivo writes it now (empty
// function: Partivo only reads it), and the name Partivo reads back from bytes.
struct Format {
    const char* name;
    std::function<std::string(const std::string&)> text;
    std::function<std::string(const TempDir&, const std::string&)> write;
    std::function<std::string(const TempDir&, const std::string&)> read;
    std::string utf8Head;  // what a UTF-8 file of this format starts with before its text
};

std::string CombineDataText(const std::string& name) {
    return "[Target]\r\nName=all.bin\r\nSize=3\r\nCount=1\r\n[File1]\r\nName=" + name +
           "\r\nSize=3\r\n";
}

std::string CutSizeText(const std::string& name) {
    return "[CutSize]\r\nCount=1\r\n[Size1]\r\nName=" + name + "\r\nSize=1\r\nPower=1\r\n";
}

std::string PieceListBytes(const std::string& name) {
    std::string bytes("REZ\0\x01\0\0\0\x01\0t\x01\0r", 14);
    bytes += std::string(6, '\0');
    bytes += static_cast<char>(name.size());
    bytes += '\0' + name + std::string(6, '\0');
    return bytes;
}

const char* const kRefused = "<refused>";

std::vector<Format> Formats() {
    return {
        {"combine_data", CombineDataText,
         [](const TempDir& dir, const std::string& name) {
             WriteFile(dir / name, "abc");
             ScriptedHost host;
             EXPECT_TRUE(WriteCombineData(host, dir / "all.bin", 3, {MakeJoinRow(dir / name)}));
             return ReadFile(dir / "all.ini");
         },
         [](const TempDir& dir, const std::string& bytes) -> std::string {
             WriteFile(dir / "read.ini", bytes);
             CombineData data;
             if (!ReadCombineData(dir / "read.ini", data)) return kRefused;
             return data.names.at(0);
         },
         kMark},
        {"batch", [](const std::string& name) { return "COPY /B \"" + name + "\" \"t.dat\"\r\n"; },
         [](const TempDir&, const std::string& name) {
             RestoreBatch batch;
             batch.BeginBatch();
             batch.AddBatchPiece(name);
             return batch.BatchFileBytes("t.dat");
         },
         [](const TempDir&, const std::string& bytes) -> std::string {
             std::vector<std::string> pieces;
             std::string target;
             if (!ParseRestoreBatch(bytes, pieces, target) || target != "t.dat") return kRefused;
             return pieces.at(0);
         },
         kBatchMarkLine},
        {"cutsize_ini", CutSizeText,
         [](const TempDir& dir, const std::string& name) {
             IniFile ini(dir / "cutsize.ini");
             WriteUserCutSizes(ini, {typCutSize{name, 1, 1}});
             EXPECT_TRUE(ini.Save());
             return ReadFile(dir / "cutsize.ini");
         },
         [](const TempDir& dir, const std::string& bytes) -> std::string {
             WriteFile(dir / "read.ini", bytes);
             IniFile ini(dir / "read.ini");
             if (!ini.Load()) return kRefused;
             const std::vector<typCutSize> sizes = ReadUserCutSizes(ini);
             return sizes.empty() ? kRefused : sizes[0].Name;
         },
         kMark},
        {"piece_list", [](const std::string& name) { return name; }, nullptr,
         [](const TempDir&, const std::string& nameBytes) -> std::string {
             PieceList list;
             if (!ParsePieceList(PieceListBytes(nameBytes), list)) return kRefused;
             return list.names.at(0);
         },
         ""},
    };
}

struct NameCase {
    const char* row;
    std::string name;
    bool fitsCp932;            // a Windows program can write it, and Partivo writes it, in CP932
    bool earlierWroteUtf8;     // the earlier version wrote it in UTF-8 without a mark
    std::string earlierReads;  // what the earlier version's file reads as now
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.row; }

class NameEncodings : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameEncodings, EveryFormatBothWays) {
    const NameCase& c = GetParam();
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        TempDir dir;
        const std::string text = format.text(c.name);
        // Partivo writes: CP932 exactly as a Windows program would, else marked UTF-8; and it
        // reads back what it wrote.
        if (format.write) {
            const std::string bytes = format.write(dir, c.name);
            EXPECT_EQ(bytes, c.fitsCp932 ? Cp932(text) : format.utf8Head + text);
            EXPECT_EQ(format.read(dir, bytes), c.name);
        }
        // A Windows program wrote it in CP932.
        if (c.fitsCp932) {
            EXPECT_EQ(format.read(dir, Cp932(text)), c.name);
        }
        // The earlier version wrote it (UTF-8 without a mark when it did not trust CP932).
        EXPECT_EQ(format.read(dir, c.earlierWroteUtf8 ? text : Cp932(text)), c.earlierReads);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameEncodings,
    ::testing::Values(
        // C3 BD: valid UTF-8 ("ý") and CP932. The earlier version wrote it in UTF-8 (EF BE 83 EF BD
        // BD), which is no CP932.
        NameCase{"halfwidth_pair_that_is_utf8_too", "ﾃｽ.bin", true, true, "ﾃｽ.bin"},
        // C3 BD C4 2E: the third byte starts a UTF-8 sequence that "." cannot go on.
        NameCase{"halfwidth_three", "ﾃｽﾄ.txt", true, false, "ﾃｽﾄ.txt"},
        NameCase{"ascii", "movie.avi", true, false, "movie.avi"},
        NameCase{"japanese", "動画.avi", true, false, "動画.avi"},
        // Characters without a CP932 form, which the earlier version wrote in UTF-8: Hangul is no
        // valid CP932, and every character beyond U+FFFF reads in CP932 as a user-defined one.
        NameCase{"hangul", "한.bin", false, true, "한.bin"},
        NameCase{"emoji", "\xF0\x9F\x8E\xAC.avi", false, true, "\xF0\x9F\x8E\xAC.avi"},
        NameCase{"wave_dash_one_way_in_cp932", "波〜.bin", false, true, "波〜.bin"},
        // The one kind of earlier file that bytes cannot tell: UTF-8 "é" (C3 A9) is the CP932 of
        // "ﾃｩ", as a Windows program writes it. Without a mark the file is CP932.
        NameCase{"e_acute_earlier_file_is_cp932_too", "é.bin", false, true, "ﾃｩ.bin"}),
    [](const ::testing::TestParamInfo<NameCase>& row) { return std::string(row.param.row); });

// Files of the earlier version that hold more than one name are UTF-8 as soon as one part of the
// whole text cannot be CP932: the decision is the file's, not each name's.
TEST(NameEncodings, EarlierFileIsReadWholeInOneEncoding) {
    TempDir dir;
    const std::string text =
        "[Target]\r\nName=all.bin\r\nSize=6\r\nCount=2\r\n[File1]\r\nName=é.bin"
        "\r\nSize=3\r\n[File2]\r\nName=한.bin\r\nSize=3\r\n";
    WriteFile(dir / "all.ini", text);
    CombineData data;
    ASSERT_TRUE(ReadCombineData(dir / "all.ini", data));
    EXPECT_EQ(data.names, (std::vector<std::string>{"é.bin", "한.bin"}));
}

}  // namespace
}  // namespace partivo
