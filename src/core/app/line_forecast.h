// The information line of the split at line ends: "10,000行ごとに12個に分割 (見出し付き)". The
// count comes from the same search for line ends that the split makes, when the source is small
// enough to read at once; a larger source shows what each piece holds without the count.
#pragma once

#include <cstdint>
#include <string>

#include "core/split/line_plan.h"

namespace partivo {

// The largest source read to count the pieces while the page shows: about a tenth of a second
// from the page cache on the development machine, so that a page change never waits for a disk.
constexpr int64_t kLineForecastScanLimit = 32 * 1024 * 1024;

// pieceSize for UnderSize, pieceCount for Equal. A source that the split would refuse (UTF-16, a
// header without room) shows the refusal's first line.
std::string LineForecastText(const std::string& sourcePath, const LineSplitSettings& lines,
                             int64_t pieceSize, int64_t pieceCount,
                             int64_t scanLimit = kLineForecastScanLimit);

}  // namespace partivo
