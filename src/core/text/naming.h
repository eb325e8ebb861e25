// Numbered piece names: the destination text names the restore batch file, and every piece is
// that name with its extension replaced by ".000", ".001", ... With the source's extension kept,
// the pieces of movie.avi are movie.avi.001, movie.avi.002, ...
#pragma once

#include <cstdint>
#include <string>

namespace partivo {

// How a split names its pieces.
struct PieceNaming {
    std::string format = "000";  // "0" ... "000000": the number of zeros is the least digits
    int32_t initial = 0;         // the number of the first piece
    // movie.avi.001 instead of movie.000: tools that join a set from its first piece name the
    // joined file after the piece without its number, so they give back movie.avi. They look for
    // ".001" first, so such a set numbers from 1 while the initial number is left at 0.
    bool keepExtension = false;

    int32_t FirstNumber() const { return keepExtension && initial == 0 ? 1 : initial; }
};

class PieceNumbering {
  public:
    // format: one of "0" ... "000000"; the number of zeros is the least number of digits.
    PieceNumbering(const std::string& format = "000", int32_t initial = 0);
    explicit PieceNumbering(const PieceNaming& naming);

    void ResetPieceNumber();           // PieceNumber := the naming's first number
    std::string NextPieceExtension();  // "." + the padded digits; then PieceNumber + 1
    // The next piece's file name for a split of sourceName into saveTarget's folder
    // (PieceFileName); then PieceNumber + 1.
    std::string NextPieceName(const std::string& saveTarget, const std::string& sourceName);
    int32_t PieceNumber() const { return number_; }

  private:
    PieceNaming naming_;
    int32_t number_;
};

// "." and number padded with leading zeros to the format's length, never cut: with "000", 7 gives
// ".007" and 1234 ".1234".
std::string NumberedExtension(const std::string& format, int64_t number);

// The piece's file name: the file-name part of saveTarget with its extension replaced.
std::string PieceName(const std::string& saveTarget, const std::string& extension);
// The folder part of saveTarget followed by the piece name.
std::string PiecePath(const std::string& saveTarget, const std::string& pieceName);

// The file name of the piece numbered number of a split of sourceName whose batch file is
// saveTarget: the batch file's name with its extension replaced by the numbered one; with
// keepExtension, by the source's extension and then the numbered one (movie.bat and movie.avi
// give movie.avi.001; a source without an extension gives movie.001).
std::string PieceFileName(const std::string& saveTarget, const std::string& sourceName,
                          const PieceNaming& naming, int64_t number);

// The number of a file name whose extension is a numbered one of format (at least its digits,
// no leading zero beyond them); false for any other name.
bool ReadPieceNumber(const std::string& fileName, const std::string& format, int64_t& number);

// What a piece's file name says under a naming. stem is the set's name without any extension (the
// batch file, the checksum file and the restore script are stem + ".bat", ".sha256", ".sh" when
// they kept their default names); keptExtension the source's extension before the number
// (keepExtension only; empty for a source without one).
struct PieceNameParts {
    std::string stem;
    std::string keptExtension;
    int64_t number = 0;
};
// False for a name that no split with this naming makes: no numbered extension of the format, or
// a number below the naming's first.
bool ParsePieceName(const std::string& fileName, const PieceNaming& naming, PieceNameParts& parts);

}  // namespace partivo
