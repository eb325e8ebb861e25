// Piece naming both ways: a number gives a name under any naming (format "0" to "000000", first
// number, the source's extension kept or not), and that name gives back the number, the stem and
// the kept extension; the numbered extension alone gives back the number too.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/text/naming.h"
#include "core/text/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    partivo::PieceNaming naming;
    naming.format = std::string(1 + data[0] % 6, '0');
    naming.keepExtension = (data[1] & 1) != 0;
    naming.initial = static_cast<int32_t>((uint32_t(data[2]) | uint32_t(data[3]) << 8) % 10001);
    // Numbers up to 2^40 (a split counts in 32 bits; the names must hold more).
    uint64_t raw = 0;
    for (int i = 4; i < 9; ++i) raw = raw << 8 | data[i];
    const int64_t number = naming.FirstNumber() + static_cast<int64_t>(raw % (uint64_t(1) << 40));
    // Names from the rest: "batch|source", letters, dots and blanks only.
    std::string batch;
    std::string source;
    bool second = false;
    for (size_t i = 9; i < size; ++i) {
        const char c = "ab. _x.7"[data[i] % 8];
        if (data[i] == 0xFF) second = true;
        (second ? source : batch) += c;
    }
    if (batch.empty() || batch.back() == '.') batch += "m";
    if (source.empty()) source = "s";
    const std::string saveTarget = "/folder/" + batch + ".bat";

    const std::string extension = partivo::NumberedExtension(naming.format, number);
    int64_t back = -1;
    if (!partivo::ReadPieceNumber("x" + extension, naming.format, back) || back != number)
        std::abort();

    const std::string name = partivo::PieceFileName(saveTarget, source, naming, number);
    if (name.empty() || name.find('/') != std::string::npos) std::abort();
    partivo::PieceNameParts parts;
    if (!partivo::ParsePieceName(name, naming, parts) || parts.number != number) std::abort();
    if (partivo::PieceFileName(saveTarget, source, naming, parts.number) != name) std::abort();
    // A number below the first is no piece of the naming.
    if (naming.FirstNumber() > 0) {
        const std::string below =
            partivo::PieceFileName(saveTarget, source, naming, naming.FirstNumber() - 1);
        if (partivo::ParsePieceName(below, naming, parts)) std::abort();
    }
    return 0;
}
