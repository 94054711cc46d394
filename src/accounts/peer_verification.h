// Peer account verification: a public directory's game challenge for every connection (host
// pass, message 19), the client's approval (messages 18 and 20), and the challenge messages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/byte_buffer.h"

struct Game;

// An unverified peer never waits longer than this after connecting, whatever the challenge's
// own expiry says.
inline constexpr int64_t kPeerVerificationCeilingMS = 120000;
inline constexpr int64_t kPeerChallengeCreateMS = 60000;

bool scr_SharedAuthPendingPeerBegin(Game& g, double slot);
bool scr_SharedAuthPendingPeerClear(Game& g, double slot);
bool scr_SharedAuthPendingPeerStep(Game& g);

// The client's receiving rules (the dispatcher has checked the socket and the size).
void sharedAuthClientOnOffer(Game& g, const uint8_t* data, size_t size);
void sharedAuthClientOnVerified(Game& g, const uint8_t* data, size_t size);
// Whether the client may relay a challenge of the host it is connected to to the service:
// the maker's own host, or a loopback host while the local development service is in use.
bool sharedAuthChallengeRelayAllowed(Game& g);
