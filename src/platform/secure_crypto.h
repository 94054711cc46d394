// The OS CSPRNG and the slow password hash: the secrets of accounts and their store.
#pragma once
#include <cstddef>
#include <cstdint>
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
