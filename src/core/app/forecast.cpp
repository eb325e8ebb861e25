/*
 * Turns a piece count and a size into one translated sentence, or a fixed refusal when either is
 * not positive.
 */
#include "core/app/forecast.h"

#include "core/text/byte_sizes.h"

namespace partivo {

std::string ForecastText(int64_t count, ForecastMode mode, int64_t size,
                         const std::string& decimalSeparator) {
    if (size <= 0 || count <= 0) return Tr(kCannotProcess);
    const std::string sizeText =
        FormatByteSizeJoined(size, SizePattern::UpToTwoDecimals, "", decimalSeparator);
    const unsigned long n = static_cast<unsigned long>(count);
    // The count chooses the plural form here and is filled in as text below.
    const char* pattern = mode == ForecastMode::Split ? TrN("%sで%s個に分割", "%sで%s個に分割", n)
                                                      : TrN("%sで%s個に結合", "%sで%s個に結合", n);
    return Fill(pattern, {sizeText, std::to_string(count)});
}

}  // namespace partivo
