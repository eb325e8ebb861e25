/*
 * Chooses the end of each piece of a split at line ends, by piece size, by number of lines or by
 * equal shares, and leaves the search for line ends to RecordEnds. Start must run before the first
 * NextEnd, because the room and the shares are reckoned from the header length it finds. NextEnd
 * is then called piece by piece, and EndNotes sums up from the counters those calls leave behind.
 */
#include "core/split/line_plan.h"

#include <algorithm>

#include "core/io/run_error.h"
#include "core/text/byte_sizes.h"
#include "core/text/messages.h"
#include "core/text/paths.h"

namespace partivo {

namespace text {
std::string Utf16NotSplit(const std::string& path) {
    return Fill(
        Tr("ファイル %s は UTF-16 のテキストなので、行の区切りでは分割できません。\r\nUTF-8 "
           "に変換してから分割してください。"),
        {FileNamePart(path)});
}

std::string HeaderTooLong(int64_t header, int64_t pieceSize) {
    return Fill(Tr("先頭行 (%sバイト) が分割サイズ (%sバイト) "
                   "以上なので、各ファイルに付けられません。\r\n分割サイズを大きくしてください。"),
                {FormatThousands(header), FormatThousands(pieceSize)});
}
}  // namespace text

namespace {

// Only a cut needs to be named; a run that cuts a million lines names ten and counts the rest.
constexpr int64_t kCutsTold = 10;

}  // namespace

// The source is held by reference, here and in ends_, so it must outlive the plan.
LinePlan::LinePlan(const LineSplitSettings& settings, int64_t pieceSize, int64_t pieceCount,
                   Stream& source, int64_t total, int64_t window)
    : settings_(settings),
      pieceSize_(pieceSize),
      pieceCount_(pieceCount),
      source_(source),
      total_(total),
      window_(window),
      ends_(source, total, settings.csv, window) {}

void LinePlan::Start() {
    // A file of 0 or 1 byte cannot hold the two-byte mark, and reading two bytes from it would
    // come up short and be reported as a read error.
    if (total_ >= 2) {
        unsigned char mark[2] = {0, 0};
        source_.Seek(0);
        if (source_.Read(reinterpret_cast<char*>(mark), 2) != 2)
            throw RunError(text::CannotRead(source_.Path()));
        if ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF))
            throw RunError(text::Utf16NotSplit(source_.Path()));
    }
    // The first record is found apart, so that the pieces' search starts at the file's start.
    RecordEnds first(source_, total_, settings_.csv, std::min<int64_t>(window_, 64 * 1024));
    // This finder and ends_ share one stream, which works because each of their reads seeks to its
    // own offset first.
    firstRecord_ = first.NextEnd();
    header_ = settings_.header ? firstRecord_ : 0;
    // A header alone fits any piece: it is the only piece.
    if (settings_.mode == LineSplitMode::UnderSize && header_ >= pieceSize_ && total_ > header_)
        throw RunError(text::HeaderTooLong(header_, pieceSize_));
}

// With total 110, header 10 and 3 pieces, the body of 100 gives q = 33 and r = 1, so the shares
// end at 44, 77 and 110. NextEnd asks only for shares below pieceCount_, so the division never
// meets a zero count.
int64_t LinePlan::ShareEnd(int64_t k) const {
    // The body (what follows the header) in pieceCount_ shares, the first ones a byte larger,
    // without the product k × body that could pass 64 bits.
    const int64_t body = total_ - header_;
    const int64_t q = body / pieceCount_;
    const int64_t r = body % pieceCount_;
    return header_ + k * q + std::min(k, r);
}

// The value of from must be the end returned last, as ends_ searches on from its own position.
int64_t LinePlan::NextEnd(int64_t from, std::string& note) {
    note.clear();
    ++pieces_;
    const bool first = from == 0;
    int64_t end = total_;
    switch (settings_.mode) {
        case LineSplitMode::UnderSize: {
            // Later pieces give up room for the repeated header: with a size of 1000 and a header
            // of 40 they take at most 960 source bytes. The room is compared with what is left, so
            // a huge piece size cannot overflow from + room.
            const int64_t room = first ? pieceSize_ : pieceSize_ - header_;
            end = ends_.LastEndBefore(room >= total_ - from ? total_ : from + room);
            int64_t number = 0;
            int64_t length = 0;
            // A record that runs through several pieces is reported once, at its first cut, with
            // its full length rather than the part before the cut.
            if (ends_.TakeCutRecord(number, length)) {
                if (cutsTold_ < kCutsTold) {
                    ++cutsTold_;
                    note =
                        Fill(settings_.csv ? Tr("%s番目のレコード (%sバイト) "
                                                "は分割サイズより長いので、途中で区切りました。")
                                           : Tr("%s行目 (%sバイト) "
                                                "は分割サイズより長いので、途中で区切りました。"),
                             {FormatThousands(number), FormatThousands(length)});
                } else {
                    ++cutsMore_;
                }
            }
            break;
        }
        case LineSplitMode::LineCount:
            // The header is itself a record of the first piece, so 100 lines per piece means 101
            // records there and 100 new ones in each later piece.
            end = ends_.EndAfter(first && header_ > 0 ? settings_.lineCount + 1
                                                      : settings_.lineCount);
            break;
        case LineSplitMode::Equal:
            // A share that an earlier piece's long line already covered makes no piece.
            while (nextShare_ < pieceCount_ && ShareEnd(nextShare_) <= from) ++nextShare_;
            // Shares of 25, 50 and 75 in 100 bytes show the skip: if the first piece ends at 60,
            // share 50 is passed over and the next piece aims at 75. Once the shares run out, the
            // piece takes the rest.
            end = nextShare_ >= pieceCount_ ? total_ : ends_.FirstEndFrom(ShareEnd(nextShare_));
            ++nextShare_;
            break;
    }
    return end;
}

// Call it after the last NextEnd, since pieces_ counts the calls made so far and an earlier look
// would report too few pieces.
std::vector<std::string> LinePlan::EndNotes() const {
    std::vector<std::string> notes;
    if (cutsMore_ > 0)
        notes.push_back(Fill(
            settings_.csv ? TrN("ほかに %s件のレコードが分割サイズより長く、途中で区切りました。",
                                "ほかに %s件のレコードが分割サイズより長く、途中で区切りました。",
                                static_cast<unsigned long>(cutsMore_))
                          : TrN("ほかに %s行が分割サイズより長く、途中で区切りました。",
                                "ほかに %s行が分割サイズより長く、途中で区切りました。",
                                static_cast<unsigned long>(cutsMore_)),
            {FormatThousands(cutsMore_)}));
    if (settings_.mode == LineSplitMode::Equal && total_ > 0 && pieces_ < pieceCount_)
        notes.push_back(Fill(Tr("行が長いか少ないので、%s個ではなく%s個に分割しました。"),
                             {FormatThousands(pieceCount_), FormatThousands(pieces_)}));
    return notes;
}

}  // namespace partivo
