/*
 * Stores a network campaign's files on the host: orders coming in from seats, snapshots going out
 * to them, and a text log for each human seat. File names are built from a seat's pair of opaque
 * numbers, and an empty path means there is nowhere to store. A submission first gets its target
 * checked, then goes through one atomic replace; the blocking and the sliced entry share both the
 * check and the error report. Deliveries and logs go through a ReplaceBatch, which holds their
 * bytes until each replace ends. Seats count from 0 and player ids from 1, so player 3 is seat 2.
 */
#include "storage/seat_files.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "game.h"
#include "net/orders_message.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "platform/files.h"
#include "sim/intel.h"
#include "storage/data_root.h"
#include "storage/replace_in_pieces.h"
#include "storage/save_codec.h"
#include "text/text.h"

namespace {

// Tests both opaque arrays as well as the seat limit, since the path builders index the two
// without a further test.
bool seatInArrays(const obj_ServerController& s, int seat) {
    return seat >= 0 && seat < kMaxHumanPlayers && size_t(seat) < s.PlayerOpaqueHighAR.size() &&
           size_t(seat) < s.PlayerOpaqueLowAR.size();
}

std::string num(double v) {
    return saveNumberText(v);
}

// Appends "|" + token for each token; free text is escaped by the caller.
void addTokens(std::string& line, std::initializer_list<std::string_view> tokens) {
    for (std::string_view t : tokens) {
        line += '|';
        line += t;
    }
}

void addLine(std::string& out, std::string_view line) {
    out += line;
    out += '\n';
}

// Removes the temporaries a write cut short (a killed process) left in a delivery folder.
// Only the round's deliveries write there and they have all been stored, so every
// temporary is stale; the next write of its file would not come for a round or more, and a
// seat that gets no more deliveries (its campaign ended) would keep it for ever.
void removeStaleDeliveryTemps(FileSystem& fs, const std::string& folder) {
    // The names are gathered first and removed only after findClose, so no file goes away while
    // the folder search is still walking over it.
    std::vector<std::string> stale;
    for (std::string name = fs.findFirst(pathJoin(folder, "*.hxp.tmp")); !name.empty();
         name = fs.findNext())
        stale.push_back(std::move(name));
    fs.findClose();
    for (const std::string& name : stale) (void)fs.removeFile(pathJoin(folder, name));
}

// A seat past the end of the kind array counts as not human, so callers may pass a seat without
// testing the array's size.
bool humanSeat(const obj_ServerController& s, int seat) {
    return seat >= 0 && size_t(seat) < s.PlayerIdentityKindAR.size() &&
           s.PlayerIdentityKindAR[size_t(seat)] > 0;
}

// The roster label another seat sees of a player, by the session's opponent visibility.
std::string rosterLabel(Game& g, int viewer, int playerId) {
    // The player's own row is the bare name. For others the label starts with the race: mode 1
    // adds only human or NPC, mode 2 adds a human's name too, as in "Race / Name (Human)", and any
    // other mode leaves the race alone. `playerId` counts from 1 and must have an entry in the
    // name and race arrays.
    const obj_WorldState& w = g.WorldState;
    const obj_ServerController& s = g.ServerController;
    const int p = playerId - 1;
    if (playerId == viewer) return w.PlayerNameAR[size_t(p)];
    const int race = scr_RaceIndexFromID(g, w.PlayerRaceIDAR[size_t(p)]);
    std::string label = race >= 0 && size_t(race) < w.RaceNameAR.size()
                            ? w.RaceNameAR[size_t(race)]
                            : std::string(scr_Text(g, "Unknown race"));
    const bool human = humanSeat(s, p);
    if (s.OpponentVisibilityMode == 1) {
        label += scr_Text(g, human ? " (Human)" : " (NPC)");
    } else if (s.OpponentVisibilityMode == 2) {
        if (human) {
            label += scr_Text(g, " / ");
            label += w.PlayerNameAR[size_t(p)];
            label += scr_Text(g, " (Human)");
        } else {
            label += scr_Text(g, " (NPC)");
        }
    }
    return label;
}

// Appends "|" and each number.
void addNumbers(std::string& out, std::initializer_list<int64_t> values) {
    for (int64_t v : values) {
        out += '|';
        saveIntegerAppend(out, v);
    }
}

// "TAG|row|v0|v1|..." and its line break, written straight into the log.
template <class Row>
void addRowLine(std::string& out, std::string_view tag, int row, const Row& values) {
    // Row 0 with the values 3 and 5 under the tag ORDER becomes "ORDER|0|3|5".
    out += tag;
    addNumbers(out, {row});
    saveFieldsAppend(out, values);
    out += '\n';
}

// The fleet line of a result or defence row when any of its four counts is not zero.
void addFleetLines(Game& g, std::string& out, std::string_view tag, int row, int slot,
                   const ConstFleetGrids& fleets) {
    const obj_WorldState& w = g.WorldState;
    // The smaller of the count and the array's size, so the ID lookup below stays in range when
    // the two differ.
    const int types = std::min<int>(w.ShipTypeCount, int(w.ShipTypeIDAR.size()));
    for (int k = 0; k < types; ++k) {
        const FleetCell f = fleets.get(slot, k);
        if (f == FleetCell{}) continue;
        out += tag;
        // The row number ties the line to its result or defence row; `slot` only finds the counts
        // and is not written. The ship type goes in by its ID, not by its index k.
        addNumbers(out, {row, w.ShipTypeIDAR[size_t(k)], f[0], f[1], f[2], f[3]});
        out += '\n';
    }
}

// "TAG|row|" and the replay text, escaped.
void addReplayLine(std::string& out, std::string_view tag, int row, const std::string& text) {
    // A row without a replay gets no line at all, rather than a line with an empty field.
    if (text.empty()) return;
    out += tag;
    addNumbers(out, {row});
    out += '|';
    // Replay text may hold "|" or line breaks, which would split the row; escaping it straight
    // into the log also spares a temporary copy of a long text.
    saveEncodeAppend(out, text);
    out += '\n';
}

// Deliveries and logs both start with this test: without a campaign number and a root folder their
// paths could not be built.
bool storageOpen(const obj_ServerController& s) {
    return s.NetworkMode == 1 && s.CampaignIDHigh != 0 && !s.CampaignRoot.empty();
}

}  // namespace

// The numbers 12 and 7 give "Player_12-7". Inbox, delivery and log names share this stem, so a
// change here stops files already stored from being found.
std::string seatFileStem(uint32_t opaqueHigh, uint32_t opaqueLow) {
    return "Player_" + std::to_string(opaqueHigh) + "-" + std::to_string(opaqueLow);
}

// For round 5 and the numbers 12 and 7 this is "Host/Inbox/Turn5/Player_12-7.hxo" under the
// campaign root. Each round has its own folder, so a submission of one round cannot stand in the
// way of the next. Empty without a root, for a seat outside the arrays or for a negative round.
std::string saveInboxPath(Game& g, int seat, int round) {
    const obj_ServerController& s = g.ServerController;
    if (s.CampaignRoot.empty() || !seatInArrays(s, seat) || round < 0) return "";
    return pathJoin(s.CampaignRoot, "Host/Inbox/Turn" + std::to_string(round)) + "/" +
           seatFileStem(s.PlayerOpaqueHighAR[size_t(seat)], s.PlayerOpaqueLowAR[size_t(seat)]) +
           ".hxo";
}

// The path holds no round number: each round's delivery replaces the last one under the same name.
// That is why saveDeliveryFiles copies the old file aside first.
std::string saveDeliveryPath(Game& g, int seat) {
    const obj_ServerController& s = g.ServerController;
    if (s.CampaignRoot.empty() || !seatInArrays(s, seat)) return "";
    return pathJoin(s.CampaignRoot, "Host/Delivery") + "/" +
           seatFileStem(s.PlayerOpaqueHighAR[size_t(seat)], s.PlayerOpaqueLowAR[size_t(seat)]) +
           ".hxp";
}

// The round is the world's current one, so the path changes once the turn number moves on. The
// campaign's folder name is part of the file name too.
std::string savePlayerLogPath(Game& g, int seat) {
    const obj_ServerController& s = g.ServerController;
    const int round = g.WorldState.TurnNumber;
    if (s.CampaignRoot.empty() || !seatInArrays(s, seat) || round < 0) return "";
    return pathJoin(s.CampaignRoot, "PlayerLogs/Turn" + std::to_string(round)) + "/" +
           saveCampaignFolderName(s.CampaignIDHigh, s.CampaignIDLow) + "_" +
           seatFileStem(s.PlayerOpaqueHighAR[size_t(seat)], s.PlayerOpaqueLowAR[size_t(seat)]) +
           ".hxl";
}

namespace {

// The last field read starts at byte 36 and takes four bytes, 36 + 4 = 40, so a head of this size
// covers all three reads.
constexpr size_t kDeliveryHeadBytes = 40;

// Whether `head` (a delivery's first bytes, or all of them) is a snapshot message of `round`.
bool deliveryHeadMatches(std::string_view head, int round) {
    // A negative round must be refused before the cast below: -1 would become 4294967295 and could
    // equal a stored value. The size test keeps the reads inside `head`.
    if (round < 0 || head.size() < kDeliveryHeadBytes) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(head.data());
    return readU32LE(p) == kPacketMagic && readU32LE(p + 8) == kMessageSnapshot &&
           readU32LE(p + 36) == uint32_t(round);
}

}  // namespace

// False covers a missing file, one that cannot be opened, one that is too short and one of another
// kind or round; the caller cannot tell these apart.
bool saveDeliveryMatches(Game& g, const std::string& path, int round) {
    if (round < 0) return false;
    FileSystem& fs = g.platform.files();
    if (!fs.exists(path)) return false;
    // The header tells; the rest of a snapshot (hundreds of KiB) need not be read.
    bool tooLarge = false;
    size_t size = 0;
    // The limit is the largest size there is, since only the head is read however long the file
    // may be.
    const int h = fs.pieceOpenRead(path, std::numeric_limits<size_t>::max(), tooLarge, size);
    if (h < 0) return false;
    std::string head;
    // One read may bring fewer bytes than asked for, so each turn asks for just the rest: after 16
    // bytes, 24 more. A read of nothing or an error ends the loop, and the short head then fails
    // the match.
    while (head.size() < kDeliveryHeadBytes) {
        const int64_t n = fs.pieceRead(h, head, kDeliveryHeadBytes - head.size());
        if (n <= 0) break;
    }
    fs.pieceClose(h);
    return deliveryHeadMatches(head, round);
}

namespace {

// Where a submission is to be stored: its path, or, when it is not to be written, the answer
// (with any reason in SaveLastError).
struct InboxTarget {
    // Empty means that nothing is to be written and `answer` is the caller's result.
    std::string path;
    bool answer = false;
};

// Shared by both submission entries, so they refuse the same cases. The default result, an empty
// path with a false answer, is the plain refusal; only a folder that could not be made leaves a
// reason.
InboxTarget submissionInboxTarget(Game& g, int playerId, const void* data) {
    obj_ServerController& s = g.ServerController;
    const int seat = playerId - 1;
    if (!s.SaveReady || s.CampaignIDHigh == 0 || seat < 0 || seat >= s.RosterPlayerCount ||
        seat >= kMaxHumanPlayers || data == nullptr)
        return {};
    std::string path = saveInboxPath(g, seat, g.WorldState.TurnNumber);
    if (path.empty()) return {};
    FileSystem& fs = g.platform.files();
    const std::string folder = path.substr(0, path.rfind('/'));
    // The result is not used: what counts is whether the folder is there afterwards, whoever made
    // it.
    fs.makeDirs(folder);
    if (!fs.dirExists(folder)) {
        s.SaveLastError = std::string(scr_Text(g, "Could not create submission inbox: ")) + folder;
        return {};
    }
    // The first stored submission of a round stands; only an import takes it as the seat's.
    if (fs.exists(path)) return {"", s.InboxImportMode};
    // With a path given, callers go by how the write ended and do not read the answer.
    return {std::move(path), true};
}

// Turns the step that failed into the message for SaveLastError. A failed rename or confirmation
// comes after the bytes were written, so it is told as a failure to finalize; any earlier step is
// a failure to write.
bool submissionInboxStored(Game& g, FileStep failed) {
    if (failed == FileStep::None) return true;
    const bool written = failed == FileStep::RenameTemp || failed == FileStep::ConfirmFinal;
    g.ServerController.SaveLastError =
        std::string(scr_Text(g, written ? "Could not finalize submission inbox file."
                                        : "Could not write submission inbox file."));
    return false;
}

}  // namespace

// Blocks until the replace has ended. The detailed `error` text is dropped, as SaveLastError gets
// the shorter message chosen by the failed step.
bool scr_SaveSubmissionInbox(Game& g, int playerId, const uint8_t* data, size_t size) {
    const InboxTarget target = submissionInboxTarget(g, playerId, data);
    if (target.path.empty()) return target.answer;
    std::string error;
    return submissionInboxStored(
        g, replaceFileAtomic(g.platform.files(), target.path,
                             std::string_view(reinterpret_cast<const char*>(data), size), error));
}

// The same outcome as scr_SaveSubmissionInbox, with the replace run through the job's slices.
// `data` is only a view, so its bytes must stay in place until this has ended.
Resumable<bool> saveSubmissionInboxInPieces(Game& g, int playerId, std::string_view data) {
    const InboxTarget target = submissionInboxTarget(g, playerId, data.data());
    if (target.path.empty()) co_return target.answer;
    std::string error;
    // Set by the replace to the step that failed, or None; the result is taken from it alone, so
    // the returned bool is not needed.
    FileStep failed = FileStep::None;
    (void)co_await replaceFileInPieces(g, target.path, data, error, &failed);
    co_return submissionInboxStored(g, failed);
}

// Stores orders for a campaign other than by this host's loaded one: the folder is built under
// SaveRoot from the message's numbers, not from CampaignRoot. The file is named by the opaque
// numbers kept for the peer, so the message does not choose whose file it becomes.
bool scr_SaveRoutedSubmission(Game& g, int peer, const uint8_t* data, size_t size) {
    const obj_ServerController& s = g.ServerController;
    if (peer < 0 || peer >= kMaxHumanPlayers || data == nullptr || !s.SaveReady ||
        s.SaveRoot.empty())
        return false;
    // Player ids count from 1, so a smaller value means that the peer has no player in a routed
    // campaign.
    if (s.PeerCampaignPlayerAR[size_t(peer)] < 1) return false;
    // The dispatcher has checked the header; the campaign's own acceptance checks the rows.
    OrdersMessage m;
    // The campaign and turn kept for this peer are handed to the reader as the scope of the
    // message.
    const OrdersMessageScope routed{s.PeerCampaignHighAR[size_t(peer)],
                                    s.PeerCampaignLowAR[size_t(peer)],
                                    s.PeerCampaignTurnAR[size_t(peer)]};
    if (!ordersMessageRead(data, size, m, {.header = false, .fieldRange = false, .scope = routed}))
        return false;
    const uint32_t high = m.campaignHigh, low = m.campaignLow, round = m.round;
    // The folder name comes from the checked numbers, and only a well-formed one is used.
    const std::string campaign = saveCampaignFolderName(high, low);
    if (!saveCampaignFolderNameValid(campaign)) return false;
    FileSystem& fs = g.platform.files();
    const std::string folder =
        pathJoin(s.SaveRoot, campaign + "/Host/Inbox/Turn" + std::to_string(round));
    fs.makeDirs(folder);
    if (!fs.dirExists(folder)) return false;
    const std::string path =
        folder + "/" +
        seatFileStem(s.PeerOpaqueHighAR[size_t(peer)], s.PeerOpaqueLowAR[size_t(peer)]) + ".hxo";
    // The first file stored for the round stands, and sending again is answered as a success.
    // submissionInboxTarget differs here: its answer for an existing file depends on the import
    // mode.
    if (fs.exists(path)) return true;
    std::string error;
    return replaceFileAtomic(fs, path, std::string_view(reinterpret_cast<const char*>(data), size),
                             error) == FileStep::None &&
           fs.exists(path);
}

// Writes the round's snapshot for each human seat, to the main file and to the round's slot, then
// the ready marker. False at a failed precondition, a missing delivery folder or a failed required
// replace; some seats' files may already be renamed by then. `snapshotOf` must give a non-null
// snapshot for every human seat asked for.
Resumable<bool> saveDeliveryFiles(Game& g, SeatSnapshotSource snapshotOf) {
    obj_ServerController& s = g.ServerController;
    if (!storageOpen(s) || s.SessionPhase != 1) co_return false;
    const int round = g.WorldState.TurnNumber;
    if (round < 0) co_return false;
    FileSystem& fs = g.platform.files();
    const std::string folder = pathJoin(s.CampaignRoot, "Host/Delivery");
    (void)co_await makeDirsInPieces(g, folder);
    if (!fs.dirExists(folder)) co_return false;
    // Two slots take turns by the round's parity: round 5 writes TurnSlot1 and finds round 4 in
    // TurnSlot0, and round 6 then overwrites TurnSlot0. So the current round and the one before it
    // are kept, and nothing older piles up.
    const std::string slot = folder + "/TurnSlot" + std::to_string(round % 2);
    const std::string previousSlot = folder + "/TurnSlot" + std::to_string((round + 1) % 2);
    (void)co_await makeDirsInPieces(g, slot);
    // Round 1 and below have no earlier delivery to keep, so the other slot is left alone.
    if (round > 1) (void)co_await makeDirsInPieces(g, previousSlot);

    // The seats' files flush side by side and are renamed in seat order, each seat's previous
    // copy before its main file and its slot copy.
    ReplaceBatch batch;
    std::string error;
    // Seats past the limit have no delivery path, so a larger roster count is cut down to it.
    const int roster = std::min(s.RosterPlayerCount, kMaxHumanPlayers);
    for (int seat = 0; seat < roster; ++seat) {
        co_await serverWorkBudgetEach(g);
        if (!humanSeat(s, seat)) continue;
        const std::shared_ptr<const ByteBuffer> snapshot = co_await snapshotOf(g, seat + 1);
        // A snapshot's build and the copy of the previous delivery are each a stretch, the
        // copy (a read of the old file and the start of its replace) up to a millisecond.
        static StepCost keepCost;
        co_await serverWorkRoomFor(g, keepCost);
        const std::string main = saveDeliveryPath(g, seat);
        // The slot copies use the same file name as the main file, just in another folder.
        const std::string name = main.substr(main.rfind('/') + 1);
        // Keep the previous round's delivery reachable before the main file moves on.
        if (round > 1 && !saveDeliveryMatches(g, previousSlot + "/" + name, round - 1)) {
            // The whole file is read this time, since its bytes are what gets copied; a missing
            // file gives an empty optional and no copy.
            std::optional<std::string> old =
                fs.exists(main) ? fs.readAll(main) : std::optional<std::string>();
            // Only a delivery of exactly the round before is kept. When round 5 is stored a second
            // time, the main file may already hold round 5 and must not land in round 4's slot.
            if (old && deliveryHeadMatches(*old, round - 1)) {
                // The batch writes from these bytes after this block has ended, so they live in a
                // shared object that is passed on as their keeper.
                auto kept = std::make_shared<const std::string>(std::move(*old));
                const bool stored = co_await batchReplace(g, batch, previousSlot + "/" + name,
                                                          *kept, kept, false, error);
                // The copy itself is not required, so a failure of it does not end up here; false
                // means that a required replace begun earlier has failed.
                if (!stored) co_return false;
            }
        }
        // Both files are written from the snapshot itself, which the batch keeps meanwhile.
        const std::string_view bytes(reinterpret_cast<const char*>(snapshot->bytes().data()),
                                     snapshot->size());
        // Queued after the previous copy, so the old delivery's copy has had its rename before the
        // main file changes.
        const bool mainStored = co_await batchReplace(g, batch, main, bytes, snapshot, true, error);
        if (!mainStored) co_return false;
        const bool slotStored =
            co_await batchReplace(g, batch, slot + "/" + name, bytes, snapshot, true, error);
        if (!slotStored) co_return false;
    }
    // Up to 16 replaces may still be waiting for their rename and 16 for their confirmation, so
    // success is not known until this has ended.
    const bool allStored = co_await batchFinish(g, batch, error);
    if (!allStored) co_return false;
    // This must stay after batchFinish: a replace still pending has its temporary in one of these
    // folders, and the removal would take it away.
    removeStaleDeliveryTemps(fs, folder);
    removeStaleDeliveryTemps(fs, slot);
    if (round > 1) removeStaleDeliveryTemps(fs, previousSlot);
    // Written last, as in "Turn5.ready" holding "5", so the marker follows the stored files and a
    // run that stopped early does not write it. A failure of the marker itself does not change the
    // result.
    const std::string marker = folder + "/Turn" + std::to_string(round) + ".ready";
    const std::string roundText = std::to_string(round);
    (void)co_await replaceFileInPieces(g, marker, roundText, error);
    co_return true;
}

// Builds one seat's log in memory, limited to what that player may see. `playerId` counts from 1
// and must have entries in the seat and player arrays, which are indexed here without a test. The
// text is built across slices, with a budget test before each roster entry, star and stored row.
Resumable<std::string> savePlayerLogText(Game& g, int playerId) {
    const obj_ServerController& s = g.ServerController;
    const obj_WorldState& w = g.WorldState;
    const int p = playerId - 1;
    std::string out;
    addLine(out, "HALVEX_PLAYER_LOG|2");
    addLine(out, "AUTHORITY|CACHE_ONLY|NEVER_GAMEPLAY_INPUT");
    std::string line = "CAMPAIGN";
    // The tokens are views of temporary strings, which live until the end of this statement; a
    // list of them kept for later would point at freed text.
    addTokens(line, {std::to_string(s.CampaignIDHigh), std::to_string(s.CampaignIDLow), "PLAYER",
                     std::to_string(s.PlayerOpaqueHighAR[size_t(p)]),
                     std::to_string(s.PlayerOpaqueLowAR[size_t(p)])});
    addLine(out, line);
    line = "TURN";
    addTokens(line, {std::to_string(w.TurnNumber), "SLOT", std::to_string(playerId), "NAME",
                     scr_SaveEncode(w.PlayerNameAR[size_t(p)]), "RACE",
                     std::to_string(w.PlayerRaceIDAR[size_t(p)]), "ERA",
                     std::to_string(w.PlayerEraAR[size_t(p)]), "CREDITS",
                     std::to_string(w.PlayerCreditsAR[size_t(p)])});
    addLine(out, line);
    addLine(out, "VISIBILITYMODE|CURRENT_INTEL_ONLY");

    const int players = std::min(w.PlayerCount, kMaxHumanPlayers);
    for (int id = 1; id <= players; ++id) {
        co_await scr_ServerWorkBudget(g);
        line = "ROSTER";
        // The label may hold a player's name, so it is escaped like the name above.
        addTokens(line, {std::to_string(id), scr_SaveEncode(rosterLabel(g, playerId, id)),
                         std::to_string(w.PlayerRaceIDAR[size_t(id - 1)])});
        addLine(out, line);
    }

    const int stars = std::min<int>(w.StarCount, int(w.StarNameAR.size()));
    // A seat with this flag gets the paths of each star listed, whether or not it knows the
    // connections.
    const bool gm = size_t(p) < s.PlayerGMIntelAR.size() && s.PlayerGMIntelAR[size_t(p)];
    for (int i = 0; i < stars; ++i) {
        co_await scr_ServerWorkBudget(g);
        // Any star not out of view is listed, also one that is known but not seen at present; the
        // second pass below is stricter.
        if (scr_PlayerStarVisibility(g, playerId, i) == kStarOutOfView) continue;
        line = "MAPSTAR";
        addTokens(line, {std::to_string(i + 1), scr_SaveEncode(w.StarNameAR[size_t(i)]),
                         num(w.StarXAR[size_t(i)]), num(w.StarYAR[size_t(i)]),
                         std::to_string(w.StarIncomeAR[size_t(i)])});
        addLine(out, line);
        // The star itself is already written; only its paths are held back from a player who does
        // not know them.
        if (!gm && !s.PlayerKnownConnectionsAR.get(p, i, false)) continue;
        for (int to : w.ConnectionAR[size_t(i)]) {
            line = "MAPPATH";
            // Indices count from 0 and the log from 1: a link from index 2 to index 7 is
            // "MAPPATH|3|8".
            addTokens(line, {std::to_string(i + 1), std::to_string(to + 1)});
            addLine(out, line);
        }
    }

    const int types = std::min<int>(w.ShipTypeCount, int(w.ShipTypeIDAR.size()));
    const int structures = std::min<int>(w.StructureTypeCount, int(w.StructureHiddenAR.size()));
    for (int i = 0; i < stars; ++i) {
        co_await scr_ServerWorkBudget(g);
        // Owner, units, fleets and structures are written only for stars seen now, so a star that
        // is merely known has a MAPSTAR line and no CURRENTINTEL.
        if (scr_PlayerStarVisibility(g, playerId, i) != kStarSeenNow) continue;
        const std::string id = std::to_string(i + 1);
        line = "CURRENTINTEL";
        addTokens(line, {id, std::to_string(w.StarOwnerAR[size_t(i)]),
                         std::to_string(w.StarUnitsAR[size_t(i)]),
                         std::to_string(w.StarUnitOwnerAR[size_t(i)]),
                         std::to_string(w.StarShipTypeIDAR[size_t(i)])});
        addLine(out, line);
        for (int k = 0; k < types; ++k) {
            const int count = w.StarShipCountAR.get(i, k, 0);
            if (count == 0) continue;
            line = "CURRENTFLEET";
            addTokens(line, {id, std::to_string(w.ShipTypeIDAR[size_t(k)]), std::to_string(count)});
            addLine(out, line);
        }
        const bool owns = w.StarOwnerAR[size_t(i)] == playerId;
        for (int k = 0; k < structures; ++k) {
            if (!w.StarStructureAR.get(i, k, false)) continue;
            // Hidden structures show only to the star's owner; without this test the log would
            // tell a player more than the rules of sight allow.
            if (w.StructureHiddenAR[size_t(k)] && !owns) continue;
            line = "CURRENTSTRUCTURE";
            addTokens(line, {id, std::to_string(k + 1)});
            addLine(out, line);
        }
    }

    const int orders = roundStoreRows(s, p, s.OrderCountAR[size_t(p)]);
    for (int r = 0; r < orders; ++r) {
        co_await scr_ServerWorkBudget(g);
        // The line carries the seat's own row number r, while roundStoreSlot turns seat and row
        // into the place in the shared array.
        addRowLine(out, "ORDER", r, s.NetworkOrderAR[size_t(roundStoreSlot(s, p, r))]);
    }
    const int results = roundStoreRows(s, p, s.ResultCountAR[size_t(p)]);
    for (int r = 0; r < results; ++r) {
        co_await scr_ServerWorkBudget(g);
        const int slot = roundStoreSlot(s, p, r);
        addRowLine(out, "RESULT", r, s.NetworkResultAR[size_t(slot)]);
        // The fleet and replay lines follow their RESULT line and repeat its row number, so they
        // can be matched to it.
        addFleetLines(g, out, "RESULTFLEET", r, slot, s.resultFleets());
        addReplayLine(out, "RESULTREPLAY", r, s.NetworkCombatReplayTextAR[size_t(slot)]);
    }
    const int defenses = roundStoreRows(s, p, s.DefenseResultCountAR[size_t(p)]);
    for (int r = 0; r < defenses; ++r) {
        co_await scr_ServerWorkBudget(g);
        const int slot = roundStoreSlot(s, p, r);
        addRowLine(out, "DEFENSERESULT", r, s.NetworkDefenseResultAR[size_t(slot)]);
        addFleetLines(g, out, "DEFENSEFLEET", r, slot, s.defenseFleets());
        addReplayLine(out, "DEFENSEREPLAY", r, s.NetworkDefenseReplayTextAR[size_t(slot)]);
    }
    // Comes after all sections, so a text that ends with it is whole.
    addLine(out, "END");
    co_return out;
}

// False only when storage is not ready or the round is negative. True means that the pass over the
// seats was made, not that each log was stored, since the results of the replaces are not looked
// at.
Resumable<bool> scr_SavePlayerLogs(Game& g) {
    obj_ServerController& s = g.ServerController;
    if (!storageOpen(s) || !s.SaveReady || g.WorldState.TurnNumber < 0) co_return false;
    const std::string folder =
        pathJoin(s.CampaignRoot, "PlayerLogs/Turn" + std::to_string(g.WorldState.TurnNumber));
    (void)co_await makeDirsInPieces(g, folder);
    const int players = std::min(g.WorldState.PlayerCount, kMaxHumanPlayers);
    // A log that cannot be written is skipped; the other seats still get theirs.
    ReplaceBatch batch;
    std::string error;
    for (int seat = 0; seat < players; ++seat) {
        co_await serverWorkBudgetEach(g);
        if (!humanSeat(s, seat)) continue;
        // The batch may write this text after the loop has moved to the next seat, so it is shared
        // and handed over as its own keeper.
        auto text = std::make_shared<const std::string>(co_await savePlayerLogText(g, seat + 1));
        // A seat's whole text is built by now; opening its file is a stretch of its own.
        co_await serverWorkBudgetEach(g);
        (void)co_await batchReplace(g, batch, savePlayerLogPath(g, seat), *text, text, false,
                                    error);
    }
    (void)co_await batchFinish(g, batch, error);
    co_return true;
}
