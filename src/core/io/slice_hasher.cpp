#include "core/io/slice_hasher.h"

#include <algorithm>

namespace partivo {

SliceHasher::SliceHasher(int64_t sliceSize, bool whole)
    : sliceSize_(std::max<int64_t>(sliceSize, 1)), workers_(whole ? 2 : 1) {
    for (Slot& slot : slots_) slot.data.reset(new char[static_cast<size_t>(sliceSize_)]);
    // The digest of the parts and the digest of the whole are two passes of SHA-256 over the same
    // bytes: each gets its own thread, so neither waits for the other.
    for (int worker = 0; worker < workers_; ++worker)
        threads_.emplace_back(&SliceHasher::Work, this, worker);
}

SliceHasher::~SliceHasher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

char* SliceHasher::NextBuffer() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The slot of the next slice is free once every worker is past the slice it held before.
    changed_.wait(lock, [this] {
        const int64_t slowest = workers_ == 2 ? std::min(consumed_[0], consumed_[1]) : consumed_[0];
        return produced_ - slowest < kSlots;
    });
    return slots_[produced_ % kSlots].data.get();
}

void SliceHasher::Publish(int64_t count) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_[produced_ % kSlots].count = count;
        slots_[produced_ % kSlots].partOnly = partOnly_;
        ++produced_;
    }
    changed_.notify_all();
}

void SliceHasher::Submit(int64_t count) { Publish(count); }

void SliceHasher::EndPart() {
    NextBuffer();
    Publish(-1);
}

void SliceHasher::Work(int worker) {
    Sha256& hasher = worker == 0 ? part_ : whole_;
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || consumed_[worker] < produced_; });
            if (consumed_[worker] == produced_) return;  // stopped, nothing left
            if (stop_) return;
            slot = &slots_[consumed_[worker] % kSlots];
        }
        // The slot stays the producer's to leave alone until consumed_ moves past it.
        try {
            if (slot->count >= 0) {
                if (worker == 0 || !slot->partOnly) hasher.Update(slot->data.get(), slot->count);
            } else if (worker == 0) {
                std::string digest = hasher.Finish();
                std::lock_guard<std::mutex> lock(mutex_);
                partDigests_.push_back(std::move(digest));
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!error_) error_ = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++consumed_[worker];
        }
        changed_.notify_all();
    }
}

void SliceHasher::WaitForAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] {
        for (int worker = 0; worker < workers_; ++worker)
            if (consumed_[worker] < produced_) return false;
        return true;
    });
    if (error_) std::rethrow_exception(error_);
}

std::vector<std::string> SliceHasher::PartDigests() {
    WaitForAll();
    std::lock_guard<std::mutex> lock(mutex_);
    return partDigests_;
}

std::string SliceHasher::WholeDigest() {
    WaitForAll();
    std::lock_guard<std::mutex> lock(mutex_);
    if (workers_ < 2) return std::string();
    if (wholeDigest_.empty()) wholeDigest_ = whole_.Finish();
    return wholeDigest_;
}

}  // namespace partivo
