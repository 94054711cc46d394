// The OS CSPRNG (getrandom) and OpenSSL's PBKDF2 and SHA-256.
#include "platform/secure_crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <vector>

namespace {
std::string toHex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        s[2 * i] = digits[p[i] >> 4];
        s[2 * i + 1] = digits[p[i] & 15];
    }
    return s;
}
}  // namespace

bool secureRandomBytes(void* out, size_t size) {
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
        ssize_t got = ::getrandom(p, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        size -= size_t(got);
    }
    return true;
}

std::string secureRandomHex(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    if (!secureRandomBytes(b.data(), b.size())) return {};
    std::string s = toHex(b.data(), b.size());
    OPENSSL_cleanse(b.data(), b.size());
    return s;
}

std::string passwordHashHex(std::string_view password, std::string_view salt, int iterations) {
    unsigned char out[32];
    if (iterations < 1 ||
        PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()),
                          iterations, EVP_sha256(), sizeof out, out) != 1)
        return {};
    return toHex(out, sizeof out);
}

std::string sha256Hex(std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(data.data(), data.size(), out, &n, EVP_sha256(), nullptr) != 1) return {};
    return toHex(out, n);
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
