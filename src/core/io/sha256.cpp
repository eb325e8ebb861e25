#include "core/io/sha256.h"

#include <dlfcn.h>
// Declarations only: the library itself is opened at the first checksum (see Library below).
#include <openssl/evp.h>

#include <new>
#include <stdexcept>
#include <string>

namespace partivo {

namespace {

// libcrypto is opened when the first checksum is made, not when the program starts: linked in,
// its relocations cost every start about 2 ms, a few per cent of joining a few hundred MB that
// are in the page cache, and most runs make no checksum.
struct Crypto {
    decltype(&EVP_MD_CTX_new) contextNew = nullptr;
    decltype(&EVP_MD_CTX_free) contextFree = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
};

template <typename Function>
void Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (function == nullptr)
        throw std::runtime_error(std::string("SHA-256: ") + PARTIVO_LIBCRYPTO + " has no " + name);
}

Crypto Load() {
    void* library = ::dlopen(PARTIVO_LIBCRYPTO, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        throw std::runtime_error(std::string("SHA-256: cannot load ") + PARTIVO_LIBCRYPTO +
                                 (why != nullptr ? std::string(": ") + why : std::string()));
    }
    // Kept open for the rest of the run: contexts may outlive any one caller.
    Crypto crypto;
    Bind(library, "EVP_MD_CTX_new", crypto.contextNew);
    Bind(library, "EVP_MD_CTX_free", crypto.contextFree);
    Bind(library, "EVP_sha256", crypto.sha256);
    Bind(library, "EVP_DigestInit_ex", crypto.init);
    Bind(library, "EVP_DigestUpdate", crypto.update);
    Bind(library, "EVP_DigestFinal_ex", crypto.final);
    return crypto;
}

// Thread-safe: the hashing thread and the copy may both make the first checksum.
const Crypto& Library() {
    static const Crypto crypto = Load();
    return crypto;
}

void Require(int ok) {
    // The library fails only when it cannot allocate or the digest is not built in.
    if (ok != 1) throw std::runtime_error("SHA-256: libcrypto failed");
}

}  // namespace

Sha256::Sha256() : context_(Library().contextNew()) {
    if (context_ == nullptr) throw std::bad_alloc();
    Start();
}

Sha256::~Sha256() { Library().contextFree(context_); }

void Sha256::Start() { Require(Library().init(context_, Library().sha256(), nullptr)); }

void Sha256::Update(const char* data, int64_t count) {
    if (count > 0) Require(Library().update(context_, data, static_cast<size_t>(count)));
}

std::string Sha256::Finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    Require(Library().final(context_, digest, &length));
    Start();
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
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
