// Any bytes as a number typed or read from a file: every parser of counts and byte sizes (the
// core's, the INI file's and partivo-cli's flags) accepts exactly the texts of its grammar whose
// value fits, and gives the value that 128-bit arithmetic gives.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "cli/options.h"
#include "core/io/inifile.h"
#include "core/join/join_list.h"
#include "core/text/byte_sizes.h"
#include "core/text/limits.h"

namespace {

using Wide = __int128;

constexpr Wide kInt64Min = std::numeric_limits<int64_t>::min();
constexpr Wide kInt64Max = std::numeric_limits<int64_t>::max();
// Digits beyond 64 bits only ever make a value larger: it is held at this bound, far below the
// 128-bit limit even after a unit's 1024^3.
constexpr Wide kHeld = Wide(1) << 70;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a run of digits in base 10 or 16 from text[i], i moved past it; count tells how
// many digits there were.
Wide DigitsValue(const std::string& text, size_t& i, int base, size_t& count) {
    Wide value = 0;
    count = 0;
    for (; i < text.size(); ++i, ++count) {
        const char c = text[i];
        int digit;
        if (IsDigit(c))
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * base + digit;
        if (value > kHeld) value = kHeld;
    }
    return value;
}

// digits, blanks, and one of the units (any case): B KB K MB M GB G, or none.
bool SizeGrammar(const std::string& text, Wide& value, int& unit) {
    size_t i = 0;
    size_t digits = 0;
    value = DigitsValue(text, i, 10, digits);
    if (digits == 0) return false;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string rest = text.substr(i);
    for (char& c : rest) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    const char* const units[4][2] = {{"", "b"}, {"k", "kb"}, {"m", "mb"}, {"g", "gb"}};
    for (int u = 0; u < 4; ++u) {
        if (rest == units[u][0] || rest == units[u][1]) {
            unit = u;
            return true;
        }
    }
    return false;
}

// An optional sign and decimal digits, the whole text.
bool SignedGrammar(const std::string& text, Wide& value) {
    size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    size_t digits = 0;
    value = DigitsValue(text, i, 10, digits);
    if (text.compare(0, 1, "-") == 0) value = -value;
    return digits > 0 && i == text.size();
}

// The INI file's integers: blanks and tabs around, an optional sign, decimal digits or "0x" and
// hexadecimal ones. A decimal value must fit 64 bits with its sign; a hexadecimal one is a bit
// pattern of up to 64 bits, and its sign negates the pattern.
bool IniGrammar(const std::string& raw, int64_t& value) {
    const size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const std::string text = raw.substr(first, raw.find_last_not_of(" \t") - first + 1);
    size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    const bool negative = text[0] == '-';
    const bool hex = text.size() > i + 2 && text[i] == '0' && (text[i + 1] | 0x20) == 'x';
    if (hex) i += 2;
    size_t digits = 0;
    const Wide magnitude = DigitsValue(text, i, hex ? 16 : 10, digits);
    if (digits == 0 || i != text.size()) return false;
    if (hex) {
        if (magnitude > Wide(std::numeric_limits<uint64_t>::max())) return false;
        const uint64_t pattern = static_cast<uint64_t>(magnitude);
        value = static_cast<int64_t>(negative ? 0 - pattern : pattern);
        return true;
    }
    const Wide signedValue = negative ? -magnitude : magnitude;
    if (signedValue < kInt64Min || signedValue > kInt64Max) return false;
    value = static_cast<int64_t>(signedValue);
    return true;
}

Wide UnitFactor(int unit) { return Wide(1) << (10 * unit); }

void CheckCore(const std::string& text) {
    Wide value = 0;
    int unit = 0;
    const bool sized = SizeGrammar(text, value, unit);

    int64_t parsed = -1;
    int parsedUnit = -1;
    const bool fits = sized && value <= kInt64Max;
    if (partivo::ParseValueAndUnit(text, parsed, parsedUnit) != fits) std::abort();
    if (fits && (parsed != value || parsedUnit != unit)) std::abort();

    const Wide bytes = value * UnitFactor(unit);
    const bool bytesFit = sized && bytes <= kInt64Max;
    int64_t parsedBytes = -1;
    if (partivo::ParseSizeWithUnit(text, parsedBytes) != bytesFit) std::abort();
    if (bytesFit && parsedBytes != bytes) std::abort();

    Wide signedValue = 0;
    const bool isInt64 =
        SignedGrammar(text, signedValue) && signedValue >= kInt64Min && signedValue <= kInt64Max;
    int64_t parsedInt = 0;
    if (partivo::ParseInt64(text, parsedInt) != isInt64) std::abort();
    if (isInt64 && parsedInt != signedValue) std::abort();
    int64_t size = -1;
    if (partivo::ParseSizeText(text, size) != (isInt64 && signedValue >= 0)) std::abort();
    if (isInt64 && signedValue >= 0 && size != signedValue) std::abort();
    if (isInt64) {
        // Every unit index, the refused ones around them included.
        for (int u = -1; u <= 4; ++u) {
            const Wide product = u >= 0 && u <= 3 ? signedValue * UnitFactor(u) : 0;
            const bool ok = u >= 0 && u <= 3 && product >= kInt64Min && product <= kInt64Max;
            int64_t multiplied = 0;
            if (partivo::MultiplyByUnit(parsedInt, u, multiplied) != ok) std::abort();
            if (ok && multiplied != product) std::abort();
        }
    }

    int64_t iniExpected = 0;
    int64_t iniParsed = 0;
    const bool iniOk = IniGrammar(text, iniExpected);
    if (partivo::ParseIniInteger(text, iniParsed) != iniOk) std::abort();
    if (iniOk && iniParsed != iniExpected) std::abort();
}

// partivo-cli's flags, given as the next word and after "=": --buffer takes a byte size from 1B
// to 1024MB, the ranged counts a whole number within their range.
void CheckCommandLine(const std::string& word) {
    Wide value = 0;
    int unit = 0;
    const Wide bytes = SizeGrammar(word, value, unit) ? value * UnitFactor(unit) : 0;
    const bool bufferOk = bytes >= 1 && bytes <= partivo::limits::kMaxBufferBytes;
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"partivo-cli", "--buffer", word},
          std::vector<std::string>{"partivo-cli", "--buffer=" + word}}) {
        std::vector<char*> argv;
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        partivo::cli::OptionParser parser;
        partivo::cli::RunOptions options;
        partivo::cli::AddRunOptions(parser, options);
        bool accepted = true;
        try {
            if (!parser.Parse(static_cast<int>(argv.size()), argv.data()).empty()) std::abort();
        } catch (const partivo::cli::UsageError&) {
            accepted = false;
        }
        if (accepted != bufferOk || (accepted && options.buffer != bytes)) std::abort();
    }

    Wide number = 0;
    const bool isNumber = SignedGrammar(word, number);
    const Wide ranges[][2] = {
        {partivo::limits::kMinExtInit, partivo::limits::kMaxExtInit},
        {partivo::limits::kMinPieceCount, partivo::limits::kMaxPieceCount},
        {kInt64Min, kInt64Max},
    };
    for (const auto& range : ranges) {
        const bool inRange = isNumber && number >= range[0] && number <= range[1];
        try {
            const int64_t got = partivo::cli::ParseRange(
                "--count", word, static_cast<int64_t>(range[0]), static_cast<int64_t>(range[1]));
            if (!inRange || got != number) std::abort();
        } catch (const partivo::cli::UsageError&) {
            if (inRange) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckCore(text);
    // A word of a command line ends at its first NUL.
    CheckCommandLine(text.substr(0, text.find('\0')));
    return 0;
}
