// The ranges of the run settings that the window's controls and the terminal's flags both take,
// written once so that neither can offer what the other refuses.
#pragma once

#include <cstdint>
#include <string>

namespace partivo::limits {

// The transfer buffer: 1 to 1024 in its unit (B, KB, MB), at most 1024 MB in all.
constexpr int64_t kMaxBufferValue = 1024;
constexpr int64_t kMaxBufferBytes = kMaxBufferValue * 1024 * 1024;

// The piece count of the equal split.
constexpr int64_t kMinPieceCount = 2;
constexpr int64_t kMaxPieceCount = 100000;

// The first number of the pieces' extensions.
constexpr int64_t kMinExtInit = 0;
constexpr int64_t kMaxExtInit = 10000;

// The pieces that recovery data rebuilds, and the count a new option starts with.
constexpr int64_t kMinRecoveryPieces = 1;
constexpr int64_t kMaxRecoveryPieces = 9;
constexpr int64_t kDefaultRecoveryPieces = 1;

// The extension formats, fewest digits first: one to six zeros, each the least number of digits.
constexpr int kExtFormatCount = 6;
inline const char* const kExtFormats[kExtFormatCount] = {"0",    "00",    "000",
                                                         "0000", "00000", "000000"};
constexpr int kDefaultExtFormat = 2;  // "000"

// True when text is one of kExtFormats.
inline bool IsExtFormat(const std::string& text) {
    for (const char* format : kExtFormats) {
        if (text == format) return true;
    }
    return false;
}

}  // namespace partivo::limits
