#include "core/text/naming.h"

#include "core/text/paths.h"

namespace partivo {

PieceNumbering::PieceNumbering(const std::string& format, int32_t initial)
    : width_(format.empty() ? 1 : format.size()), initial_(initial), number_(initial) {}

void PieceNumbering::ResetPieceNumber() { number_ = initial_; }

std::string PieceNumbering::NextPieceExtension() {
    std::string digits = std::to_string(number_);
    if (digits.size() < width_) digits.insert(0, width_ - digits.size(), '0');
    ++number_;
    return "." + digits;
}

std::string PieceName(const std::string& saveTarget, const std::string& extension) {
    return ChangeExtension(FileNamePart(saveTarget), extension);
}

std::string PiecePath(const std::string& saveTarget, const std::string& pieceName) {
    return DirectoryPart(saveTarget) + pieceName;
}

}  // namespace partivo
