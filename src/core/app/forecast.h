// The information line: what Execute would do with the inputs of a page, in one short line.
#pragma once

#include <cstdint>
#include <string>

namespace partivo {

enum class ForecastMode { Split, Join };

// "処理できません": nothing can be done with the current inputs.
inline const char* const kCannotProcess = "処理できません";

// The number of pieces of size bytes that total bytes make: the ceiling of total ÷ size; 0 when
// size is 0 or less. Kept in 64 bits, so a file of more than 2 GB cut into one-byte pieces
// still shows its true count.
int64_t PieceCount(int64_t total, int64_t size);

// "1.39MBで3個に分割", "5Bで1個に結合", or "処理できません" when count or size is 0 or less.
std::string ForecastText(int64_t count, ForecastMode mode, int64_t size,
                         const std::string& decimalSeparator = ".");

// The first piece of the two-part split: the cut (value × 1024^unitIndex) counted from the front,
// or fileSize − cut from the back; 0 when the file is not larger than the cut (including a cut
// too large for 64 bits) or the unit is not 0 to 3.
int64_t CutHurfFirstSize(int64_t fileSize, int64_t value, int unitIndex, bool fromBack);

}  // namespace partivo
