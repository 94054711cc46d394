// The seats' files in a campaign folder: the inbox of submitted orders, the per-seat deliveries
// of each round's snapshot and the player logs, all named by the seat's opaque id.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/resumable.h"
#include "platform/byte_buffer.h"

struct Game;

// "Player_" + opaque high + "-" + opaque low: the stem every file of a seat is named by.
std::string seatFileStem(uint32_t opaqueHigh, uint32_t opaqueLow);
// CampaignRoot/Host/Inbox/Turn<round>/Player_OH-OL.hxo for seat index `seat` (player id - 1);
// "" without an open campaign folder, for a seat outside the roster arrays or a negative round.
std::string saveInboxPath(Game& g, int seat, int round);
// CampaignRoot/Host/Delivery/Player_OH-OL.hxp, "" as above.
std::string saveDeliveryPath(Game& g, int seat);
// The player log's path for the current round, "" as above.
std::string savePlayerLogPath(Game& g, int seat);

// Whether the file at `path` is a snapshot message of round `round` (at least 40 bytes, the
// packet magic, message type 1, the round at byte 36).
bool saveDeliveryMatches(Game& g, const std::string& path, int round);

// Stores the seat's submission (the exact message bytes) for the current round. True when
// stored, or, in import mode, when it was there already; a duplicate outside import mode is
// refused and the first file stays. Failures to write leave their reason in SaveLastError.
bool scr_SaveSubmissionInbox(Game& g, int playerId, const uint8_t* data, size_t size);
// The same inside a job: the write's flush runs off the frame thread and the call comes back
// once the file is in place. `data` must outlive the call.
Resumable<bool> saveSubmissionInboxInPieces(Game& g, int playerId, std::string_view data);

// Stores the submission of a peer routed to a stored campaign other than the loaded one, in
// that campaign's inbox. True when stored or stored before (the first file stays); false when
// the peer is not routed to a seat or the message is not a whole submission of its routed
// campaign and round.
bool scr_SaveRoutedSubmission(Game& g, int peer, const uint8_t* data, size_t size);

// Produces one seat's snapshot message (player id), for the deliveries writer to store; the
// host passes its snapshots in (the ones it keeps for its broadcasts, when it has them).
using SeatSnapshotSource = Resumable<std::shared_ptr<const ByteBuffer>> (*)(Game& g, int playerId);

// Stores every human seat's delivery of the current round, the previous round's slot copy
// when it is missing, and the ready marker. False when a seat's file could not be stored
// (later seats keep their old files and no marker is written).
Resumable<bool> saveDeliveryFiles(Game& g, SeatSnapshotSource snapshotOf);

// Writes every human seat's player log of the current round; false only when storage is
// not available. A seat whose log cannot be written gets none this time.
Resumable<bool> scr_SavePlayerLogs(Game& g);
// The whole log text of one seat (player id) as it is stored.
Resumable<std::string> savePlayerLogText(Game& g, int playerId);
