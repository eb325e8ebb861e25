// The information line: what Execute would do with the inputs of a page, in one short line. The
// piece counts and sizes it shows come from core/split/piece_math.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/split/piece_math.h"
#include "core/text/translate.h"

namespace partivo {

enum class ForecastMode { Split, Join };

// "処理できません": nothing can be done with the current inputs.
inline const char* const kCannotProcess = TrNoop("処理できません");

// "1.39MBで3個に分割", "5Bで1個に結合", or "処理できません" when count or size is 0 or less.
std::string ForecastText(int64_t count, ForecastMode mode, int64_t size,
                         const std::string& decimalSeparator = ".");

}  // namespace partivo
