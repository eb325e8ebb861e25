// Streams that fail the way a full disk does, for the error paths of the join and restore engines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/stream_factory.h"

namespace partivo::testing {

// Files on disk, except that the targets together take only `allowed` bytes: the write that
// would pass that count falls short.
class ShortWriteStreams : public StreamFactory {
  public:
    explicit ShortWriteStreams(int64_t allowed) : left_(std::make_shared<int64_t>(allowed)) {}
    std::unique_ptr<Stream> Create(const std::string& path) override {
        return std::make_unique<Limited>(StreamFactory::Create(path), left_);
    }
    std::unique_ptr<Stream> OpenWrite(const std::string& path) override {
        return std::make_unique<Limited>(StreamFactory::OpenWrite(path), left_);
    }

  private:
    class Limited : public Stream {
      public:
        Limited(std::unique_ptr<Stream> inner, std::shared_ptr<int64_t> left)
            : inner_(std::move(inner)), left_(left) {}
        int64_t Read(char* buffer, int64_t count) override { return inner_->Read(buffer, count); }
        int64_t Write(const char* buffer, int64_t count) override {
            const int64_t n = count < *left_ ? count : *left_;
            const int64_t written = n > 0 ? inner_->Write(buffer, n) : 0;
            *left_ -= written;
            return written;
        }
        void Seek(int64_t position) override { inner_->Seek(position); }
        int64_t Size() override { return inner_->Size(); }
        void Close() override { inner_->Close(); }
        void Sync() override { inner_->Sync(); }
        const std::string& Path() const override { return inner_->Path(); }

      private:
        std::unique_ptr<Stream> inner_;
        std::shared_ptr<int64_t> left_;
    };
    std::shared_ptr<int64_t> left_;
};

}  // namespace partivo::testing
