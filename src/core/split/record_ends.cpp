#include "core/split/record_ends.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/io/run_error.h"
#include "core/text/messages.h"

namespace partivo {

RecordEnds::RecordEnds(Stream& source, int64_t total, bool csv, int64_t window)
    : source_(source),
      total_(total),
      csv_(csv),
      window_(std::max<int64_t>(window, 1)),
      buffer_(new char[static_cast<size_t>(window_)]) {}

int64_t RecordEnds::ReadAt(int64_t at, int64_t stop) {
    const int64_t count = std::min(window_, stop - at);
    source_.Seek(at);
    // A source that another program cut short while it is read ends the run, as in the copy.
    if (source_.Read(buffer_.get(), count) != count)
        throw RunError(text::CannotRead(source_.Path()));
    if (afterWindow_) afterWindow_();
    return count;
}

namespace {

// The bytes of a block that are quotes and that are LFs, as masks: bit i for byte i. The search
// takes 64 bytes at a time this way and never looks at a byte alone; a LF ends a record when the
// quotes before it leave the quotes closed, the parity of their count, which a popcount gives.
// Fields full of quotes then cost no more than plain text, where a search per quote and per LF
// would pay a call for each of them.
constexpr int64_t kBlock = 64;

#if defined(__SSE2__)
inline uint64_t Mask16(__m128i bytes, __m128i wanted) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
}

inline void BlockMasks(const char* p, bool csv, uint64_t& quotes, uint64_t& lfs) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    quotes = 0;
    lfs = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        lfs |= Mask16(bytes, lf) << (16 * k);
        if (csv) quotes |= Mask16(bytes, quote) << (16 * k);
    }
}
#else
// Eight bytes at a time where the processor has no vector compare: the high bit of each byte of
// word that equals the byte repeated in pattern (exact: no borrow crosses bytes), gathered into
// one bit per byte by a multiplication whose partial products never overlap.
inline uint64_t Mask8(uint64_t word, uint64_t pattern) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t x = word ^ pattern;
    const uint64_t high = ~(((x & kLow7) + kLow7) | x | kLow7);
    return ((high >> 7) * 0x0102040810204080ULL) >> 56;
}

inline void BlockMasks(const char* p, bool csv, uint64_t& quotes, uint64_t& lfs) {
    quotes = 0;
    lfs = 0;
    for (int k = 0; k < 8; ++k) {
        uint64_t word;
        std::memcpy(&word, p + 8 * k, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        lfs |= Mask8(word, 0x0A0A0A0A0A0A0A0AULL) << (8 * k);
        if (csv) quotes |= Mask8(word, 0x2222222222222222ULL) << (8 * k);
    }
}
#endif

}  // namespace

template <typename OnEnd>
void RecordEnds::Walk(State& state, int64_t stop, OnEnd onEnd) {
    while (state.pos < stop) {
        const int64_t base = state.pos;
        const int64_t count = ReadAt(base, stop);
        const char* const data = buffer_.get();
        const char* p = data;
        const char* const end = data + count;
        for (; end - p >= kBlock; p += kBlock) {
            uint64_t quotes = 0;
            uint64_t lfs = 0;
            BlockMasks(p, csv_, quotes, lfs);
            for (; lfs != 0; lfs &= lfs - 1) {
                const int bit = __builtin_ctzll(lfs);
                const uint64_t before = quotes & ((uint64_t{1} << bit) - 1);
                if (state.quoted != ((__builtin_popcountll(before) & 1) != 0)) continue;
                ++state.records;
                const int64_t at = base + (p - data) + bit + 1;
                if (onEnd(at)) {
                    state.pos = at;
                    state.quoted = false;
                    return;
                }
            }
            if ((__builtin_popcountll(quotes) & 1) != 0) state.quoted = !state.quoted;
        }
        // The window's last bytes, fewer than a block.
        for (; p < end; ++p) {
            if (*p == '"' && csv_) {
                state.quoted = !state.quoted;
            } else if (*p == '\n' && !state.quoted) {
                ++state.records;
                const int64_t at = base + (p - data) + 1;
                if (onEnd(at)) {
                    state.pos = at;
                    return;
                }
            }
        }
        state.pos = base + count;
    }
}

int64_t RecordEnds::LineEndFrom(int64_t at) {
    for (int64_t from = at; from < total_;) {
        const int64_t count = ReadAt(from, total_);
        const void* lf = std::memchr(buffer_.get(), '\n', static_cast<size_t>(count));
        if (lf != nullptr) return from + (static_cast<const char*>(lf) - buffer_.get()) + 1;
        from += count;
    }
    return total_;
}

int64_t RecordEnds::LinesBefore(int64_t pos) {
    if (pos < countedPos_) {
        countedPos_ = 0;
        countedLines_ = 0;
    }
    while (countedPos_ < pos) {
        const int64_t count = ReadAt(countedPos_, pos);
        const char* p = buffer_.get();
        const char* const end = p + count;
        while (const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
            ++countedLines_;
            p = static_cast<const char*>(lf) + 1;
        }
        countedPos_ += count;
    }
    return countedLines_;
}

void RecordEnds::CommitEnd(int64_t end, int64_t records) {
    state_.pos = end;
    state_.quoted = false;
    state_.records = records;
    cut_ = false;
    cutStart_ = -1;
}

int64_t RecordEnds::NextEnd() {
    int64_t found = total_;
    State walk = state_;
    Walk(walk, total_, [&found](int64_t at) {
        found = at;
        return true;
    });
    CommitEnd(found, walk.records);
    return found;
}

int64_t RecordEnds::LastEndBefore(int64_t limit) {
    if (limit >= total_) {
        CommitEnd(total_, state_.records);
        return total_;
    }
    const int64_t start = state_.pos;
    if (!csv_) {
        // Only the end of the room is read, from a page back and further back as needed: the
        // last LF before the limit ends the piece.
        int64_t step = std::min<int64_t>(window_, 4096);
        for (int64_t high = limit; high > start; step = std::min(window_, step * 2)) {
            const int64_t low = std::max(start, high - step);
            const int64_t count = ReadAt(low, high);
            const void* lf = memrchr(buffer_.get(), '\n', static_cast<size_t>(count));
            if (lf != nullptr) {
                const int64_t end = low + (static_cast<const char*>(lf) - buffer_.get()) + 1;
                CommitEnd(end, state_.records);
                return end;
            }
            high = low;
        }
    } else {
        // Quotes are known only from the record's start on: the room is read from its start.
        int64_t last = -1;
        int64_t lastRecords = 0;
        State walk = state_;
        Walk(walk, limit, [&](int64_t at) {
            last = at;
            lastRecords = walk.records;
            return false;
        });
        if (last >= 0) {
            CommitEnd(last, lastRecords);
            return last;
        }
        // The cut record goes on in the next piece, inside or outside its quotes as here.
        if (cutStart_ < 0) {
            cutStart_ = start;
            cutRecords_ = state_.records;
            cutTold_ = false;
        }
        state_ = walk;
        cut_ = true;
        return limit;
    }
    if (cutStart_ < 0) {
        cutStart_ = start;
        cutTold_ = false;
    }
    state_.pos = limit;
    cut_ = true;
    return limit;
}

int64_t RecordEnds::EndAfter(int64_t count) {
    int64_t seen = 0;
    State walk = state_;
    Walk(walk, total_, [&seen, count](int64_t) { return ++seen >= count; });
    CommitEnd(walk.pos, walk.records);
    return walk.pos;
}

int64_t RecordEnds::FirstEndFrom(int64_t at) {
    if (at >= total_) {
        CommitEnd(total_, state_.records);
        return total_;
    }
    if (!csv_) {
        // A text's lines need no reading before the share: the search starts at the share.
        const int64_t end = LineEndFrom(std::max(at - 1, state_.pos));
        CommitEnd(end, state_.records);
        return end;
    }
    State walk = state_;
    Walk(walk, total_, [at](int64_t end) { return end >= at; });
    CommitEnd(walk.pos, walk.records);
    return walk.pos;
}

bool RecordEnds::TakeCutRecord(int64_t& number, int64_t& length) {
    if (!cut_ || cutStart_ < 0 || cutTold_) return false;
    cutTold_ = true;
    int64_t end = total_;
    if (csv_) {
        number = cutRecords_ + 1;
        State walk = state_;
        Walk(walk, total_, [&end](int64_t at) {
            end = at;
            return true;
        });
    } else {
        number = LinesBefore(cutStart_) + 1;
        end = LineEndFrom(state_.pos);
    }
    length = end - cutStart_;
    return true;
}

}  // namespace partivo
