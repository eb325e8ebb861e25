// The arithmetic of a split's pieces, shared by the split engines and by what shows a split before
// it runs (the information line, partivo-cli's log of the two-part cut).
#pragma once

#include <cstdint>

namespace partivo {

// The number of pieces of size bytes that total bytes make: the ceiling of total ÷ size; 0 when
// size is 0 or less. Kept in 64 bits, so a file of more than 2 GB cut into one-byte pieces
// still shows its true count.
int64_t PieceCount(int64_t total, int64_t size);

// The offset of a two-part split, cutSize × 1024^cutUnit (cutUnit 0 "B" to 3 "GB"); false when it
// is negative or does not fit 64 bits.
bool TwoPartOffset(int64_t cutSize, int cutUnit, int64_t& offset);

// The first piece of the two-part split: the cut (value × 1024^unitIndex) counted from the front,
// or fileSize − cut from the back; 0 when the file is not larger than the cut (including a cut
// too large for 64 bits) or the unit is not 0 to 3.
int64_t CutHurfFirstSize(int64_t fileSize, int64_t value, int unitIndex, bool fromBack);

}  // namespace partivo
