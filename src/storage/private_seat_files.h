// The files a host keeps on devices: a seat's device set, the private directory's registry of
// device principals (guest ids), pairing-code files and private-directory seat bindings, each
// read whole and validated, written owner-only and confirmed by reading back.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct Game;

inline constexpr size_t kSeatDeviceLimit = 16;
inline constexpr size_t kAuthorizationSetMaxChars = 2063;  // 16 keys and 15 bars
inline constexpr int64_t kGuestIdLimit = 2147483647;

// A pairing code record (a secret: the code never reaches a log).
struct PrivatePairGrant {
    std::string code;
    uint32_t high = 0, low = 0;
    int64_t seat_high = 0, seat_low = 0;
    bool recovery = false;
    double expires_at = 0;  // calendar days
    bool operator==(const PrivatePairGrant&) const = default;
};

// Seat device sets of a plain host's campaign (PrivateSeatDevices.ini in `folder`).
std::vector<std::string> scr_PrivateSeatReadDevices(Game& g, const std::string& folder,
                                                    uint32_t high, uint32_t low, uint32_t seatHigh,
                                                    uint32_t seatLow);
std::string scr_PrivateSeatReadBinding(Game& g, const std::string& folder, uint32_t high,
                                       uint32_t low, uint32_t seatHigh, uint32_t seatLow);
bool scr_PrivateSeatDeviceAuthorized(Game& g, const std::string& folder, uint32_t high,
                                     uint32_t low, uint32_t seatHigh, uint32_t seatLow,
                                     const std::string& key);
bool scr_PrivateSeatWriteInitialBinding(Game& g, const std::string& folder, uint32_t high,
                                        uint32_t low, uint32_t seatHigh, uint32_t seatLow,
                                        const std::string& key);
bool scr_PrivateSeatAddBinding(Game& g, const std::string& folder, uint32_t high, uint32_t low,
                               uint32_t seatHigh, uint32_t seatLow, const std::string& key);
bool scr_PrivateSeatWriteDeviceSet(Game& g, const std::string& folder, uint32_t high, uint32_t low,
                                   uint32_t seatHigh, uint32_t seatLow,
                                   const std::vector<std::string>& keys, bool replace);

// The key's guest id on a private directory, registering a new key within the registration
// limits; 0 when refused (elsewhere, a bad key, an inconsistent registry, a limit reached).
int64_t scr_PrivateDirectoryPrincipal(Game& g, const std::string& key);

std::string scr_PrivateSeatCodePath(Game& g, uint32_t high, uint32_t low, bool lobby);
// The live grants (first 32 stored, valid for the galaxy, expiring within five minutes from
// now). Grants that were dropped are purged from the file at once, so no lapsed code stays
// at rest.
std::vector<PrivatePairGrant> scr_PrivateSeatReadCodes(Game& g, const std::string& path,
                                                       uint32_t high, uint32_t low, bool lobby);
bool scr_PrivateSeatWriteCodes(Game& g, const std::string& path,
                               const std::vector<PrivatePairGrant>& grants);

std::string scr_PrivateDirectoryPendingDevicePath(Game& g, uint32_t high, uint32_t low);
std::string scr_PrivateDirectoryDevicePath(Game& g, uint32_t high, uint32_t low,
                                           bool pending = false);
// The galaxy's bindings as stored (a JSON array, its elements unchecked); none when unusable.
std::optional<nlohmann::json> scr_PrivateDirectorySeatBindings(Game& g, uint32_t high,
                                                               uint32_t low);
bool scr_PrivateDirectoryRetired(Game& g, uint32_t high, uint32_t low);
bool scr_PrivateDirectoryWriteBindings(Game& g, const std::string& path,
                                       const nlohmann::json& bindings, bool retired = false);

// Clears every private-seat field (settings excepted).
void scr_PrivateSeatReset(Game& g);

// The file names, for callers and tests.
inline constexpr const char* kPrivateSeatDevicesFile = "PrivateSeatDevices.ini";
inline constexpr const char* kPrivateSeatCodesFile = "PrivateSeatCodes.ini";
inline constexpr const char* kDirectorySeatDevicesFile = "DirectorySeatDevices.ini";
inline constexpr const char* kDevicePrincipalsFile = "DevicePrincipals.ini";
