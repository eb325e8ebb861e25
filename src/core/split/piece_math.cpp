#include "core/split/piece_math.h"

#include "core/text/byte_sizes.h"

namespace partivo {

int64_t PieceCount(int64_t total, int64_t size) {
    if (size <= 0 || total <= 0) return 0;
    return total / size + (total % size != 0 ? 1 : 0);
}

bool TwoPartOffset(int64_t cutSize, int cutUnit, int64_t& offset) {
    return cutSize >= 0 && MultiplyByUnit(cutSize, cutUnit, offset);
}

int64_t CutHurfFirstSize(int64_t fileSize, int64_t value, int unitIndex, bool fromBack) {
    int64_t cut = 0;
    // A cut that does not fit 64 bits lies beyond the end of any file.
    if (!MultiplyByUnit(value, unitIndex, cut)) return 0;
    if (fileSize <= cut) return 0;
    return fromBack ? fileSize - cut : cut;
}

}  // namespace partivo
