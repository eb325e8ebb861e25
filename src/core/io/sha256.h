// SHA-256 of a stream of bytes, through the maintained implementation of libcrypto.
#pragma once

#include <cstdint>
#include <string>

struct evp_md_ctx_st;

namespace partivo {

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const char* data, int64_t count);
    // The digest of everything given since the start (or the last Finish) as 64 lowercase hex
    // digits; the hasher then starts over.
    std::string Finish();

  private:
    void Start();
    evp_md_ctx_st* context_;
};

// The digest of a whole text, for small things and the tests.
std::string Sha256Hex(const std::string& bytes);

// 64 hex digits, either case.
bool IsSha256Hex(const std::string& text);

}  // namespace partivo
