// SHA-256 of a stream of bytes, and the MD5 that PAR2 packets carry, through the maintained
// implementation of libcrypto.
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

// The 16 raw bytes of the MD5 digest of count bytes at data: the check every PAR2 packet carries.
std::string Md5Raw(const char* data, int64_t count);

// The same over a packet read in parts (a recovery packet is a block long).
class Md5 {
  public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void Update(const char* data, int64_t count);
    // The 16 raw bytes of the digest of everything given since the start.
    std::string FinishRaw();

  private:
    evp_md_ctx_st* context_;
};

// 64 hex digits, either case.
bool IsSha256Hex(const std::string& text);

}  // namespace partivo
