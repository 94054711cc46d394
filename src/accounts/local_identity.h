// The device's local identity and the names it remembers between runs (the identity ini).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct Game;

inline constexpr const char* kIdentityIniName = "QuorvaneIdentity.ini";
inline constexpr const char* kInternalIdentityIniName = "QuorvaneInternalIdentity.ini";
inline constexpr const char* kInternalChannelMarker = "InternalChannel.txt";

// Fields of obj_ServerController, set by scr_LocalIdentityInit. The identity itself
// (LocalIdentityKind, LocalIdentityHigh, LocalIdentityLow) sits with the seat roster; the
// pair is opaque and is never logged.
struct LocalIdentity {
    std::string LocalIdentityPath;
    std::string SavedPlayerName = "Player";  // the last player name remembered here
    std::string SavedAccountUsername;
};

void scr_LocalIdentityInit(Game& g);
bool scr_LocalIdentityRememberAccountUsername(Game& g, std::string_view username);
// Writes one key of the identity ini (opened through LocalIdentityPath); false when the
// file could not be written.
bool localIdentityWriteString(Game& g, const std::string& section, const std::string& key,
                              const std::string& value);
