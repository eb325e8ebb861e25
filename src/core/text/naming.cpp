/*
 * Builds the numbered file names of a split's pieces and reads them back. PieceNumbering keeps a
 * running number, while PieceFileName takes the number from its caller; both go through PieceName
 * and NumberedExtension, so the same number gives the same name. ReadPieceNumber and
 * ParsePieceName go the other way and must keep to the spelling NumberedExtension writes.
 */
#include "core/text/naming.h"

#include "core/text/paths.h"

namespace partivo {

namespace {

// The source's extension where the naming keeps it, before the number.
std::string KeptExtension(const std::string& sourceName, const PieceNaming& naming) {
    return naming.keepExtension ? ExtensionPart(FileNamePart(sourceName)) : std::string();
}

}  // namespace

// Without the kept extension, FirstNumber is exactly initial, 0 included.
PieceNumbering::PieceNumbering(const std::string& format, int32_t initial)
    : PieceNumbering(PieceNaming{format, initial, false}) {}

PieceNumbering::PieceNumbering(const PieceNaming& naming)
    : naming_(naming), number_(naming.FirstNumber()) {}

void PieceNumbering::ResetPieceNumber() { number_ = naming_.FirstNumber(); }

std::string PieceNumbering::NextPieceExtension() {
    // The extension carries the number from before the increment.
    return NumberedExtension(naming_.format, number_++);
}

std::string PieceNumbering::NextPieceName(const std::string& saveTarget,
                                          const std::string& sourceName) {
    return PieceName(saveTarget, KeptExtension(sourceName, naming_) + NextPieceExtension());
}

std::string NumberedExtension(const std::string& format, int64_t number) {
    // An empty format counts as one digit; ReadPieceNumber uses the same rule and has to stay in
    // step.
    const size_t width = format.empty() ? 1 : format.size();
    std::string digits = std::to_string(number);
    // The test also protects the unsigned subtraction, which would wrap for 1234 under "000".
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return "." + digits;
}

std::string PieceName(const std::string& saveTarget, const std::string& extension) {
    return ChangeExtension(FileNamePart(saveTarget), extension);
}

std::string PiecePath(const std::string& saveTarget, const std::string& pieceName) {
    return DirectoryPart(saveTarget) + pieceName;
}

std::string PieceFileName(const std::string& saveTarget, const std::string& sourceName,
                          const PieceNaming& naming, int64_t number) {
    return PieceName(saveTarget,
                     KeptExtension(sourceName, naming) + NumberedExtension(naming.format, number));
}

bool ReadPieceNumber(const std::string& fileName, const std::string& format, int64_t& number) {
    const std::string extension = ExtensionPart(FileNamePart(fileName));
    // Stops an empty extension before substr(1), which would throw, and a lone ".".
    if (extension.size() < 2) return false;
    const std::string digits = extension.substr(1);
    const size_t width = format.empty() ? 1 : format.size();
    // 18 digits always fit 64 bits.
    if (digits.size() < width || digits.size() > 18) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    // Beyond the least width, a number is written without leading zeros.
    if (digits.size() > width && digits[0] == '0') return false;
    // One to 18 plain digits are certain here, so stoll cannot throw.
    number = std::stoll(digits);
    return true;
}

bool ParsePieceName(const std::string& fileName, const PieceNaming& naming, PieceNameParts& parts) {
    int64_t number = 0;
    // With the extension kept and initial 0 the first number is 1, so movie.avi.000 is refused.
    if (!ReadPieceNumber(fileName, naming.format, number) || number < naming.FirstNumber())
        return false;
    // movie.avi.001 leaves movie.avi here, which then splits into ".avi" and the stem "movie".
    const std::string rest = ChangeExtension(FileNamePart(fileName), "");
    parts.number = number;
    parts.keptExtension = naming.keepExtension ? ExtensionPart(rest) : std::string();
    parts.stem = naming.keepExtension ? ChangeExtension(rest, "") : rest;
    return true;
}

}  // namespace partivo
