// Streams for engine tests: files on disk that can be made to fall short on purpose (a disk filled
// by another program, a source cut short while it is read), and that count what they move.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/io/run_error.h"
#include "core/io/stream_factory.h"
#include "core/text/messages.h"

namespace partivo::testing {

class FaultStreamFactory : public StreamFactory {
  public:
    // The n-th write of any target (1-based, counted over the run) stores only half its bytes
    // and reports that; 0: never.
    int64_t shortWriteAt = 0;
    // The n-th read of the source returns only half its bytes; 0: never.
    int64_t shortReadAt = 0;
    // The targets together take only this many bytes, as on a disk that fills: the write that
    // would pass the count stores what still fits and reports that. -1: no limit.
    int64_t writableBytes = -1;

    // Counted.
    int64_t writes = 0;
    int64_t reads = 0;
    int64_t bytesRead = 0;
    int64_t bytesWritten = 0;
    std::vector<int64_t> sourceSeeks;  // positions the source was moved to
    int open = 0;                      // streams not yet destroyed
    std::vector<std::string> created;  // paths made by Create, in order
    std::vector<std::string> synced;   // paths of the targets synced, in order
    bool failSync = false;             // Sync raises as on a disk that refuses the last bytes

    std::unique_ptr<Stream> OpenRead(const std::string& path) override {
        return Wrap(StreamFactory::OpenRead(path), true);
    }
    std::unique_ptr<Stream> Create(const std::string& path) override {
        created.push_back(path);
        return Wrap(StreamFactory::Create(path), false);
    }
    std::unique_ptr<Stream> OpenWrite(const std::string& path) override {
        return Wrap(StreamFactory::OpenWrite(path), false);
    }
    // The temporary file of a file written whole fails like any target; its sync, which every
    // such file gets, is left out of synced, which lists the run's targets.
    std::unique_ptr<Stream> CreateTemporary(const std::string& target,
                                            std::optional<mode_t> permissions) override {
        return Wrap(StreamFactory::CreateTemporary(target, permissions), false, true);
    }

  private:
    class Faulty : public Stream {
      public:
        Faulty(std::unique_ptr<Stream> inner, FaultStreamFactory& owner, bool source,
               bool temporary)
            : inner_(std::move(inner)), owner_(owner), source_(source), temporary_(temporary) {
            ++owner_.open;
        }
        ~Faulty() override { --owner_.open; }
        int64_t Read(char* buffer, int64_t count) override {
            const int64_t n = ++owner_.reads == owner_.shortReadAt ? count / 2 : count;
            const int64_t got = inner_->Read(buffer, n);
            owner_.bytesRead += got;
            return got;
        }
        int64_t Write(const char* buffer, int64_t count) override {
            int64_t n = ++owner_.writes == owner_.shortWriteAt ? count / 2 : count;
            if (owner_.writableBytes >= 0 && n > owner_.writableBytes) n = owner_.writableBytes;
            const int64_t written = n > 0 ? inner_->Write(buffer, n) : 0;
            if (owner_.writableBytes >= 0) owner_.writableBytes -= written;
            owner_.bytesWritten += written;
            return written;
        }
        void Seek(int64_t position) override {
            if (source_) owner_.sourceSeeks.push_back(position);
            inner_->Seek(position);
        }
        int64_t Size() override { return inner_->Size(); }
        void Truncate(int64_t size) override { inner_->Truncate(size); }
        bool ExtentAt(int64_t position, bool& hole, int64_t& end) override {
            return inner_->ExtentAt(position, hole, end);
        }
        void Close() override { inner_->Close(); }
        void Sync() override {
            if (!temporary_) owner_.synced.push_back(inner_->Path());
            if (owner_.failSync) throw RunError(text::CannotWrite(inner_->Path()));
            inner_->Sync();
        }
        const std::string& Path() const override { return inner_->Path(); }

      private:
        std::unique_ptr<Stream> inner_;
        FaultStreamFactory& owner_;
        bool source_;
        bool temporary_;
    };

    std::unique_ptr<Stream> Wrap(std::unique_ptr<Stream> inner, bool source,
                                 bool temporary = false) {
        return std::make_unique<Faulty>(std::move(inner), *this, source, temporary);
    }
};

}  // namespace partivo::testing
