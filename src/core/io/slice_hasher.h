// Hashing beside the copy. The copy reads each slice into one of a few buffers of this class,
// writes it and hands it over; other threads hash it while the copy goes on with the next slice,
// so the source is read once and a slow medium costs no time for the hashing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/io/sha256.h"

namespace partivo {

// The most bytes the hashing threads take at a time: small enough to still be in the processor's
// cache when they hash what the copy has just read. Splitting 1 GiB into 100 MB pieces with
// checksums on the 2-core development machine took a median 1.54 s with 256 KiB slices, 1.67 s
// with 64 KiB and 1.96 s with 128 KiB (five interleaved rounds, a noisy machine): 256 KiB stays.
constexpr int64_t kHashSlice = 256 * 1024;

class SliceHasher {
  public:
    // One digest per part (a piece, a joined file) and, with whole, one of all the bytes too.
    // sliceSize is the most bytes one slice holds.
    SliceHasher(int64_t sliceSize, bool whole);
    // Stops the threads; slices not yet hashed are dropped.
    ~SliceHasher();
    SliceHasher(const SliceHasher&) = delete;
    SliceHasher& operator=(const SliceHasher&) = delete;

    int64_t SliceSize() const { return sliceSize_; }
    // A buffer of SliceSize() bytes to read the next slice into; waits while every buffer is
    // still being hashed.
    char* NextBuffer();
    // The buffer from NextBuffer() holds count bytes that are now in their target: hash them.
    void Submit(int64_t count);
    // The current part ends here; its digest is the next in PartDigests().
    void EndPart();
    // On: the slices submitted from now on belong to the current part but not to the whole (the
    // header that a split at line ends repeats in a piece is in the piece, not in the source).
    void PartOnly(bool on) { partOnly_ = on; }
    // Waits until every slice is hashed. The digests of the parts ended so far, in order, and
    // the digest of every byte submitted (empty without whole).
    std::vector<std::string> PartDigests();
    std::string WholeDigest();

  private:
    static constexpr int kSlots = 8;
    struct Slot {
        std::unique_ptr<char[]> data;
        int64_t count = 0;  // -1: the end of a part
        bool partOnly = false;
    };
    void Publish(int64_t count);
    void Work(int worker);
    void WaitForAll();

    int64_t sliceSize_;
    int workers_;
    Slot slots_[kSlots];
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t produced_ = 0;
    int64_t consumed_[2] = {0, 0};
    bool stop_ = false;
    bool partOnly_ = false;  // the producer's, copied into each slot it publishes
    std::exception_ptr error_;
    Sha256 part_;
    Sha256 whole_;
    std::vector<std::string> partDigests_;
    std::string wholeDigest_;
    std::vector<std::thread> threads_;
};

}  // namespace partivo
