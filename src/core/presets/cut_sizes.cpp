/*
 * Turns preset records of a count and a unit into byte counts and list lines, and loads and stores
 * the user's records in an IniFile. The reader first scans the section names to find how far the
 * presets go, then reads them by number from 1, so the writer numbers its sections the same way.
 * Built-in and user presets share one line numbering, with the user's following the built-in ones.
 */
#include "core/presets/cut_sizes.h"

#include "core/text/byte_sizes.h"
#include "core/text/translate.h"

namespace partivo {

// PresetLineBytes indexes this table by list line, so the order here must match the order shown.
// The size in the text and the number beside it are separate and have to be changed together.
const BuiltInCutSize kBuiltInCutSizes[kBuiltInCutSizeCount] = {
    {TrNoop("1.22MB フロッピーディスク [1,250,304Byte]"), 1250304},
    {TrNoop("1.44MB フロッピーディスク [1,457,664Byte]"), 1457664},
    {TrNoop("230MB MOディスク(FAT) [226250752Byte]"), 226250752},
    {TrNoop("640MB MOディスク(FAT) [635,420,672Byte]"), 635420672},
    {TrNoop("1.3GB MOディスク(FAT) [1,240,596,480Byte]"), 1240596480},
    {TrNoop("650MB CD-R [681,574,400Byte]"), 681574400},
    {TrNoop("700MB CD-R [734,003,200Byte]"), 734003200},
};

// The last column is the power of 1024: 4590208 with power 1 is 4,700,372,992 bytes.
const typCutSize kCommonCutSizes[kCommonCutSizeCount] = {
    {TrNoop("4GB FAT32の上限"), 4294967295, 0},
    {"4.7GB DVD±R", 4590208, 1},
    {"8.5GB DVD±R DL", 8343424, 1},
    {"25GB BD-R", 23866, 2},
    {"50GB BD-R DL", 47732, 2},
    {"2GB", 2, 3},
    {"2000MB Telegram", 2000, 2},
    {"4000MB Telegram Premium", 4000, 2},
    {"10MB Discord", 10, 2},
    {TrNoop("25MB メール"), 25, 2},
    // A 25MB mail limit counts the attachment after base64, which makes it 4/3 as large.
    {TrNoop("18MB メール (25MB上限)"), 18, 2},
    {TrNoop("10MB メール"), 10, 2},
};

int64_t CutSizeBytes(const typCutSize& record) {
    int64_t bytes = 0;
    if (record.Size < 1 || !MultiplyByUnit(record.Size, record.Power, bytes)) return 0;
    return bytes;
}

std::string FormatCutSizeLine(const typCutSize& record, const std::string& thousandsSeparator) {
    return Fill(Tr("%s [%sByte]"),
                {record.Name, FormatThousands(CutSizeBytes(record), thousandsSeparator)});
}

std::string DefaultCutSizeName(int64_t n) {
    return Fill(Tr("ユーザー定義%s"), {std::to_string(n)});
}

namespace {

// The number of a section named "Size" + n (any case, n in decimal as the writer writes it),
// or 0 for any other section.
int64_t PresetSectionNumber(const std::string& section) {
    if (section.size() <= 4 || section.size() > 4 + 19) return 0;
    for (size_t i = 0; i < 4; ++i) {
        // Setting bit 0x20 folds an ASCII capital to lower case, so "SIZE3" and "size3" both
        // match.
        if ((section[i] | 0x20) != "size"[i]) return 0;
    }
    const std::string digits = section.substr(4);
    int64_t n = 0;
    // The round trip through to_string rejects other spellings of a number: "Size007" parses as 7
    // but is not "7", and the reader would look for "Size7".
    if (!ParseInt64(digits, n) || n < 1 || std::to_string(n) != digits) return 0;
    return n;
}

}  // namespace

std::vector<typCutSize> ReadUserCutSizes(const IniFile& ini) {
    std::vector<typCutSize> sizes;
    const int64_t count = ini.ReadInteger("CutSize", "Count", 0);
    if (count <= 0) return sizes;
    // A missing section within Count reads as a preset of default values, but a Count beyond the
    // last section there is (a damaged file) invents none past it.
    int64_t last = 0;
    ini.ForEachSection([&](const std::string& section) {
        const int64_t n = PresetSectionNumber(section);
        if (n > last) last = n;
    });
    // With Count=2 and sections Size1 and Size5, last drops from 5 to 2, so sections left over
    // beyond Count stay unread.
    if (last > count) last = count;
    if (last > kMaxUserCutSizes) last = kMaxUserCutSizes;
    sizes.reserve(static_cast<size_t>(last));
    for (int64_t i = 1; i <= last; ++i) {
        const std::string section = "Size" + std::to_string(i);
        typCutSize record;
        record.Name = ini.ReadString(section, "Name", DefaultCutSizeName(i));
        int64_t size = 1;
        if (!ParseInt64(ini.ReadString(section, "Size", "1"), size)) size = 1;
        record.Size = size;
        // Only the low byte is kept, so a stored 257 reads as 1.
        record.Power = static_cast<uint8_t>(ini.ReadInteger(section, "Power", 1) & 0xFF);
        sizes.push_back(record);
    }
    return sizes;
}

void WriteUserCutSizes(IniFile& ini, const std::vector<typCutSize>& sizes) {
    ini.WriteInteger("CutSize", "Count", static_cast<int64_t>(sizes.size()));
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string section = "Size" + std::to_string(i + 1);
        ini.WriteString(section, "Name", sizes[i].Name);
        ini.WriteString(section, "Size", std::to_string(sizes[i].Size));
        ini.WriteInteger(section, "Power", sizes[i].Power);
    }
}

int64_t PresetLineBytes(int line, const std::vector<typCutSize>& userSizes) {
    if (line < 0) return 0;
    if (line < kBuiltInCutSizeCount) return kBuiltInCutSizes[line].bytes;
    const size_t user = static_cast<size_t>(line - kBuiltInCutSizeCount);
    return user < userSizes.size() ? CutSizeBytes(userSizes[user]) : 0;
}

}  // namespace partivo
