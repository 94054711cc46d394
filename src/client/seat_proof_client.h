// The client's side of seat proofs and device pairing: answering a seat challenge (45) and a
// pairing challenge (49), accepting the pairing route (51), and the saved routes per host.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/message_catalogue.h"

struct Game;

inline constexpr const char* kPrivateSeatRoutesFile = "PrivateSeatRoutes.ini";

// A pairing route saved for a host.
struct PrivateSeatRoute {
    uint32_t high = 0, low = 0, kind = 0, identity_high = 0, identity_low = 0;
};

// The texts the pairing MACs cover (numbers in decimal).
std::string privatePairRedeemTranscript(const std::string& nonce, const std::string& key);
std::string scr_PrivatePairRouteTranscript(const std::string& nonce, const std::string& key,
                                           uint32_t high, uint32_t low, uint32_t kind,
                                           uint32_t identityHigh, uint32_t identityLow);

void scr_PrivateSeatAnswer(Game& g, const uint8_t* message, size_t size);
void scr_PrivatePairAnswer(Game& g, const uint8_t* message, size_t size);
// False makes the caller close the connection.
bool scr_PrivatePairAcceptRoute(Game& g, const uint8_t* message, size_t size);
std::string scr_PrivatePairEndpoint(Game& g);
// High 0: the latest pairing with this host; otherwise the campaign high-low.
std::optional<PrivateSeatRoute> scr_PrivatePairSavedRoute(Game& g, uint32_t high, uint32_t low);
void scr_PrivatePairClearClient(Game& g);

// The client's handlers of 45, 49 and 51.
std::vector<NetworkHandlerRow> seatProofClientHandlers();
