// Byte counts for people: powers of 1024, a count with its unit, digit grouping, the buffer size.
#pragma once

#include <cstdint>
#include <string>

namespace partivo {

// 1024 to the power e, in 64-bit arithmetic (callers pass a unit index 0 to 3).
int64_t PowerOf1024(uint8_t e);

// The two number patterns of byte counts: "0.##" (at most two decimals, trailing zeros dropped)
// and "0.00" (exactly two decimals).
enum class SizePattern { UpToTwoDecimals, TwoDecimals };

struct ByteSizeText {
    std::string number;
    std::string unit;  // "B", "KB", "MB" or "GB"
};

// value divided by the largest unit (up to GB) that it reaches, rounded to two decimals, halves
// away from zero. Values below 1024, zero and negative ones included, stay in bytes.
ByteSizeText FormatByteSize(int64_t value, SizePattern pattern,
                            const std::string& decimalSeparator = ".");
// number and unit with nothing between them ("1.39MB") or one blank ("1.39 MB").
std::string FormatByteSizeJoined(int64_t value, SizePattern pattern, const std::string& between,
                                 const std::string& decimalSeparator = ".");

// Decimal digits grouped by three with the separator between groups ("104,857,600").
std::string FormatThousands(int64_t value, const std::string& separator = ",");

// The transfer buffer: value × 1024^unitIndex ("B", "KB", "MB"), kept between 1 byte and 1024 MB
// whatever the settings hold, so that every chunk moves at least one byte.
int64_t ApplyBufferSize(int64_t value, int unitIndex);

// Parses "650MB", "3 KB", "1457664": a whole number, blanks, and an optional unit (B, KB, MB, GB
// or K, M, G, case-insensitive), kept apart as the value and the unit index 0 to 3. False when the
// text is not that or the number passes 64 bits.
bool ParseValueAndUnit(const std::string& text, int64_t& value, int& unitIndex);

// The same text as a byte count (1024-based); false also when the product passes 64 bits.
bool ParseSizeWithUnit(const std::string& text, int64_t& bytes);

// A signed 64-bit decimal integer with an optional sign; the whole text must be the number.
bool ParseInt64(const std::string& text, int64_t& value);

// value × 1024^unitIndex, or false when it does not fit 64 bits or the unit is not 0 to 3.
bool MultiplyByUnit(int64_t value, int unitIndex, int64_t& bytes);

}  // namespace partivo
