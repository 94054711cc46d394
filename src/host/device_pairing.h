// Device pairing on a host: one-time codes for a seat (issue, use, search by MAC), the pairing
// panel's seat selection, the pairing exchange 48 to 51 and the plain host's redemption.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "storage/private_seat_files.h"
#include "storage/private_seat_state.h"

struct Game;

inline constexpr int64_t kPairChallengeWindowMS = 15000;
inline constexpr int64_t kPairDisplayMS = 300000;
inline constexpr size_t kLiveGrantLimit = 32;

bool scr_PrivatePairCanIssue(Game& g);
// Takes the code off the panel.
void privatePairHideCode(PrivateSeatState& s);
bool scr_PrivatePairSelect(Game& g, int step);
bool scr_PrivatePairIssueSelected(Game& g, bool recovery = false);
std::string scr_PrivateSeatIssueCode(Game& g, uint32_t high, uint32_t low, int64_t seatHigh,
                                     int64_t seatLow, bool recovery);
std::optional<PrivatePairGrant> scr_PrivateSeatConsumeCode(Game& g, const std::string& code,
                                                           uint32_t high, uint32_t low,
                                                           int64_t seatHigh, int64_t seatLow);
std::optional<PrivatePairGrant> scr_PrivateSeatFindCode(Game& g, uint32_t high, uint32_t low,
                                                        bool lobby, const std::string& transcript,
                                                        const std::string& mac);
std::optional<PrivatePairGrant> scr_PrivateSeatFindRedeemableCode(Game& g,
                                                                  const std::string& transcript,
                                                                  const std::string& mac);
void scr_PrivatePairRequest(Game& g, int peer);
int scr_PrivatePairFindRequest(Game& g, int socket);
void scr_PrivatePairReceive(Game& g, int peer, const uint8_t* data, size_t size);
bool scr_PrivatePairSendRoute(Game& g, const PrivatePairReplay& record, uint32_t high,
                              uint32_t low);

// The pairing panel's commands; true when the verb was one of them.
bool privatePairCommand(Game& g, const std::string& verb, double value);
