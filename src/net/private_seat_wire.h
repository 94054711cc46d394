// Device texts in messages (keys, nonces, signatures, MACs as raw characters) and the one
// reader of each private-directory admission message: challenge 52, proof 53, accepted 54.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ByteBuffer;
class ByteReader;

inline constexpr size_t kDeviceKeyDigits = 128;
inline constexpr size_t kSignatureDigits = 128;
inline constexpr size_t kNonceDigits = 64;
inline constexpr size_t kMacDigits = 64;
inline constexpr size_t kPairCodeDigits = 24;

inline constexpr uint32_t kMessageDirectoryChallenge = 52;
inline constexpr uint32_t kMessageDirectoryAccepted = 54;
inline constexpr size_t kDirectoryChallengeSize = 76;
inline constexpr size_t kDirectoryProofSize = 268;
inline constexpr size_t kDirectoryAcceptedSize = 16;

// True only for a text of exactly `length` characters, each one of "0123456789abcdef".
bool scr_PrivateSeatHex(std::string_view value, size_t length);
// Appends the text's characters, one byte each, with no length and no terminator.
void scr_PrivateSeatWriteText(ByteBuffer& message, std::string_view text);
// The next `length` bytes as characters; "" (cursor kept) when fewer remain.
std::string scr_PrivateSeatReadText(ByteReader& message, size_t length);

struct DirectoryProofFields {
    std::string key;
    std::string signature;
};

// Each reader takes a whole message, header included, and answers only when it has exactly
// its size and type; the texts are returned as read, for the caller to check their form.
std::optional<std::string> readDirectoryChallenge(const uint8_t* data, size_t size);
std::optional<DirectoryProofFields> readDirectoryProof(const uint8_t* data, size_t size);
std::optional<uint32_t> readDirectoryAccepted(const uint8_t* data, size_t size);
