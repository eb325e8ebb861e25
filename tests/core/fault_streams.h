// Target streams that fail the way a full disk does, for the error paths of the engines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "split/placement.h"
#include "split/transfer.h"

namespace partivo::testing {

// A real target file whose writes fall short once `allowed` bytes have been written through it.
class ShortWriteStream : public Stream {
public:
    ShortWriteStream(std::unique_ptr<Stream> inner, int64_t allowed) : inner_(std::move(inner)), left_(allowed) {}
    int64_t Read(char* buffer, int64_t count) override { return inner_->Read(buffer, count); }
    int64_t Write(const char* buffer, int64_t count) override {
        const int64_t n = count < left_ ? count : left_;
        const int64_t written = n > 0 ? inner_->Write(buffer, n) : 0;
        left_ -= written;
        return written;
    }
    void Seek(int64_t position) override { inner_->Seek(position); }
    int64_t Size() override { return inner_->Size(); }
    void Close() override { inner_->Close(); }
    const std::string& Path() const override { return inner_->Path(); }

private:
    std::unique_ptr<Stream> inner_;
    int64_t left_;
};

// An opener for the engines' inputs: every target it opens accepts `allowed` bytes in total.
inline std::function<std::unique_ptr<Stream>(const std::string&, OpenMode)> ShortWriteOpener(int64_t allowed) {
    auto left = std::make_shared<int64_t>(allowed);
    return [left](const std::string& path, OpenMode mode) -> std::unique_ptr<Stream> {
        struct Counting : ShortWriteStream {
            Counting(std::unique_ptr<Stream> inner, std::shared_ptr<int64_t> shared)
                : ShortWriteStream(std::move(inner), *shared), shared_(std::move(shared)) {}
            int64_t Write(const char* buffer, int64_t count) override {
                const int64_t written = ShortWriteStream::Write(buffer, count);
                *shared_ -= written;
                return written;
            }
            std::shared_ptr<int64_t> shared_;
        };
        return std::make_unique<Counting>(OpenTarget(path, mode), left);
    };
}

}  // namespace partivo::testing
