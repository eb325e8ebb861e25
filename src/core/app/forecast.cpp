#include "core/app/forecast.h"

#include "core/text/byte_sizes.h"

namespace partivo {

std::string ForecastText(int64_t count, ForecastMode mode, int64_t size,
                         const std::string& decimalSeparator) {
    if (size <= 0 || count <= 0) return kCannotProcess;
    return FormatByteSizeJoined(size, SizePattern::UpToTwoDecimals, "", decimalSeparator) + "で" +
           std::to_string(count) + "個に" + (mode == ForecastMode::Split ? "分割" : "結合");
}

}  // namespace partivo
