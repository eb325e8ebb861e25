/*
 * Feeds bytes to libcrypto digest contexts in chunks and returns the result as hex text or raw
 * bytes. A hasher object holds one context that its constructor starts and its updates extend.
 * Results of the digest calls go through Require, so a failure reaches the caller as an exception,
 * not as a wrong digest.
 */
#include "core/io/sha256.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>
#include <string>

namespace partivo {

namespace {

void Require(int ok) {
    // The library fails only when it cannot allocate or the digest is not built in.
    if (ok != 1) throw std::runtime_error("SHA-256: libcrypto failed");
}

}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr) throw std::bad_alloc();
    Start();
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::Start() { Require(EVP_DigestInit_ex(context_, EVP_sha256(), nullptr)); }

void Sha256::Update(const char* data, int64_t count) {
    // An empty chunk never reaches libcrypto, and a negative count would turn into a huge size_t
    // in the cast.
    if (count > 0) Require(EVP_DigestUpdate(context_, data, static_cast<size_t>(count)));
}

std::string Sha256::Finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    Require(EVP_DigestFinal_ex(context_, digest, &length));
    // A finalised context takes no more bytes until it is initialised again; this restart lets
    // SliceHasher use one hasher for part after part.
    Start();
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first: the byte 0xA7 gives kHex[10], then kHex[7], so "a7".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

std::string Sha256Hex(const std::string& bytes) {
    Sha256 hasher;
    hasher.Update(bytes.data(), static_cast<int64_t>(bytes.size()));
    return hasher.Finish();
}

std::string Md5Raw(const char* data, int64_t count) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) throw std::bad_alloc();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The first failing step skips the rest, and the outcome is kept in a flag so that the context
    // is freed before Require can throw.
    const bool ok =
        EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1 &&
        (count <= 0 || EVP_DigestUpdate(context, data, static_cast<size_t>(count)) == 1) &&
        EVP_DigestFinal_ex(context, digest, &length) == 1;
    EVP_MD_CTX_free(context);
    Require(ok ? 1 : 0);
    // The length is passed because a raw digest may contain zero bytes, which would otherwise end
    // the string early.
    return std::string(reinterpret_cast<const char*>(digest), length);
}

Md5::Md5() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr) throw std::bad_alloc();
    Require(EVP_DigestInit_ex(context_, EVP_md5(), nullptr));
}

Md5::~Md5() { EVP_MD_CTX_free(context_); }

void Md5::Update(const char* data, int64_t count) {
    if (count > 0) Require(EVP_DigestUpdate(context_, data, static_cast<size_t>(count)));
}

std::string Md5::FinishRaw() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Unlike Sha256::Finish, nothing restarts the context here, so one Md5 object yields one
    // digest.
    Require(EVP_DigestFinal_ex(context_, digest, &length));
    return std::string(reinterpret_cast<const char*>(digest), length);
}

bool IsSha256Hex(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        const bool digit =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit) return false;
    }
    return true;
}

}  // namespace partivo
