/*
 * Talks to the server directory for the client: verbs become requests, and replies are stored in
 * the Directory fields of the server controller. A verb goes through clientDirectoryVerb to
 * scr_ClientDirectorySend, which checks the connection state and the row before it builds a
 * packet. Replies come through the handler table and its gate check, are parsed in full into
 * locals, and replace stored state only when valid. Changing a lobby setting just sends a control
 * action; the local value follows with the next snapshot. A high and low pair identifies each
 * galaxy in requests, snapshots and notices.
 */
#include "client/directory_client.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "client/client_command.h"
#include "client/client_message_gates.h"
#include "client/directory_memberships.h"
#include "client/resume_polling.h"
#include "game.h"
#include "net/lobby_list_message.h"
#include "net/lobby_requests.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "net/seat_ids.h"
#include "platform/byte_buffer.h"
#include "sim/ship_stats.h"
#include "text/text.h"

namespace {

// Wire numbers that must agree with the host's. The lobby snapshot and lobby control numbers come
// from the message catalogue instead.
constexpr uint32_t kLobbyListRequest = 21, kLobbyList = 22, kLobbyCreate = 23,
                   kLobbyCreateResult = 24, kLobbyJoin = 25, kLobbyJoinResult = 26,
                   kLobbyStartFailed = 29, kLobbyNotice = 30, kLobbyLeft = 31,
                   kResumeListRequest = 32, kResumeOpen = 34, kMembershipRequest = 42,
                   kMembershipList = 43, kLobbyRejoin = 44;

obj_ServerController& sv(Game& g) {
    return g.ServerController;
}

void status(Game& g, std::string_view text) {
    g.ClientController.OrderStatus = std::string(scr_Text(g, text));
}

int64_t nowMs(Game& g) {
    return g.platform.clock().runMs();
}

// Half the cells of a size by size square, rounded up: size 3 holds 5 seats, size 4 holds 8 and
// size 15 holds 113.
int capacityOf(uint32_t size) {
    return int((size * size + 1) / 2);
}

bool sendMessage(Game& g, ByteBuffer&& b) {
    return scr_NetworkSend(g, sv(g).ClientSocket, b);
}

// A text of 1 (or 0 when `allowEmpty`) to 24 printable characters at the reader.
bool readName(ByteReader& in, std::string& out, bool allowEmpty) {
    uint32_t n = 0;
    std::span<const uint8_t> bytes;
    if (!in.readU32(n) || n > 24 || (n == 0 && !allowEmpty) || !in.readSpan(n, bytes)) return false;
    for (uint8_t c : bytes)
        if (c < 32 || c > 126) return false;
    // Assigned only after the length and all characters have passed, so a refused text leaves the
    // caller's string unchanged.
    out.assign(bytes.begin(), bytes.end());
    return true;
}

void clampPage(Game& g) {
    obj_ServerController& s = sv(g);
    // The resume list pages its saved galaxies, not the lobby list.
    const int rows = s.DirectoryClientPurpose == 2   ? scr_ClientDirectoryCombinedCount(g)
                     : s.DirectoryClientPurpose == 3 ? s.DirectoryResumeCount
                                                     : s.DirectoryClientListCount;
    // At least one row per page keeps the division below valid before a layout has set the count.
    const int perPage = std::max(1, s.DirectoryClientRowsPerPage);
    // The last page counts from 0: 11 rows at 5 per page give (11 + 4) / 5 - 1 = 2. No rows would
    // give -1, hence the lower bound.
    const int last = std::max(0, (rows + perPage - 1) / perPage - 1);
    s.DirectoryClientPage = std::clamp(s.DirectoryClientPage, 0, last);
}

bool applyList(Game& g, const uint8_t* data, size_t size) {
    std::vector<LobbyListRow> rows;
    // The reader is held to the capacity of the list, and a refusal here keeps the previous list
    // and its count.
    if (!lobbyListRead(data, size, uint32_t(kDirectoryClientListRows), rows)) return false;
    const size_t count = rows.size();
    obj_ServerController& s = sv(g);
    // Entries past the new count keep old values, so readers must stop at
    // DirectoryClientListCount.
    s.DirectoryClientListCount = int(count);
    for (size_t i = 0; i < rows.size(); ++i) {
        s.DirectoryClientHighAR[i] = rows[i].high;
        s.DirectoryClientLowAR[i] = rows[i].low;
        s.DirectoryClientMembersAR[i] = rows[i].members;
        s.DirectoryClientCapacityAR[i] = rows[i].capacity;
        s.DirectoryClientSizeAR[i] = rows[i].size;
        s.DirectoryClientDaysAR[i] = rows[i].days;
        s.DirectoryClientNameAR[i] = rows[i].name;
    }
    s.DirectoryClientListReady = true;
    // A shorter list can leave the current page beyond its end.
    clampPage(g);
    return true;
}

bool applyResult(Game& g, const uint8_t* data, size_t size, bool create) {
    // The 12 header bytes and three 4-byte values make exactly 24, which is why the results of the
    // peeks below can be ignored.
    if (size != 24) return false;
    ByteReader in(data, size);
    uint32_t accepted = 0, high = 0, low = 0;
    (void)in.peekU32(12, accepted);
    (void)in.peekU32(16, high);
    (void)in.peekU32(20, low);
    // An acceptance must name a lobby, since later control messages are addressed with these two
    // numbers.
    if (accepted > 1 || (accepted == 1 && (high == 0 || low == 0))) return false;
    // A refusal is still a well-formed reply. It returns true and changes nothing, and the caller
    // tells it apart by DirectoryClientInLobby.
    if (accepted == 0) return true;
    obj_ServerController& s = sv(g);
    s.DirectoryClientLobbyHigh = high;
    s.DirectoryClientLobbyLow = low;
    s.DirectoryClientInLobby = true;
    // Settings still held from an earlier lobby must not pass for this one's, so the race and
    // ready verbs wait for its first snapshot.
    s.DirectoryClientSnapshotReady = false;
    s.DirectoryClientCreator = create;
    return true;
}

// Holds one roster row until the whole snapshot has been checked.
struct SnapshotSeat {
    uint32_t connected, ready, race;
    std::string name;
};

// Parses and checks the complete message before the first write, so a malformed snapshot cannot
// leave the lobby half updated. The 17 leading values are read in wire order and then named; their
// order here is the message format.
bool applySnapshot(Game& g, const uint8_t* data, size_t size) {
    // 12 header bytes, 17 values of 4 bytes and the length of the name make 84, the least a
    // snapshot can hold before its text and seats.
    if (size < 84) return false;
    ByteReader in(data, size);
    uint32_t f[17];
    if (!in.seek(12)) return false;
    for (uint32_t& v : f)
        if (!in.readU32(v)) return false;
    const uint32_t high = f[0], low = f[1], viewer = f[2], creator = f[3], days = f[4], npcs = f[5],
                   visibility = f[6], roster = f[7], ready = f[8], wait = f[9], allowShort = f[10],
                   solo = f[11], autoStart = f[12], minimum = f[13], stage = f[14],
                   lobbySize = f[15], published = f[16];
    if (high == 0 || low == 0 || lobbySize < 3 || lobbySize > 15) return false;
    const uint32_t capacity = uint32_t(capacityOf(lobbySize));
    // The viewer is a seat index from 0, so it must lie below the roster count; a lobby holds at
    // least the one player who is viewing it.
    if (roster < 1 || roster > capacity || viewer >= roster) return false;
    for (uint32_t flag : {creator, npcs, allowShort, solo, autoStart, stage, published})
        if (flag > 1) return false;
    if (days < 1 || days > 7 || wait < 1 || wait > 7) return false;
    // A start with one human is valid only when NPCs and solo play are both on; otherwise the
    // minimum is 2. The verb that cycles this setting uses the same floor.
    if (minimum < 1 || minimum > capacity || (minimum == 1 && !(npcs == 1 && solo == 1)))
        return false;
    if (visibility > 2 || ready > roster) return false;
    std::string name;
    if (!readName(in, name, false)) return false;
    const obj_ServerController& s = sv(g);
    // Inside a lobby, a snapshot of a different one is refused. Outside a lobby any valid snapshot
    // is taken and itself puts the player in.
    if (s.DirectoryClientInLobby &&
        (high != s.DirectoryClientLobbyHigh || low != s.DirectoryClientLobbyLow))
        return false;
    std::vector<SnapshotSeat> seats;
    for (uint32_t q = 0; q < roster; ++q) {
        SnapshotSeat seat{};
        if (!in.readU32(seat.connected) || !in.readU32(seat.ready) || !in.readU32(seat.race) ||
            !readName(in, seat.name, true))
            return false;
        if (seat.connected > 1 || seat.ready > 1) return false;
        // Below visibility 2 the other seats must arrive without race or name, and a message that
        // fills them in is refused. The viewer's own seat is exempt.
        if (q != viewer && visibility < 2 && (seat.race != 0 || !seat.name.empty())) return false;
        // Race 0 means none chosen. The upper limit is tested first, so the cast to int cannot
        // overflow, and the race must also exist in this client's library.
        if (seat.race != 0 && (seat.race > 100000 ||
                               scr_RaceIndexFromLibrary(g.ClientController, int(seat.race)) < 0))
            return false;
        seats.push_back(std::move(seat));
    }
    // Left-over bytes mean the roster count and the contents disagree.
    if (in.remaining() != 0) return false;
    obj_ServerController& w = sv(g);
    w.DirectoryClientLobbyHigh = high;
    w.DirectoryClientLobbyLow = low;
    w.DirectoryClientInLobby = true;
    w.DirectoryClientSnapshotReady = true;
    w.DirectoryClientCreator = creator == 1;
    w.DirectoryClientViewerSeat = int(viewer);
    w.DirectoryClientLobbyName = name;
    w.DirectoryClientTimeDays = int(days);
    w.DirectoryClientSize = int(lobbySize);
    w.DirectoryClientPublished = published == 1;
    w.DirectoryClientNPCs = npcs == 1;
    w.DirectoryClientVisibility = int(visibility);
    w.DirectoryClientRosterCount = int(roster);
    w.DirectoryClientReadyCount = int(ready);
    w.DirectoryClientWaitDays = int(wait);
    w.DirectoryClientAllowShort = allowShort == 1;
    w.DirectoryClientAllowSoloNPC = solo == 1;
    w.DirectoryClientAutoStart = autoStart == 1;
    w.DirectoryClientAutoStartMinHumans = int(minimum);
    w.DirectoryClientExpiryStage = int(stage);
    // The four arrays are resized to the roster together, so a seat index is valid in all of them
    // and seats that have gone leave no old values.
    w.DirectoryClientConnectedAR.assign(roster, 0);
    w.DirectoryClientReadyAR.assign(roster, 0);
    w.DirectoryClientRaceAR.assign(roster, 0);
    w.DirectoryClientPlayerNameAR.assign(roster, std::string());
    for (size_t q = 0; q < seats.size(); ++q) {
        w.DirectoryClientConnectedAR[q] = int(seats[q].connected);
        w.DirectoryClientReadyAR[q] = int(seats[q].ready);
        w.DirectoryClientRaceAR[q] = int(seats[q].race);
        w.DirectoryClientPlayerNameAR[q] = seats[q].name;
    }
    return true;
}

// The player's seat leaves the lobby view, and the list is asked for again.
void leaveLobbyView(Game& g) {
    obj_ServerController& s = sv(g);
    // Clearing the ready flag keeps the old rows from counting as current while the new list is on
    // its way.
    s.DirectoryClientInLobby = s.DirectoryClientSnapshotReady = false;
    s.DirectoryClientListReady = s.DirectoryClientListRequested = false;
    (void)scr_ClientDirectorySend(g, "List");
}

// Replies count only while this program is a connected client and only from its current host
// socket, so a message from an earlier connection is dropped.
bool fromHost(Game& g, const NetworkMessage& m) {
    return sv(g).NetworkMode == 2 && m.socket == sv(g).ClientSocket;
}

void onDirectoryReply(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = sv(g);
    if (!fromHost(g, m) || !s.DirectoryClientActive) return;
    if (!scr_ClientDirectoryApply(g, m.data, m.size, m.type)) {
        status(g, "Server directory response was rejected.");
        return;
    }
    // An answered list shows that the directory is reachable, so the offline fallback is let go,
    // unless a galaxy is still being opened and may need it.
    if (m.type == kLobbyList && !s.DirectoryResumePending) s.DirectoryOfflineTarget.reset();
    if (m.type == kMessageLobbySnapshot) scr_ClientDirectoryRememberLobby(g);
    // Any valid directory reply confirms the registration, including a refusal to create or join.
    s.ClientRegistrationConfirmed = true;
    s.ConnectionRetryAvailable = false;
    switch (m.type) {
        case kLobbyList:
            if (!s.DirectoryClientInLobby) status(g, "Choose a Galaxy from the server directory.");
            break;
        // Create and Join are sent only from outside a lobby, so being in one now means that the
        // request was accepted.
        case kLobbyCreateResult:
            status(g, s.DirectoryClientInLobby ? "Galaxy created; choose your race and Ready."
                                               : "Could not create Galaxy.");
            break;
        case kLobbyJoinResult:
            status(g, s.DirectoryClientInLobby ? "Joined Galaxy lobby; choose your race and Ready."
                                               : "Could not join Galaxy.");
            break;
        default:
            break;
    }
}

void onStartFailed(Game& g, const NetworkMessage& m) {
    // Starts at 1 because only an explicit 0 reports a failure.
    uint32_t value = 1;
    if (!fromHost(g, m) || !sv(g).DirectoryClientActive || m.size != 16) return;
    (void)ByteReader(m.data, m.size).peekU32(12, value);
    if (value == 0) status(g, "Could not start Galaxy; check readiness and server storage.");
}

// Stores the notice even when the directory is not active; only the lobby clean-up at the end
// needs it to be.
void onNotice(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = sv(g);
    if (!fromHost(g, m) || m.size != 24 || s.ClientAuthState != 3) return;
    ByteReader in(m.data, m.size);
    uint32_t code = 0, high = 0, low = 0;
    (void)in.peekU32(12, code);
    (void)in.peekU32(16, high);
    (void)in.peekU32(20, low);
    if (code < 1 || code > 3 || high == 0 || low == 0) return;
    // The three arrays describe one notice per index, so the oldest entry has to leave all of them
    // together to keep the newest kDirectoryNoticeKeep.
    if (s.DirectoryNoticeCodeAR.size() >= size_t(kDirectoryNoticeKeep)) {
        s.DirectoryNoticeCodeAR.erase(s.DirectoryNoticeCodeAR.begin());
        s.DirectoryNoticeHighAR.erase(s.DirectoryNoticeHighAR.begin());
        s.DirectoryNoticeLowAR.erase(s.DirectoryNoticeLowAR.begin());
    }
    s.DirectoryNoticeCodeAR.push_back(int(code));
    s.DirectoryNoticeHighAR.push_back(high);
    s.DirectoryNoticeLowAR.push_back(low);
    s.DirectoryNoticeCount = int(s.DirectoryNoticeCodeAR.size());
    status(g, code == 1   ? "Lobby deadline reached. Your Galaxy needs attention within 48 hours."
              : code == 2 ? "Galaxy lobby closed before it started."
                          : "A Galaxy you joined has started. Use Resume to enter.");
    // Code 1 is a warning and the lobby still exists. Codes 2 and 3 end it as a lobby, so its
    // remembered row is dropped.
    if (!s.DirectoryClientActive || code == 1) return;
    scr_ClientDirectoryForgetLobby(g, high, low);
    // Only the closing of the lobby on view sends the player back to the list; a notice about
    // another one leaves the view alone.
    if (code == 2 && s.DirectoryClientInLobby && high == s.DirectoryClientLobbyHigh &&
        low == s.DirectoryClientLobbyLow)
        leaveLobbyView(g);
}

void onLeft(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = sv(g);
    // The message is a bare 12-byte header and names no lobby, so it is taken to mean the one the
    // client is in.
    if (!fromHost(g, m) || m.size != 12 || !s.DirectoryClientInLobby) return;
    // Has to run while the lobby's numbers are still the current ones, before the view is reset.
    scr_ClientDirectoryForgetLobby(g, s.DirectoryClientLobbyHigh, s.DirectoryClientLobbyLow);
    s.DirectoryClientCreator = s.DirectoryClientPublished = false;
    // Purpose 2 is the view that also shows the player's own pending lobbies, so the page is
    // counted over the combined rows.
    s.DirectoryClientPurpose = 2;
    status(g, "You left the Galaxy lobby.");
    leaveLobbyView(g);
}

void onMembership(Game& g, const NetworkMessage& m) {
    const obj_ServerController& s = sv(g);
    // A membership list belongs to the purpose 2 view outside a lobby. One that arrives after the
    // player has moved on is dropped.
    if (!fromHost(g, m) || !s.DirectoryClientActive || s.DirectoryClientPurpose != 2 ||
        s.DirectoryClientInLobby || s.ClientAuthState != 3)
        return;
    (void)scr_ClientLobbyMembershipApply(g, m.data, m.size);
}

bool inLobby(Game& g) {
    return sv(g).DirectoryClientInLobby;
}

bool control(Game& g, uint32_t action, uint32_t value) {
    return scr_ClientDirectorySend(g, "Control", int(action), value);
}

// The race is the directory's business once its snapshot of the player's lobby is here: the
// race verbs send it as lobby action 5 and change nothing locally.
bool inDirectoryLobby(Game& g) {
    const obj_ServerController& s = sv(g);
    return s.DirectoryClientActive && s.DirectoryClientInLobby && s.DirectoryClientSnapshotReady;
}

bool raceRowSelectable(const obj_ClientController& c, int row) {
    // The race count and both arrays are checked separately, so a row that passes can index either
    // array.
    return row >= 0 && row < c.RaceCount && size_t(row) < c.RaceSelectableAR.size() &&
           size_t(row) < c.RaceIDAR.size() && c.RaceSelectableAR[size_t(row)];
}

// "LobbyChooseRace", "LobbyCycleRace" and "RaceRandom" in a directory lobby; false outside one,
// where the galaxy lobby's own cases take them.
bool directoryRaceVerb(Game& g, std::string_view verb, double value) {
    if (!inDirectoryLobby(g)) return false;
    const obj_ClientController& c = g.ClientController;
    if (verb == "LobbyChooseRace") {
        const int row = int(value);
        // A row that cannot be selected sends nothing, yet the verb still counts as handled.
        if (raceRowSelectable(c, row)) (void)control(g, 5, uint32_t(c.RaceIDAR[size_t(row)]));
    } else if (verb == "LobbyCycleRace") {
        // Only the sign of the value matters: 5 and 1 both move one step on.
        const int step = value > 0 ? 1 : value < 0 ? -1 : 0;
        if (step == 0) return true;
        // Starts beside the current choice and skips rows that cannot be selected. It does not
        // wrap, so at either end nothing is sent.
        for (int row = c.RaceChoiceIndex + step; row >= 0 && row < c.RaceCount; row += step) {
            if (!raceRowSelectable(c, row)) continue;
            scr_ClientCommand(g, "LobbyChooseRace", row);
            break;
        }
    } else {
        (void)control(g, 5, uint32_t(scr_RandomSelectableRaceID(g)));
    }
    return true;
}

void openPrompt(Game& g, const char* purpose, const char* prompt, const std::string& text) {
    // Without an installed prompt the verb does nothing.
    const auto& open = g.ClientController.Seams.OpenTextPrompt;
    if (open) open(g, purpose, prompt, text);
}

}  // namespace

// The meaning of value depends on the action: a row for Resume, Join and RejoinLobby, an action
// number for Control, and unused otherwise. Returns true only when the main packet was handed to
// the network; an unknown action, a bad row or a wrong state returns false.
bool scr_ClientDirectorySend(Game& g, std::string_view action, int value,
                             std::optional<uint32_t> controlValue) {
    obj_ServerController& s = sv(g);
    if (!s.DirectoryClientActive || s.NetworkMode != 2 || s.ClientSocket < 0 ||
        s.ClientAuthState != 3)
        return false;
    const std::string& player = g.ClientController.LocalPlayerName;
    bool sent = false;
    if (action == "List") {
        sent = sendMessage(g, scr_NetworkPacket(g, kLobbyListRequest));
    } else if (action == "ResumeList") {
        // One poll at a time, and none while a saved galaxy is being opened.
        if (s.DirectoryResumePending || s.DirectoryResumePollInFlight) return false;
        sent = sendMessage(g, scr_NetworkPacket(g, kResumeListRequest));
        // The poll state changes only after a successful send, so a failed one does not block the
        // next attempt. Sent at 40000, the next poll is due at 55000.
        if (sent) {
            s.DirectoryResumePollInFlight = true;
            s.DirectoryResumePollStartedMS = nowMs(g);
            s.DirectoryResumeNextPollMS = nowMs(g) + 15000;
            s.DirectoryClientListRequested = true;
            // The membership list is an extra for this view; its send may fail without making the
            // resume request count as failed.
            if (s.DirectoryClientPurpose == 2)
                (void)sendMessage(g, scr_NetworkPacket(g, kMembershipRequest));
        }
    } else if (action == "Resume") {
        // The count, the ready flag and both array lengths are all tested, because the row comes
        // from the caller and the numbers are read straight from the arrays.
        if (s.DirectoryResumePending || value < 0 || value >= s.DirectoryResumeCount ||
            !s.DirectoryResumeReady || size_t(value) >= s.DirectoryResumeHighAR.size() ||
            size_t(value) >= s.DirectoryResumeLowAR.size())
            return false;
        ByteBuffer b = scr_NetworkPacket(g, kResumeOpen);
        resumeOpenWrite(
            b, {s.DirectoryResumeHighAR[size_t(value)], s.DirectoryResumeLowAR[size_t(value)]});
        sent = sendMessage(g, std::move(b));
        // Pending blocks a second opening and further polls. A poll still in flight is written
        // off, since the opening replaces it.
        if (sent) {
            s.DirectoryResumePending = true;
            s.DirectoryResumePollInFlight = false;
            s.DirectoryResumeStartedMS = nowMs(g);
            status(g, "Opening saved Galaxy...");
        }
    } else if (action == "Create") {
        // Names are checked before the packet is built, and a player already in a lobby cannot
        // create another.
        if (!scr_PlayerNameValid(s.GalaxyName) || !scr_PlayerNameValid(player, true) || inLobby(g))
            return false;
        ByteBuffer b = scr_NetworkPacket(g, kLobbyCreate);
        lobbyCreateWrite(b, {s.GalaxyName, player});
        sent = sendMessage(g, std::move(b));
    } else if (action == "RejoinLobby" || action == "Join") {
        // The two actions share their checks and body but index different lists: row 2 of the
        // pending lobbies and row 2 of the directory list are different galaxies.
        const bool rejoin = action == "RejoinLobby";
        const int rows = rejoin ? int(s.DirectoryPendingRows.size()) : s.DirectoryClientListCount;
        if (value < 0 || value >= rows || inLobby(g) || !scr_PlayerNameValid(player, true))
            return false;
        ByteBuffer b = scr_NetworkPacket(g, rejoin ? kLobbyRejoin : kLobbyJoin);
        lobbyJoinWrite(b, {rejoin ? s.DirectoryPendingRows[size_t(value)].high
                                  : s.DirectoryClientHighAR[size_t(value)],
                           rejoin ? s.DirectoryPendingRows[size_t(value)].low
                                  : s.DirectoryClientLowAR[size_t(value)],
                           player});
        sent = sendMessage(g, std::move(b));
    } else if (action == "Control") {
        // The value is optional so that a missing one can be told from 0, which many actions send
        // as off.
        if (!inLobby(g) || !controlValue) return false;
        ByteBuffer b = scr_NetworkPacket(g, kMessageLobbyControl);
        lobbyControlWrite(b, {s.DirectoryClientLobbyHigh, s.DirectoryClientLobbyLow,
                              uint32_t(value), *controlValue});
        sent = sendMessage(g, std::move(b));
    }
    return sent;
}

// Picks the parser by message type and returns whether the message was valid, not whether the
// server granted the request.
bool scr_ClientDirectoryApply(Game& g, const uint8_t* message, size_t size, uint32_t type) {
    const obj_ServerController& s = sv(g);
    if (!message || !s.DirectoryClientActive || s.NetworkMode != 2 || s.ClientSocket < 0)
        return false;
    switch (type) {
        case kLobbyList:
            return applyList(g, message, size);
        case kLobbyCreateResult:
            return applyResult(g, message, size, true);
        case kLobbyJoinResult:
            return applyResult(g, message, size, false);
        case kMessageLobbySnapshot:
            return applySnapshot(g, message, size);
        default:
            return false;
    }
}

bool scr_ClientLobbyMembershipApply(Game& g, const uint8_t* message, size_t size) {
    // A header and a count make 16 bytes. Each row takes at most 36 (two numbers, a length and 24
    // characters), so 1168 leaves room for 32 rows.
    if (!message || size < 16 || size > 1168) return false;
    ByteReader in(message, size);
    uint32_t count = 0;
    if (!in.seek(12) || !in.readU32(count) || count > kDirectoryClientListRows) return false;
    std::vector<DirectoryClientRow> rows;
    for (uint32_t i = 0; i < count; ++i) {
        DirectoryClientRow r;
        if (!in.readU32(r.high) || !in.readU32(r.low) || r.high == 0 || r.low == 0 ||
            !readName(in, r.label, false))
            return false;
        rows.push_back(std::move(r));
    }
    if (in.remaining() != 0) return false;
    // Replaces the whole list, so an empty message clears it. This comes after the last check, and
    // a malformed message keeps the previous rows.
    sv(g).DirectoryPendingRows = rows;
    scr_ClientDirectoryRememberRows(g, true);
    return true;
}

// Returns true when the verb belongs to the directory, even if its conditions stopped it, and
// false so that the caller can try elsewhere. Setting verbs derive the next value from the last
// snapshot: for days, n % 7 + 1 turns 3 into 4 and 7 into 1.
bool clientDirectoryVerb(Game& g, std::string_view verb, double value) {
    obj_ServerController& s = sv(g);
    const int v = int(value);
    if (verb == "DirectoryRefresh") {
        (void)scr_ClientDirectorySend(g, "List");
    } else if (verb == "DirectoryPage") {
        // The value is a step, not a page number; clamping keeps a step past either end on the
        // first or last page.
        s.DirectoryClientPage += v;
        clampPage(g);
    } else if (verb == "DirectoryJoinRow") {
        (void)scr_ClientDirectorySend(g, "Join", v);
    } else if (verb == "DirectoryPendingRow") {
        (void)scr_ClientDirectorySend(g, "RejoinLobby", v);
    } else if (verb == "DirectoryResumeRow") {
        if (!s.DirectoryClientActive || inLobby(g) || s.DirectoryResumePending ||
            !s.DirectoryResumeReady || v < 0 || v >= s.DirectoryResumeCount ||
            size_t(v) >= s.DirectoryResumeHighAR.size())
            return true;
        // The offline target is chosen before the request, so it is already in place if the send
        // fails and the offline attempt on the next line runs.
        s.DirectoryOfflineTarget = scr_ClientResumeOfflineTarget(g, s.HostAddress, s.HostPort,
                                                                 s.DirectoryResumeHighAR[size_t(v)],
                                                                 s.DirectoryResumeLowAR[size_t(v)]);
        if (!scr_ClientDirectorySend(g, "Resume", v) && !scr_ClientResumeTryOffline(g))
            status(g, "Could not open Galaxy. No usable offline turn is available.");
    } else if (verb == "DirectoryOtherRow") {
        if (v < 0 || size_t(v) >= s.DirectoryOtherRows.size()) return true;
        const DirectoryOtherRow& row = s.DirectoryOtherRows[size_t(v)];
        // The chosen server and galaxy are stored before the login question, because that branch
        // returns without switching and the choice would otherwise be lost.
        s.DirectorySwitchEndpoint = row.endpoint;
        s.DirectorySwitchScope = s.DirectoryOtherRowsScope;
        s.DirectorySwitchHigh = row.high;
        s.DirectorySwitchLow = row.low;
        if (s.ClientKeswynAuthentication && seamAsk(g.ClientController.Seams.SharedAuthRequireLogin,
                                                    false, g, std::string("DirectorySwitchServer")))
            return true;
        (void)scr_ClientDirectorySwitchServer(g, s.DirectorySwitchEndpoint, s.DirectorySwitchHigh,
                                              s.DirectorySwitchLow);
    } else if (verb == "DirectoryCreate") {
        openPrompt(g, "DirectoryGalaxyName", "Enter a galaxy name (1-24 characters):", "");
    } else if (verb == "DirectoryRecent") {
        // Only the first two recent hosts can be picked, and only while no connection exists and
        // the destination menu is open for purpose 2.
        if (s.NetworkMode != 0 || !s.DirectoryDestinationOpen || s.DirectoryClientPurpose != 2 ||
            v < 0 || v >= std::min(2, s.RecentHostCount))
            return true;
        // The address is kept here while the prompt asks for a name, since the prompt carries only
        // its purpose and text.
        s.PendingJoinAddress = s.RecentHostAddressAR[size_t(v)];
        s.PendingJoinPort = s.RecentHostPortAR[size_t(v)];
        sessionMenuClose(s, SessionMenu::DirectoryDestination);
        s.JoinIntent = 1;
        openPrompt(g, "DirectoryPlayerName",
                   "Enter your player name (3-24 characters):", s.SavedPlayerName);
    } else if (verb == "PrivatePairJoin") {
        if (s.NetworkMode != 0 || !s.DirectoryDestinationOpen) return true;
        sessionMenuClose(s, SessionMenu::DirectoryDestination);
        // A code left from an earlier private join must not be combined with the new address.
        s.PrivatePairCode.clear();
        openPrompt(g, "PrivatePairAddress", "Private server address (optional :port):", "");
    } else if (verb == "DirectoryTime") {
        (void)control(g, 1, uint32_t(s.DirectoryClientTimeDays % 7 + 1));
    } else if (verb == "DirectoryNPC") {
        (void)control(g, 2, s.DirectoryClientNPCs ? 0 : 1);
    } else if (verb == "DirectoryVisibility") {
        (void)control(g, 3, uint32_t((s.DirectoryClientVisibility + 1) % 3));
    } else if (verb == "DirectoryReady") {
        // The new ready state is the opposite of what the last snapshot shows for the viewer's
        // seat, so nothing is sent before a snapshot has arrived.
        const int seat = s.DirectoryClientViewerSeat;
        if (!s.DirectoryClientSnapshotReady || seat < 0 ||
            size_t(seat) >= s.DirectoryClientReadyAR.size())
            return true;
        (void)control(g, 4, s.DirectoryClientReadyAR[size_t(seat)] ? 0 : 1);
    } else if (verb == "DirectoryStart") {
        (void)control(g, 6, 0);
    } else if (verb == "DirectoryWaitDays") {
        (void)control(g, 7, uint32_t(s.DirectoryClientWaitDays % 7 + 1));
    } else if (verb == "DirectoryAllowShort") {
        (void)control(g, 8, s.DirectoryClientAllowShort ? 0 : 1);
    } else if (verb == "DirectoryAllowSoloNPC") {
        (void)control(g, 9, s.DirectoryClientAllowSoloNPC ? 0 : 1);
    } else if (verb == "DirectoryAutoStart") {
        (void)control(g, 10, s.DirectoryClientAutoStart ? 0 : 1);
    } else if (verb == "DirectoryGalaxySize") {
        // The next size from 3 to 10, wrapping, whose seats hold everyone already in.
        auto after = [](int n) { return n >= 10 || n < 3 ? 3 : n + 1; };
        int next = after(s.DirectoryClientSize);
        // Eight steps cover the sizes 3 to 10, so the search ends even if none fits. With 10
        // players at size 10 it tries 3 (5 seats), then 4 (8 seats), and stops at 5 (13 seats).
        for (int step = 0; step < 8 && capacityOf(uint32_t(next)) < s.DirectoryClientRosterCount;
             ++step)
            next = after(next);
        // Size 10 holds 50 seats, so a larger roster ends up here and no request is sent.
        if (capacityOf(uint32_t(next)) < s.DirectoryClientRosterCount) {
            status(g, "Galaxy size cannot fit the current players.");
            return true;
        }
        (void)control(g, 11, uint32_t(next));
    } else if (verb == "DirectoryLeave") {
        (void)control(g, 12, 0);
    } else if (verb == "DirectoryAutoStartMinHumans") {
        // The same lower limit that applySnapshot demands: 1 with NPCs and solo play, otherwise 2.
        const int floor = s.DirectoryClientNPCs && s.DirectoryClientAllowSoloNPC ? 1 : 2;
        const int capacity = capacityOf(uint32_t(std::max(0, s.DirectoryClientSize)));
        int next = s.DirectoryClientAutoStartMinHumans + 1;
        // At size 3 the capacity is 5, so a minimum of 5 goes on to 6 and wraps to the floor.
        if (next > capacity) next = floor;
        (void)control(g, 13, uint32_t(next));
    } else if (verb == "DirectoryEraseLobby") {
        (void)control(g, 14, 0);
    } else if (verb == "DirectoryPlayWithNPCs") {
        (void)control(g, 15, 0);
    } else if (verb == "LobbyChooseRace" || verb == "LobbyCycleRace" || verb == "RaceRandom") {
        // Outside a directory lobby this returns false, which passes the race verbs on to the
        // galaxy lobby.
        return directoryRaceVerb(g, verb, value);
    } else {
        return false;
    }
    return true;
}

std::vector<NetworkHandlerRow> directoryClientHandlers() {
    using H = void (*)(Game&, const NetworkMessage&);
    // Four replies share one handler, since scr_ClientDirectoryApply tells them apart by type; a
    // new reply type needs a row here and a case there.
    const std::pair<uint32_t, H> rows[] = {
        {kLobbyList, onDirectoryReply},
        {kLobbyCreateResult, onDirectoryReply},
        {kLobbyJoinResult, onDirectoryReply},
        {kMessageLobbySnapshot, onDirectoryReply},
        {kLobbyStartFailed, onStartFailed},
        {kLobbyNotice, onNotice},
        {kLobbyLeft, onLeft},
        {kMembershipList, onMembership},
    };
    std::vector<NetworkHandlerRow> out;
    for (const auto& row : rows) {
        // Copied into a local so that the lambda holds the function pointer by value; the rows
        // array is gone once this function returns.
        const H handler = row.second;
        out.push_back(
            {NetworkRole::Client, row.first, [handler](Game& gg, const NetworkMessage& m) {
                 // The gate check runs before the handler, so a blocked message type changes no
                 // directory state.
                 if (clientMessageGatesPass(gg, m.type)) handler(gg, m);
             }});
    }
    return out;
}
