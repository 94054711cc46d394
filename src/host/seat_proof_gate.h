// The seat proof gate of a plain host: profiles held until their connection proves a key of
// the seat, the host's approval of a seat's first device, and the replay of held profiles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/message_catalogue.h"
#include "storage/private_seat_state.h"

struct Game;

inline constexpr int64_t kSeatChallengeWindowMS = 15000;
inline constexpr int64_t kSeatApprovalWindowMS = 60000;
// How long the prompt must have been on show before its approve key counts.
inline constexpr int64_t kSeatApprovalKeyDelayMS = 500;

// True: the profile may take the seat now; false: held, refused or dropped.
bool scr_PrivateSeatGate(Game& g, int peer, const uint8_t* data, size_t size, uint32_t high,
                         uint32_t low, uint32_t seatHigh, uint32_t seatLow,
                         const std::string& galaxy, const std::string& label);
std::optional<PrivateSeatChallenge> scr_PrivateSeatIssueChallenge(
    Game& g, int serial, uint32_t high, uint32_t low, uint32_t seatHigh, uint32_t seatLow,
    const std::string& key, bool acceptAny = false);
// `signedText` is what the device must have signed (the seat proof text of the challenge's
// nonce and the campaign its profile named).
bool scr_PrivateSeatConsumeChallenge(Game& g, PrivateSeatChallenge* challenge, int serial,
                                     uint32_t high, uint32_t low, uint32_t seatHigh,
                                     uint32_t seatLow, const std::string& signature,
                                     const std::string& signedText,
                                     const std::string& presentedKey = "");
void scr_PrivateSeatReceiveProof(Game& g, int peer, const uint8_t* data, size_t size);
// The request the approval prompt offers, or null.
const PrivateSeatRequest* scr_PrivateSeatApprovalRequest(const Game& g);
bool scr_PrivateSeatDecide(Game& g, int serial, bool approve);
// The approve key's state this frame; approves only on a fresh press once the prompt has been
// on show for half a second. True when it approved.
bool scr_PrivateSeatApprovalKey(Game& g, bool keyDown);
void scr_PrivateSeatStep(Game& g);
void scr_PrivateSeatReplayProfile(Game& g, const PrivatePairReplay& record);
int scr_PrivateSeatFindRequest(Game& g, int socket);
void scr_PrivateSeatForgetRequest(Game& g, int socket);
// A seat proof or device pairing waits for this socket (its profile or admission waits).
bool scr_PrivateSeatPending(Game& g, int socket);
void scr_PrivateSeatStatus(Game& g, int socket, uint32_t status);

// The index of the socket's record in a request list, or -1.
template <class List>
int privateSeatIndexOf(const List& list, int socket) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].socket == socket) return int(i);
    return -1;
}

// A campaign's folder under SaveRoot from checked numbers; "" when there is none.
std::string privateSeatCampaignFolder(Game& g, uint32_t high, uint32_t low);
// Closes the connection that owns the socket (a refusal).
void privateSeatRefuse(Game& g, int socket);

// The host's handlers of seat proofs and device pairing.
std::vector<NetworkHandlerRow> seatProofGateHandlers();
