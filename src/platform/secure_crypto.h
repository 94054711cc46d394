// The OS CSPRNG, hashes, HMAC, the slow password hash and ECDSA P-256 device keys.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Fills `out` from the OS CSPRNG; false (and `out` unusable) when the system gives none.
bool secureRandomBytes(void* out, size_t size);
// `bytes` CSPRNG bytes as lower-case hex; empty when the system gives none.
std::string secureRandomHex(size_t bytes);
// PBKDF2-HMAC-SHA-256 of the password with the salt, 32 bytes as lower-case hex; empty on failure.
std::string passwordHashHex(std::string_view password, std::string_view salt, int iterations);
// SHA-256 as lower-case hex.
std::string sha256Hex(std::string_view data);
// Equal texts, compared in time that depends on the length only.
bool constantTimeEqual(std::string_view a, std::string_view b);

// HMAC-SHA-256 of the message under the key, as 64 lower-case hex digits; empty on failure.
std::string hmacSha256Hex(std::string_view key, std::string_view message);
// True when `text` is exactly `length` characters of "0123456789abcdef" (upper case is not).
bool isLowerHex(std::string_view text, size_t length);

// A P-256 private key held inside OpenSSL. It has no accessor that returns the secret: only
// its public key and signatures leave it; the scalar exists outside only as `scalarHex()`,
// which the key's own store writes to its owner-only file.
class EcdsaP256Key {
  public:
    EcdsaP256Key();
    ~EcdsaP256Key();
    EcdsaP256Key(EcdsaP256Key&&) noexcept;
    EcdsaP256Key& operator=(EcdsaP256Key&&) noexcept;
    EcdsaP256Key(const EcdsaP256Key&) = delete;
    EcdsaP256Key& operator=(const EcdsaP256Key&) = delete;

    // A fresh key from the OS CSPRNG; invalid when the system gives no randomness.
    static EcdsaP256Key generate();
    // The key of a scalar given as 64 lower-case hex digits in [1, n-1]; invalid otherwise.
    static EcdsaP256Key fromScalarHex(std::string_view scalarHex);

    bool valid() const { return state_ != nullptr; }
    // Raw X||Y as 128 lower-case hex digits; empty when invalid.
    const std::string& publicHex() const;
    // The scalar as 64 lower-case hex digits, for the key store only.
    std::string scalarHex() const;
    // ECDSA over SHA-256 of `message`, as fixed-width r||s (128 lower-case hex); empty on
    // failure.
    std::string signHex(std::string_view message) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether `signatureHex` (r||s, 128 hex) is a valid ECDSA P-256 signature over SHA-256 of
// `message` under `publicHex` (X||Y, 128 hex). Refuses malformed hex, points off the curve or
// at infinity, and r or s outside [1, n-1].
bool ecdsaP256VerifyHex(std::string_view publicHex, std::string_view message,
                        std::string_view signatureHex);
