#include "core/run/transfer_loop.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/io/file_lock.h"
#include "core/io/run_error.h"
#include "core/io/slice_hasher.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace {

// What every chunk of both loops ends with: one Pump, one AbortRequested check (a stop is
// logged) and one UpdateProgress(total, Done). False after a stop.
bool AfterChunk(Host& host, int64_t Done, int64_t total) {
    host.Pump();
    if (host.AbortRequested()) {
        host.AddLog(Tr(text::kStopped));
        return false;
    }
    host.UpdateProgress(total, Done);
    return true;
}

}  // namespace

bool TransferLoop(Host& host, int64_t& Done, int64_t& PieceDone, int64_t limit, int64_t total,
                  Stream& source, Stream& target, TransferBuffer& buffer) {
    while (PieceDone < limit) {
        CopyChunk(Done, PieceDone, limit, source, target, buffer);
        if (!AfterChunk(host, Done, total)) return false;
    }
    return true;
}

namespace {

// Where a file's holes are, as far as its file system tells (SEEK_DATA, SEEK_HOLE), so that a
// comparison passes over a range that is a hole in both files without reading zeros from both: a
// continued piece of a sparse disk image would otherwise read gigabytes of zeros twice.
class Extents {
  public:
    explicit Extents(Stream& stream) : file_(&stream) {}
    // The bytes from position on that are known to read as zeros (0 for data, or when unknown).
    int64_t HoleAt(int64_t position) {
        if (file_ == nullptr) return 0;
        if (position < from_ || position >= end_) {
            from_ = position;
            if (!file_->ExtentAt(position, hole_, end_)) {
                file_ = nullptr;  // the file system cannot tell: compare every byte
                return 0;
            }
        }
        return hole_ ? end_ - position : 0;
    }

  private:
    Stream* file_;
    int64_t from_ = 0;
    int64_t end_ = 0;
    bool hole_ = false;
};

// One comparison of a target's bytes with a source's, in slices through the run's buffers.
class Comparison {
  public:
    Comparison(Stream& source, int64_t sourceAt, Stream& target, int64_t targetAt,
               TransferBuffer& buffer)
        : source_(source),
          target_(target),
          sourceAt_(sourceAt),
          targetAt_(targetAt),
          sourceHoles_(source),
          targetHoles_(target),
          hasher_(buffer.Hasher()),
          sliceSize_(hasher_ != nullptr                     ? hasher_->SliceSize()
                     : buffer.BufferSize() < kTransferSlice ? buffer.BufferSize()
                                                            : kTransferSlice),
          theirs_(buffer.GetSecond(sliceSize_)),
          own_(hasher_ != nullptr ? nullptr : buffer.Get(sliceSize_)) {}

    // Compares the next count bytes; the count of equal bytes before the first that differs
    // (count when all are equal). The source's bytes go to the hasher as far as they are equal.
    int64_t Next(int64_t count) {
        for (int64_t compared = 0; compared < count;) {
            const int64_t left = count - compared;
            const int64_t hole = std::min({left, sourceHoles_.HoleAt(sourceAt_ + compared_),
                                           targetHoles_.HoleAt(targetAt_ + compared_)});
            if (hole > 0) {
                PassHole(hole);
                compared += hole;
                continue;
            }
            const int64_t slice = std::min(left, sliceSize_);
            char* data = hasher_ != nullptr ? hasher_->NextBuffer() : own_;
            if (source_.Read(data, slice) != slice)
                throw RunError(text::CannotRead(source_.Path()));
            const int64_t got = target_.Read(theirs_, slice);  // less where the target ends
            // memcmp runs over whole words; the byte that differs is looked for only when one does.
            const int64_t equal =
                got == slice && std::memcmp(data, theirs_, static_cast<size_t>(slice)) == 0
                    ? slice
                    : std::mismatch(data, data + got, theirs_).first - data;
            if (hasher_ != nullptr && equal > 0) hasher_->Submit(equal);
            compared += equal;
            compared_ += equal;
            if (equal < slice) {
                // From the first byte that differs the target is written again.
                source_.Seek(sourceAt_ + compared_);
                target_.Seek(targetAt_ + compared_);
                return compared;
            }
        }
        return count;
    }

  private:
    // count bytes that are zeros in both files: nothing to read, only zeros to hash.
    void PassHole(int64_t count) {
        for (int64_t passed = 0; hasher_ != nullptr && passed < count;) {
            const int64_t slice = std::min(count - passed, sliceSize_);
            std::memset(hasher_->NextBuffer(), 0, static_cast<size_t>(slice));
            hasher_->Submit(slice);
            passed += slice;
        }
        compared_ += count;
        source_.Seek(sourceAt_ + compared_);
        target_.Seek(targetAt_ + compared_);
    }

    Stream& source_;
    Stream& target_;
    const int64_t sourceAt_;
    const int64_t targetAt_;
    int64_t compared_ = 0;  // equal bytes so far
    Extents sourceHoles_;
    Extents targetHoles_;
    SliceHasher* hasher_;
    const int64_t sliceSize_;
    char* theirs_;
    char* own_;
};

}  // namespace

bool CompareLoop(Host& host, int64_t& Done, int64_t& PieceDone, int64_t limit, int64_t total,
                 Stream& source, int64_t sourceAt, Stream& target, int64_t targetAt,
                 TransferBuffer& buffer) {
    if (PieceDone >= limit) return true;
    Comparison comparison(source, sourceAt, target, targetAt, buffer);
    while (PieceDone < limit) {
        const int64_t n = std::min(limit - PieceDone, buffer.BufferSize());
        const int64_t equal = comparison.Next(n);
        Done += equal;
        PieceDone += equal;
        if (equal < n) return true;
        if (!AfterChunk(host, Done, total)) return false;
    }
    return true;
}

bool DeleteSourceFile(Host& host, const std::string& path) {
    host.AddLog(Tr("元ファイルを削除しています...") + FileNamePart(path));
    // Another run that reads the file (or is about to delete it itself) keeps it.
    if (DeleteUnlessLocked(path)) return true;
    if (errno == EWOULDBLOCK) host.AddWarning(text::InUseNotDeleted(path));
    return false;
}

}  // namespace partivo
