// Where the lines of a text, or the records of a CSV file, end: the split at line ends cuts only
// there. The source is read in windows of a bounded buffer and searched with memchr and memrchr,
// never a byte at a time, so memory stays the same whatever a line's length.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/io/file_stream.h"

namespace partivo {

// A line ends after its LF, so a CR LF stays together. In a CSV file a LF between the double
// quotes of a field belongs to the field, and the record goes on; a doubled quote inside a quoted
// field closes and opens the quotes again, which leaves the state as it was.
class RecordEnds {
  public:
    // window: the most bytes read at a time (at least 1).
    RecordEnds(Stream& source, int64_t total, bool csv, int64_t window);
    // Runs after every window read: a search through a large piece reads for a while before
    // the piece's first chunk is copied, and the window's stop button must be heard meanwhile.
    void AfterEachWindow(std::function<void()> afterWindow) {
        afterWindow_ = std::move(afterWindow);
    }

    // Every search starts at the current position (0 at first), where the current piece starts,
    // and moves it to the end it returns: the next piece starts there.

    // The end of the next record; total when none ends before the source does.
    int64_t NextEnd();
    // The end of the last record that ends at or before limit. When none does, the record is
    // longer than the room and is cut at limit (Cut() tells); total when limit reaches it.
    int64_t LastEndBefore(int64_t limit);
    // The end of the count-th record from here; total when the source ends first.
    int64_t EndAfter(int64_t count);
    // The end of the first record that ends at or after at (at above the position); total when
    // none does.
    int64_t FirstEndFrom(int64_t at);

    // The last search cut a record at its limit.
    bool Cut() const { return cut_; }
    // The record that the last search cut, when that search was the first to cut it: its number
    // in the file (from 1) and its length. False for a record already told.
    bool TakeCutRecord(int64_t& number, int64_t& length);

  private:
    struct State {
        int64_t pos = 0;
        bool quoted = false;
        int64_t records = 0;  // the record ends before pos
    };
    // Walks from state through [state.pos, stop): onEnd(end) for each record end, in order, until
    // it returns true (state then stands at that end); otherwise state stands at stop.
    template <typename OnEnd>
    void Walk(State& state, int64_t stop, OnEnd onEnd);
    // Reads the bytes from at (at most window_) into the buffer; their count.
    int64_t ReadAt(int64_t at, int64_t stop);
    // The position after the first LF at or after at, for a text without quotes; total without
    // one.
    int64_t LineEndFrom(int64_t at);
    // The LFs before pos in a text without the CSV option, counted on from the last count: the
    // search of a text's room reads only its end, so the number of a cut line is counted only
    // when a line is cut.
    int64_t LinesBefore(int64_t pos);
    // The current position moves to a record's end.
    void CommitEnd(int64_t end, int64_t records);

    Stream& source_;
    int64_t total_;
    bool csv_;
    int64_t window_;
    std::unique_ptr<char[]> buffer_;
    std::function<void()> afterWindow_;
    State state_;
    bool cut_ = false;
    // The start of the record that a cut is inside (-1: none), and whether it was told.
    int64_t cutStart_ = -1;
    int64_t cutRecords_ = 0;  // the records before it (a CSV file's count)
    bool cutTold_ = false;
    // Lines counted so far in a text without the CSV option: the LFs before countedPos_.
    int64_t countedPos_ = 0;
    int64_t countedLines_ = 0;
};

}  // namespace partivo
