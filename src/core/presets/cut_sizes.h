// Piece-size presets: the seven built-in media lines and the user's own presets (cutsize.ini).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/inifile.h"

namespace partivo {

struct BuiltInCutSize {
    const char* line;  // the list line, exactly as shown
    int64_t bytes;     // fixed by the line's position, never read from its text
};

constexpr int kBuiltInCutSizeCount = 7;
extern const BuiltInCutSize kBuiltInCutSizes[kBuiltInCutSizeCount];

// One user preset.
struct typCutSize {
    std::string Name;
    int64_t Size = 1;   // count of units
    uint8_t Power = 1;  // 0 "B", 1 "KB", 2 "MB", 3 "GB"
};

// Today's media, messengers' and mail's limits, offered in the preset list's menu to add as a user
// preset with one click and then edit like any other. Each is a whole number of its unit, in the
// largest unit that holds it exactly, so that the editor shows it as a person would type it.
constexpr int kCommonCutSizeCount = 12;
extern const typCutSize kCommonCutSizes[kCommonCutSizeCount];

// The largest number the preset editor takes: every byte count of FAT32's largest file, and in
// any unit still a 64-bit byte count.
constexpr int64_t kMaxCutSizeValue = 4294967295;

// Size × 1024^Power. Values that do not fit 64 bits, and sizes below one byte, give 0, which the
// split refuses.
int64_t CutSizeBytes(const typCutSize& record);

// Name + " [" + bytes grouped by three + "Byte]".
std::string FormatCutSizeLine(const typCutSize& record,
                              const std::string& thousandsSeparator = ",");

// The default name of the n-th preset (1-based): "ユーザー定義" + n.
std::string DefaultCutSizeName(int64_t n);

// The most presets read from cutsize.ini. Far more than anyone keeps, and it bounds what a
// damaged file can make the program hold: a lone [Size99999999] under Count=99999999 would
// otherwise ask for a hundred million presets.
constexpr int64_t kMaxUserCutSizes = 100000;

// cutsize.ini: [CutSize] Count, then [Size1] ... [SizeCount] with Name, Size, Power.
// A Size that is no whole number reads as the key's default, 1. A section missing within Count
// reads as a preset of default values, but none is made up past the highest "Size" + i section
// present (so Count=3 with Size1 and Size3 gives three presets, Count=99999999 with no section
// gives none), and at most kMaxUserCutSizes are read.
std::vector<typCutSize> ReadUserCutSizes(const IniFile& ini);
// Writes Count and the sections 1..n; sections above n stay in the file.
void WriteUserCutSizes(IniFile& ini, const std::vector<typCutSize>& sizes);

// The piece size of a line of the preset list (0-based: built-in lines 0 to 6, then the user's);
// 0 for a line that does not exist.
int64_t PresetLineBytes(int line, const std::vector<typCutSize>& userSizes);

}  // namespace partivo
