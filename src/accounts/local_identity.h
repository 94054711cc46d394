// The device's local identity and the names it remembers between runs (the identity ini).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/local_identity_state.h"

struct Game;

inline constexpr const char* kIdentityIniName = "QuorvaneIdentity.ini";
inline constexpr const char* kInternalIdentityIniName = "QuorvaneInternalIdentity.ini";
inline constexpr const char* kInternalChannelMarker = "InternalChannel.txt";

void scr_LocalIdentityInit(Game& g);
bool scr_LocalIdentityRememberAccountUsername(Game& g, std::string_view username);
// Writes one key of the identity ini (opened through LocalIdentityPath); false when the
// file could not be written.
bool localIdentityWriteString(Game& g, const std::string& section, const std::string& key,
                              const std::string& value);
