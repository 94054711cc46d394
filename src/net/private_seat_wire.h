// Device texts in messages (keys, nonces, signatures, MACs as raw characters) and the one
// reader of each private-seat message: seat proof 45 to 47, pairing 48 to 51, private-directory
// admission 52 to 54.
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

inline constexpr uint32_t kMessageSeatChallenge = 45;
inline constexpr uint32_t kMessageSeatStatus = 47;
inline constexpr uint32_t kMessagePairChallenge = 49;
inline constexpr uint32_t kMessagePairRoute = 51;
inline constexpr size_t kSeatChallengeSize = 76;
inline constexpr size_t kSeatProofSize = 268;
inline constexpr size_t kSeatStatusSize = 16;
inline constexpr size_t kPairRequestSize = 12;
inline constexpr size_t kPairChallengeSize = 76;
inline constexpr size_t kPairProofSize = 332;
inline constexpr size_t kPairRouteSize = 96;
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

struct PairProofFields {
    std::string key;
    std::string signature;
    std::string mac;
};
struct PairRouteFields {
    uint32_t high = 0, low = 0, kind = 0, identityHigh = 0, identityLow = 0;
    std::string mac;
};
std::optional<std::string> readSeatChallenge(const uint8_t* data, size_t size);
std::optional<DirectoryProofFields> readSeatProof(const uint8_t* data, size_t size);
std::optional<uint32_t> readSeatStatus(const uint8_t* data, size_t size);
bool readPairRequest(const uint8_t* data, size_t size);
std::optional<std::string> readPairChallenge(const uint8_t* data, size_t size);
std::optional<PairProofFields> readPairProof(const uint8_t* data, size_t size);
std::optional<PairRouteFields> readPairRoute(const uint8_t* data, size_t size);
