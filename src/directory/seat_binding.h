// A directory peer's binding to its seat of a stored campaign, and the answers a returning
// seat gets from the campaign's files without loading it: its delivery and its review.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Game;

// A stored delivery is a whole snapshot message; a submission at most 256 order rows.
inline constexpr size_t kStoredDeliveryMinSize = 72;
inline constexpr size_t kStoredDeliveryMaxSize = 4194304;
inline constexpr size_t kStoredSubmissionMinSize = 28;
inline constexpr size_t kStoredSubmissionMaxSize = 23580;

// The stored campaign's folder under SaveRoot, formatted from the numbers alone; "" when
// either is 0 or storage has no root.
std::string storedCampaignFolder(Game& g, uint32_t high, uint32_t low);
// Host/Inbox/Turn<turn>/Player_OH-OL.hxo in that folder; "" as above or for turn < 0.
std::string storedSubmissionPath(Game& g, uint32_t high, uint32_t low, int turn,
                                 uint32_t opaqueHigh, uint32_t opaqueLow);
// Host/Delivery/Player_OH-OL.hxp in that folder; "" as above.
std::string storedDeliveryPath(Game& g, uint32_t high, uint32_t low, uint32_t opaqueHigh,
                               uint32_t opaqueLow);

// Ties a verified, unseated, unbound directory peer to the seat its seat account holds in
// the campaign's newest checkpoint (the probe's outputs stay for the caller); any other
// connection bound to that seat is disconnected. False, nothing changed, when refused.
bool scr_ServerDirectoryBindCampaign(Game& g, int peer, uint32_t high, uint32_t low);
// Clears the peer's binding; a private directory's peer gets its admitted id back.
void directoryUnbindPeer(Game& g, int peer);

// The seat's stored snapshot, checked whole (size, magic, type, a build from the oldest
// compatible one to ours, viewer, campaign and, when `expectedTurn` is above 0, its round)
// with our build written into its header; empty when it is not exactly that.
std::vector<uint8_t> scr_ServerLoadDeliveryPacket(Game& g, const std::string& path, uint32_t high,
                                                  uint32_t low, int playerId, int expectedTurn = 0);
// The seat's stored submission of the round as a review message (36) with our build; empty
// when missing or not a whole submission of that campaign and round from a compatible build.
std::vector<uint8_t> scr_ServerSubmittedOrdersPacket(Game& g, uint32_t high, uint32_t low, int turn,
                                                     uint32_t opaqueHigh, uint32_t opaqueLow);
// The checks of the review on bytes already read (the fuzz target runs this).
std::vector<uint8_t> submittedOrdersReviewFromStored(Game& g, const uint8_t* data, size_t size,
                                                     uint32_t high, uint32_t low, int turn);
// The checks of the delivery on bytes already read.
std::vector<uint8_t> deliveryPacketFromStored(Game& g, const uint8_t* data, size_t size,
                                              uint32_t high, uint32_t low, int playerId,
                                              int expectedTurn);
