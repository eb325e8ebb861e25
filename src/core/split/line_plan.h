// The pieces of the split at line ends: where each piece ends in the source, so that no line (no
// CSV record) is cut, and the first record that the header option repeats at the start of every
// later piece.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/io/file_stream.h"
#include "core/split/record_ends.h"
#include "core/text/translate.h"

namespace partivo {

enum class LineSplitMode {
    UnderSize,  // each piece as large as possible, at most the piece size, ending at a line end
    LineCount,  // a number of lines (records) per piece
    Equal       // N pieces, each ending at the first line end at or after its share
};

// The options of the split at line ends.
struct LineSplitSettings {
    LineSplitMode mode = LineSplitMode::UnderSize;
    int64_t lineCount = 10000;  // LineCount: the lines (records) of a piece, the header apart
    bool csv = false;           // records of RFC 4180: a quoted line break does not end one
    // The first record (a UTF-8 byte order mark with it) at the start of every piece, counted in
    // its size.
    bool header = false;
};

class LinePlan {
  public:
    // pieceSize for UnderSize, pieceCount for Equal; window is the most bytes read at a time.
    LinePlan(const LineSplitSettings& settings, int64_t pieceSize, int64_t pieceCount,
             Stream& source, int64_t total, int64_t window);
    // Runs after every window the search reads (RecordEnds::AfterEachWindow).
    void AfterEachWindow(std::function<void()> afterWindow) {
        ends_.AfterEachWindow(std::move(afterWindow));
    }

    // Reads the start of the source: RunError for a UTF-16 text, whose line ends are two bytes
    // that a LF search would cut apart, and for a header that leaves no room in a piece. Nothing
    // is written before.
    void Start();
    // The bytes repeated at the start of every piece after the first (0 without the option).
    int64_t HeaderBytes() const { return header_; }
    // The end in the source of the piece that starts at from (0 for the first, then where the
    // one before ended). A line cut at the piece size gives a note for the log, the first ten
    // with their number and length.
    int64_t NextEnd(int64_t from, std::string& note);
    // Lines for the end of the log: the cut lines beyond the first ten, and an equal split that
    // made fewer pieces than asked.
    std::vector<std::string> EndNotes() const;

  private:
    int64_t ShareEnd(int64_t k) const;  // the end of the k-th share (from 1) of an equal split

    LineSplitSettings settings_;
    int64_t pieceSize_;
    int64_t pieceCount_;
    Stream& source_;
    int64_t total_;
    int64_t window_;
    RecordEnds ends_;
    int64_t header_ = 0;
    int64_t firstRecord_ = 0;  // the first record's length, header or not
    int64_t pieces_ = 0;
    int64_t nextShare_ = 1;
    int64_t cutsTold_ = 0;
    int64_t cutsMore_ = 0;
};

namespace text {
// The UTF-16 text that the split at line ends refuses.
std::string Utf16NotSplit(const std::string& path);
// A header longer than the piece size (or as long: no record would fit beside it).
std::string HeaderTooLong(int64_t header, int64_t pieceSize);
// A split with the header option that writes neither the batch nor the restore script, the two
// files that record the header's length for the join.
inline const char* const kHeaderNotRecorded = TrNoop(
    "復元用バッチファイルも復元スクリプトも作成しないので、見出し行の長さは記録されません。"
    "結合するときは2個目からの分割ファイルの見出し行を取り除いてください。");
}  // namespace text

}  // namespace partivo
