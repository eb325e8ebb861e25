// Numbered piece names: the destination text names the restore batch file, and every piece is
// that name with its extension replaced by ".000", ".001", ...
#pragma once

#include <cstdint>
#include <string>

namespace partivo {

class PieceNumbering {
  public:
    // format: one of "0" ... "000000"; the number of zeros is the least number of digits.
    PieceNumbering(const std::string& format = "000", int32_t initial = 0);

    void ResetPieceNumber();           // PieceNumber := the initial value
    std::string NextPieceExtension();  // "." + the padded digits; then PieceNumber + 1
    int32_t PieceNumber() const { return number_; }

  private:
    size_t width_;
    int32_t initial_;
    int32_t number_;
};

// The piece's file name: the file-name part of saveTarget with its extension replaced.
std::string PieceName(const std::string& saveTarget, const std::string& extension);
// The folder part of saveTarget followed by the piece name.
std::string PiecePath(const std::string& saveTarget, const std::string& pieceName);

}  // namespace partivo
