/*
 * Turns byte counts into text and text into byte counts, in integer arithmetic throughout, so no
 * digit is lost to floating point. Formatting picks a unit, works in hundredths of it and builds
 * the digits one by one. Parsing reads the digits first, then the unit, and multiplies last. Both
 * directions take their factors from PowerOf1024, and the functions share no state. The parsers
 * answer bad input with false, while the buffer size is pulled into range instead.
 */
#include "core/text/byte_sizes.h"

#include <limits>

#include "core/text/ascii.h"
#include "core/text/limits.h"

namespace partivo {

int64_t PowerOf1024(uint8_t e) {
    int64_t result = 1;
    for (uint8_t i = 0; i < e; ++i) result *= 1024;  // wraps silently only beyond 1024^6
    return result;
}

ByteSizeText FormatByteSize(int64_t value, SizePattern pattern,
                            const std::string& decimalSeparator) {
    static const char* const kUnits[] = {"B", "KB", "MB", "GB"};
    // The unit is chosen before rounding, so 1048575 stays in KB and reads "1024" KB.
    int u = 0;
    while (u < 3 && value >= PowerOf1024(static_cast<uint8_t>(u + 1))) ++u;

    // Hundredths of the unit, rounded half away from zero, in exact integer arithmetic.
    const __int128 divisor = PowerOf1024(static_cast<uint8_t>(u));
    // The product needs 128 bits: times 100, a count above about 9.2 × 10^16 would pass 64.
    const __int128 scaled = static_cast<__int128>(value) * 100;
    __int128 hundredths = scaled / divisor;
    __int128 rest = scaled % divisor;
    // Division truncates toward zero and the remainder takes the sign of the value, so its size
    // alone is compared with half the divisor. 1030 bytes give 100 rest 600, and 1200 >= 1024
    // rounds up to 1.01; 1029 give rest 500 and stay at 1.
    if (rest < 0) rest = -rest;
    if (rest * 2 >= divisor) hundredths += value < 0 ? -1 : 1;

    const bool negative = hundredths < 0;
    unsigned __int128 magnitude = negative ? -hundredths : hundredths;
    const unsigned whole_cents = static_cast<unsigned>(magnitude % 100);
    unsigned __int128 whole = magnitude / 100;

    std::string digits;
    // The loop runs at least once so that zero still gives "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
        whole /= 10;
    } while (whole != 0);

    std::string decimals;
    decimals += static_cast<char>('0' + whole_cents / 10);
    decimals += static_cast<char>('0' + whole_cents % 10);
    // 1536 bytes give "50", cut to "5" and shown as "1.5"; 1024 give "00", which empties, and the
    // separator goes with it.
    if (pattern == SizePattern::UpToTwoDecimals) {
        while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    }
    std::string number = (negative ? "-" : "") + digits;
    if (!decimals.empty()) number += decimalSeparator + decimals;
    return {number, kUnits[u]};
}

std::string FormatByteSizeJoined(int64_t value, SizePattern pattern, const std::string& between,
                                 const std::string& decimalSeparator) {
    const ByteSizeText text = FormatByteSize(value, pattern, decimalSeparator);
    return text.number + between + text.unit;
}

std::string FormatThousands(int64_t value, const std::string& separator) {
    const bool negative = value < 0;
    // Negating as unsigned keeps the smallest int64_t, whose positive form does not fit, well
    // defined.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string result;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A separator goes in where a multiple of three digits remains: 1234567 gets one before
        // the 2 and the 5.
        if (i > 0 && (n - i) % 3 == 0) result += separator;
        result += digits[i];
    }
    return negative ? "-" + result : result;
}

int64_t ApplyBufferSize(int64_t value, int unitIndex) {
    if (unitIndex < 0 || unitIndex > 2) unitIndex = 0;
    // Clamping before the multiplication keeps the product far from overflow: 5000 MB becomes 1024
    // MB first.
    if (value < 1) value = 1;
    if (value > limits::kMaxBufferValue) value = limits::kMaxBufferValue;
    const int64_t bytes = value * PowerOf1024(static_cast<uint8_t>(unitIndex));
    return bytes > limits::kMaxBufferBytes ? limits::kMaxBufferBytes : bytes;
}

bool ParseInt64(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i >= text.size()) return false;
    uint64_t magnitude = 0;
    // The negative side reaches one further than the positive.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Tested before multiplying, so magnitude cannot wrap. For 9223372036854775808 without a
        // sign, the last 8 leaves a bound of 922337203685477579, one below the digits already
        // read, and is refused.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool MultiplyByUnit(int64_t value, int unitIndex, int64_t& bytes) {
    if (unitIndex < 0 || unitIndex > 3) return false;
    // The builtin stores the wrapped product even on overflow, so bytes counts only when the
    // result is true.
    return !__builtin_mul_overflow(value, PowerOf1024(static_cast<uint8_t>(unitIndex)), &bytes);
}

bool ParseValueAndUnit(const std::string& text, int64_t& value, int& unitIndex) {
    size_t end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // Only digits are scanned, so a leading sign or blank leaves end at 0 and is refused.
    if (end == 0 || !ParseInt64(text.substr(0, end), value)) return false;
    size_t u = end;
    while (u < text.size() && text[u] == ' ') ++u;
    // The whole rest must match a unit, so "3 KB " with a trailing blank fails, after value has
    // already been set.
    const std::string unit = LowerAscii(text.substr(u));
    if (unit.empty() || unit == "b")
        unitIndex = 0;
    else if (unit == "kb" || unit == "k")
        unitIndex = 1;
    else if (unit == "mb" || unit == "m")
        unitIndex = 2;
    else if (unit == "gb" || unit == "g")
        unitIndex = 3;
    else
        return false;
    return true;
}

bool ParseSizeWithUnit(const std::string& text, int64_t& bytes) {
    int64_t value = 0;
    int unitIndex = 0;
    return ParseValueAndUnit(text, value, unitIndex) && MultiplyByUnit(value, unitIndex, bytes);
}

}  // namespace partivo
