#include "core/app/forecast.h"

#include "core/text/byte_sizes.h"

namespace partivo {

int64_t PieceCount(int64_t total, int64_t size) {
    if (size <= 0 || total <= 0) return 0;
    return total / size + (total % size != 0 ? 1 : 0);
}

std::string ForecastText(int64_t count, ForecastMode mode, int64_t size,
                         const std::string& decimalSeparator) {
    if (size <= 0 || count <= 0) return kCannotProcess;
    return FormatByteSizeJoined(size, SizePattern::UpToTwoDecimals, "", decimalSeparator) + "で" +
           std::to_string(count) + "個に" + (mode == ForecastMode::Split ? "分割" : "結合");
}

int64_t CutHurfFirstSize(int64_t fileSize, int64_t value, int unitIndex, bool fromBack) {
    int64_t cut = 0;
    // A cut that does not fit 64 bits lies beyond the end of any file.
    if (!MultiplyByUnit(value, unitIndex, cut)) return 0;
    if (fileSize <= cut) return 0;
    return fromBack ? fileSize - cut : cut;
}

}  // namespace partivo
