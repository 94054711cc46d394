/*
 * Carries a directory's lobbies from their first setting to a running campaign: it applies member
 * commands, decides whether a lobby may start, drives the start and closes lobbies that expire.
 * The state sits in parallel arrays on the server controller, indexed by lobby slot, seat or peer
 * slot. A start has three steps in a fixed order: a request that passes the checks begins the
 * galaxy start-up, a call with creator peer -2 commits the seats as a campaign, and the finish
 * step sends snapshots and clears the lobby. The controller has a single set of campaign fields,
 * so the finish unloads the campaign whether it succeeds or not. The tick, at most once a second,
 * handles automatic starts, expiry and repeated clears.
 */
#include "directory/lobby_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "directory/lobby_messages.h"
#include "directory/lobby_store.h"
#include "directory/lobby_table.h"
#include "game.h"
#include "host/directory_deferred.h"
#include "host/galaxy_startup.h"
#include "host/new_campaign.h"
#include "host/round_publication.h"
#include "host/server_utilities.h"
#include "host/server_work.h"
#include "host/snapshot_writer.h"
#include "net/seat_ids.h"
#include "storage/data_root.h"
#include "storage/seat_files.h"

namespace {

obj_ServerController& sv(Game& g) {
    return g.ServerController;
}

double now(Game& g) {
    return g.platform.clock().dateTimeNow();
}

// The range test comes before the index, so callers may pass any slot number, such as the -1 that
// the finish step hands to unloadCampaign.
bool lobbyUsed(Game& g, int slot) {
    return slot >= 0 && slot < kServerLobbyCapacity && sv(g).ServerLobbyUsedAR[size_t(slot)];
}

// A race whose row falls outside the table counts as not selectable instead of being used as an
// index.
bool raceSelectable(Game& g, int race) {
    const int row = scr_RaceIndexFromID(g, race);
    return row >= 0 && size_t(row) < g.WorldState.RaceSelectableAR.size() &&
           g.WorldState.RaceSelectableAR[size_t(row)];
}

// The overflow flag refuses on its own, even when the count is below the capacity. Both the
// request and the later commit ask, because the table can fill up between them.
bool deadlineTableHasRoom(Game& g) {
    const obj_ServerController& s = sv(g);
    return !s.DirectoryDeadlineOverflow && s.DirectoryDeadlineCount < s.DirectoryDeadlineCapacity;
}

// All of these must hold together, so a commit call for another slot, or outside the start-up's
// commit step, is turned away.
bool startCommitting(Game& g, int slot) {
    const GalaxyStartupState& st = g.global.GalaxyStartup;
    return st.active && st.directory && st.committing && st.lobby == slot;
}

// Both results are dropped: the change already stands in memory, and a failed save does not keep
// the members from seeing it.
void storeAndBroadcast(Game& g, int slot) {
    (void)scr_ServerLobbyStore(g);
    (void)scr_ServerLobbyBroadcast(g, slot);
}

// A lobby's code 2 to every member, then its clear; a private lobby whose clear fails closes.
void closeLobby(Game& g, int slot) {
    obj_ServerController& s = sv(g);
    const size_t l = size_t(slot);
    // A set closing flag means that an earlier attempt already told the members, so a repeated
    // close sends nothing twice.
    if (!s.ServerLobbyClosingAR[l]) {
        for (int q = 0; q < s.ServerLobbyRosterCountAR[l]; ++q) {
            (void)scr_ServerLobbyNotice(g, s.ServerLobbyAccountAR[l][size_t(q)],
                                        s.ServerLobbyPeerAR[l][size_t(q)], 2,
                                        s.ServerLobbyIDHighAR[l], s.ServerLobbyIDLowAR[l]);
        }
    }
    // On a failed clear the flag hides the lobby from lists and commands, and scr_ServerLobbyTick
    // keeps retrying the clear.
    if (!scr_ServerLobbyClear(g, slot)) s.ServerLobbyClosingAR[l] = true;
}

void unloadCampaign(Game& g, int slot) {
    obj_ServerController& s = sv(g);
    scr_ServerDirectoryUnload(g);
    // The roster count comes from the lobby, so the connected flags can only be dropped while the
    // lobby still exists. With any other slot only the unload happens.
    if (lobbyUsed(g, slot)) {
        for (int q = 0; q < s.ServerLobbyRosterCountAR[size_t(slot)] && q < kMaxHumanPlayers; ++q)
            s.ConnectedAR[size_t(q)] = false;
    }
}

// Wipes every seat row, not just those the new roster fills, so no orders, results or names of the
// previously loaded campaign show up in the new one. Palettes default to the seat number plus one:
// row 0 gets 1.
void resetSeatRows(obj_ServerController& s) {
    for (int r = 0; r < kMaxHumanPlayers; ++r) {
        const size_t k = size_t(r);
        s.ConnectedAR[k] = false;
        s.TurnPlayerAR[k] = false;
        s.SubmittedAR[k] = false;
        s.LobbyReadyAR[k] = false;
        s.LobbyRaceIDAR[k] = 0;
        s.PlayerNameAR[k].clear();
        s.PlayerOpaqueHighAR[k] = s.PlayerOpaqueLowAR[k] = 0;
        s.PlayerIdentityKindAR[k] = 0;
        s.PlayerIdentityHighAR[k] = s.PlayerIdentityLowAR[k] = 0;
        s.PlayerPaletteAR[k] = r + 1;
        s.PlayerTrimAR[k] = s.PlayerHighlightAR[k] = 0;
        s.OrderCountAR[k] = 0;
        s.ResultCountAR[k] = 0;
        s.DefenseResultCountAR[k] = 0;
        s.ResultTurnAR[k] = 0;
        s.PlayerGMIntelAR[k] = false;
        s.NPCPlanTurnAR[k] = 0;
        s.NPCPlanAuditNameAR[k].clear();
    }
}

// The commit: the lobby's seats become service-account seats of a campaign under its id.
Resumable<bool> commitLobby(Game& g, int slot) {
    obj_ServerController& s = sv(g);
    // The request checked the same requirements, but it ran in an earlier step and the lobby may
    // have changed since.
    if (!lobbyUsed(g, slot) || !scr_ServerLobbyRequirementsMet(g, slot)) co_return false;
    const size_t l = size_t(slot);
    const uint32_t high = s.ServerLobbyIDHighAR[l], low = s.ServerLobbyIDLowAR[l];
    // The campaign takes over the lobby's id, so a zero half or a folder already under that id
    // refuses here, before any campaign field is touched.
    if (!deadlineTableHasRoom(g) || high == 0 || low == 0 ||
        lobbyCampaignFolderExists(g, high, low))
        co_return false;
    const int size = s.ServerLobbySizeAR[l];
    const int roster = s.ServerLobbyRosterCountAR[l];
    // The map is square: size 5 gives 25 sectors.
    s.GameSectorWidth = s.GameSectorHeight = size;
    s.GameSectorCount = size * size;
    s.NetworkSeatCapacity = lobbyCapacity(size);
    // No seat belongs to the server itself; every seat comes from the lobby's roster.
    s.HostParticipates = false;
    s.HostPlayerSlot = -1;
    s.LocalPlayerID = 0;
    s.LoadedCampaign = false;
    s.CampaignIDHigh = s.CampaignIDLow = 0;
    s.SaveLastMasterPath.clear();
    s.CampaignRoot.clear();
    s.CampaignFolderName.clear();
    s.RosterPlayerCount = s.HumanPlayerCount = roster;
    // Players get the ids 1 to roster, so a roster of 4 makes 5 the next free id.
    s.NextPlayerID = roster + 1;
    s.SoloNPCMode = roster == 1;
    s.NPCsEnabled = s.ServerLobbyNPCsAR[l];
    s.OpponentVisibilityMode = s.ServerLobbyVisibilityAR[l];
    s.TurnTimeLimitDays = s.ServerLobbyTimeDaysAR[l];
    s.TurnDeadlineTurn = 0;
    s.TurnDeadlineDateTime = 0;
    s.PostHumanContinuationActive = false;
    s.PostHumanStartTurn = s.PostHumanRoundsResolved = 0;
    s.CampaignTerminal = false;
    s.CampaignTerminalReason = s.CampaignWinnerPlayerID = 0;
    s.GalaxyName = s.ServerLobbyNameAR[l];
    s.DevelopmentMode = false;
    s.NPCBackgroundProcessing = true;
    resetSeatRows(s);
    for (int q = 0; q < roster; ++q) {
        const size_t k = size_t(q);
        // During generation every seat counts as connected, even one whose member is away. The
        // real presence is filled in once the galaxy exists.
        s.ConnectedAR[k] = true;
        s.PlayerNameAR[k] = s.ServerLobbyNameSeatAR[l][k];
        s.PlayerIdentityKindAR[k] = 3;
        s.PlayerIdentityHighAR[k] = uint32_t(s.ServerLobbyAccountAR[l][k]);
        s.PlayerIdentityLowAR[k] = 0;
        s.LobbyRaceIDAR[k] = s.ServerLobbyRaceAR[l][k];
        scr_AssignOpaquePlayerID(g, q);
    }
    const bool generated = co_await scr_NetworkGenerate(g);
    // The session phase has not been raised yet on this path, so only the connected flags and the
    // background processing are taken back.
    if (!generated) {
        for (int q = 0; q < roster; ++q) s.ConnectedAR[size_t(q)] = false;
        s.NPCBackgroundProcessing = false;
        co_return false;
    }
    // Now the flags take their real meaning: a negative peer marks a member who is away.
    for (int q = 0; q < roster; ++q)
        s.ConnectedAR[size_t(q)] = s.ServerLobbyPeerAR[l][size_t(q)] >= 0;
    // scr_ServerDirectoryPushCampaign works only in phase 1 with a nonzero campaign id.
    s.SessionPhase = 1;
    const bool opened = co_await scr_SaveBeginCampaign(g, high, low);
    if (!opened) {
        unloadCampaign(g, slot);
        co_return false;
    }
    (void)co_await scr_SavePlayerLogs(g);
    // The publication decides the commit's result; the result of saving the player logs is
    // ignored.
    const bool published = co_await scr_NetworkPublishRound(g, false);
    co_return published;
}

// A peer slot can pass to another connection, so the number alone proves nothing. The peer must be
// live, still point at this lobby and carry the account that owns the seat. Liveness is tested
// first, before the number is used as an index.
bool seatPeerPresent(Game& g, int slot, int pos) {
    const obj_ServerController& s = sv(g);
    const int peer = s.ServerLobbyPeerAR[size_t(slot)][size_t(pos)];
    return lobbyPeerLive(g, peer) && s.PeerLobbyAR[size_t(peer)] == slot &&
           s.PeerAuthAccountIDAR[size_t(peer)] == s.ServerLobbyAccountAR[size_t(slot)][size_t(pos)];
}

}  // namespace

void scr_ServerDirectoryUnload(Game& g) {
    obj_ServerController& s = sv(g);
    s.SessionPhase = 0;
    s.LoadedCampaign = false;
    s.CampaignIDHigh = s.CampaignIDLow = 0;
    s.SaveLastMasterPath.clear();
    s.CampaignRoot.clear();
    s.CampaignFolderName.clear();
    s.NPCBackgroundProcessing = false;
}

// Changes nothing, so it can serve the request, the commit and the tick alike. It covers the lobby
// as a whole; who may ask for the start is settled in scr_ServerLobbyCanStart.
bool scr_ServerLobbyRequirementsMet(Game& g, int slot) {
    const obj_ServerController& s = sv(g);
    if (!s.DirectoryHostActive || !s.SaveReady || !lobbyUsed(g, slot)) return false;
    const size_t l = size_t(slot);
    if (!s.ServerLobbyPublishedAR[l] || s.ServerLobbyClosingAR[l]) return false;
    const int size = s.ServerLobbySizeAR[l];
    if (size < 3 || size > 10) return false;
    const int roster = s.ServerLobbyRosterCountAR[l];
    const int capacity = lobbyCapacity(size);
    if (roster < 1 || roster > capacity) return false;
    // With NPCs any roster passes, except a single human without the solo permission. Without NPCs
    // there must be two humans, and a full lobby unless short starts are allowed: at a capacity of
    // 4, a roster of 3 passes only with that permission.
    if (s.ServerLobbyNPCsAR[l]) {
        if (roster == 1 && !s.ServerLobbyAllowSoloNPCAR[l]) return false;
    } else if (roster < 2 || (roster < capacity && !s.ServerLobbyAllowShortAR[l])) {
        return false;
    }
    for (int q = 0; q < roster; ++q) {
        const size_t k = size_t(q);
        const int64_t account = s.ServerLobbyAccountAR[l][k];
        if (account <= 0 || !s.ServerLobbyReadyAR[l][k] ||
            !scr_PlayerNameValid(s.ServerLobbyNameSeatAR[l][k], true))
            return false;
        const int peer = s.ServerLobbyPeerAR[l][k];
        // A member who is away does not block the start, as the seat's ready mark stands. A
        // connected one must agree from both sides: the seat names the peer, and the peer names
        // this lobby, seat and account.
        if (peer >= 0) {
            if (!lobbyPeerLive(g, peer)) return false;
            const size_t p = size_t(peer);
            if (s.PeerLobbyAR[p] != slot || s.PeerLobbySeatAR[p] != q ||
                s.PeerAuthStateAR[p] != 4 || s.PeerAuthAccountIDAR[p] != account)
                return false;
        }
        if (!raceSelectable(g, s.ServerLobbyRaceAR[l][k])) return false;
        // Comparing with the earlier seats only still covers each pair once. Neither an account
        // nor a name may appear twice.
        for (int r = 0; r < q; ++r) {
            if (s.ServerLobbyAccountAR[l][size_t(r)] == account ||
                lobbyNamesEqual(s.ServerLobbyNameSeatAR[l][size_t(r)],
                                s.ServerLobbyNameSeatAR[l][k]))
                return false;
        }
    }
    return true;
}

bool scr_ServerLobbyCanStart(Game& g, int creatorPeer, int slot) {
    const obj_ServerController& s = sv(g);
    if (!s.DirectoryHostActive || !s.SaveReady) return false;
    // A peer of 0 or more asks as the creator, and the slot argument is then replaced by that
    // peer's own lobby. A negative one means an automatic start, which the lobby must have
    // switched on.
    const bool creator = creatorPeer >= 0;
    if (creator) {
        if (creatorPeer >= kPeerSlotCount) return false;
        slot = s.PeerLobbyAR[size_t(creatorPeer)];
    } else if (slot < 0 || slot >= kServerLobbyCapacity ||
               !s.ServerLobbyAutoStartAR[size_t(slot)]) {
        return false;
    }
    if (!lobbyUsed(g, slot)) return false;
    const size_t l = size_t(slot);
    if (creator) {
        const size_t p = size_t(creatorPeer);
        // The creator is recognised by account, not by seat number, and an account of 0 never
        // matches.
        if (s.PeerLobbySeatAR[p] < 0 || s.PeerAuthStateAR[p] != 4 ||
            s.PeerAuthAccountIDAR[p] != s.ServerLobbyCreatorAccountAR[l] ||
            s.ServerLobbyCreatorAccountAR[l] <= 0)
            return false;
    } else {
        // The chosen minimum holds until the first deadline, after which two humans are enough. A
        // lobby created at day 100 with 3 wait days and a minimum of 5 needs 5 until day 103 and
        // then 2.
        const double firstDeadline = s.ServerLobbyCreatedAtAR[l] + s.ServerLobbyWaitDaysAR[l];
        const int needed = now(g) < firstDeadline ? s.ServerLobbyAutoStartMinHumansAR[l] : 2;
        if (s.ServerLobbyRosterCountAR[l] < needed) return false;
    }
    return scr_ServerLobbyRequirementsMet(g, slot);
}

// For a request, true means that the start-up has begun, not that a campaign exists. For the
// commit, true means that the first round was published.
Resumable<bool> scr_ServerLobbyStart(Game& g, int creatorPeer, int slot) {
    obj_ServerController& s = sv(g);
    if (creatorPeer == -2) {
        if (!startCommitting(g, slot)) co_return false;
        const bool committed = co_await commitLobby(g, slot);
        co_return committed;
    }
    // scr_ServerLobbyCanStart looks up the creator's lobby in its own copy of the slot, so it has
    // to be resolved here as well for the lines below.
    if (creatorPeer >= 0 && creatorPeer < kPeerSlotCount) slot = s.PeerLobbyAR[size_t(creatorPeer)];
    if (!scr_ServerLobbyCanStart(g, creatorPeer, slot) || scr_ServerWorldBusy(g)) co_return false;
    const size_t l = size_t(slot);
    if (creatorPeer < 0) {
        // A time of 0 means that nothing is scheduled yet. The tick sets the time first, and an
        // automatic start before it is refused.
        const double at = s.ServerLobbyAutoStartAtAR[l];
        if (!(at > 0) || now(g) < at) co_return false;
    }
    const uint32_t high = s.ServerLobbyIDHighAR[l], low = s.ServerLobbyIDLowAR[l];
    if (!deadlineTableHasRoom(g) || high == 0 || low == 0 ||
        lobbyCampaignFolderExists(g, high, low))
        co_return false;
    s.GameSectorWidth = s.GameSectorHeight = s.ServerLobbySizeAR[l];
    const bool begun = scr_GalaxyStartupBegin(g, "Directory", slot);
    if (begun) {
        // The id is noted only once the start-up has begun. lobbyStartAbandoned uses it to find
        // the folder of a start that came to nothing.
        s.DirectoryStartingHigh = high;
        s.DirectoryStartingLow = low;
    }
    co_return begun;
}

Resumable<bool> scr_ServerLobbyStartFinish(Game& g, int slot) {
    obj_ServerController& s = sv(g);
    // The proof of a committed campaign is its saved file on disk. For turn 1 the path ends in
    // Host/Turn1/Master_BeginningState.hxl.
    const std::string checkpoint =
        pathJoin(s.CampaignRoot, "Host/Turn" + std::to_string(g.WorldState.TurnNumber)) +
        "/Master_BeginningState.hxl";
    // This exit leaves the noted starting id in place, so lobbyStartAbandoned can still remove the
    // folder.
    if (s.CampaignRoot.empty() || !g.platform.files().exists(checkpoint) || !lobbyUsed(g, slot)) {
        unloadCampaign(g, slot);
        co_return false;
    }
    // From here the campaign is saved for good: a shutdown before the lobby is cleared must not
    // take its folder for an abandoned start's (the next start-up's restore settles the lobby).
    s.DirectoryStartingHigh = s.DirectoryStartingLow = 0;
    const size_t l = size_t(slot);
    const uint32_t high = s.ServerLobbyIDHighAR[l], low = s.ServerLobbyIDLowAR[l];
    const int roster = s.ServerLobbyRosterCountAR[l];
    for (int q = 0; q < roster; ++q) {
        // The work can pause here, so the seat's account and peer are read after it, afresh for
        // each seat.
        co_await scr_ServerWorkBudget(g);
        const size_t k = size_t(q);
        const int64_t account = s.ServerLobbyAccountAR[l][k];
        const int peer = s.ServerLobbyPeerAR[l][k];
        bool sent = false;
        if (seatPeerPresent(g, slot, q)) {
            const size_t p = size_t(peer);
            // Building the snapshot can pause too. Key and socket are taken beforehand, so the
            // send gets the values the seat was bound with and not those of a later connection in
            // the same peer slot.
            const int key = s.PeerAuthKeyAR[p];
            const int socket = s.PeerSocketAR[p];
            // Campaign players count from 1 and lobby seats from 0, hence the q + 1.
            if (scr_ServerDirectoryBindStartedSeat(g, peer, key, account, socket, q + 1, slot)) {
                const ByteBuffer snapshot = co_await scr_NetworkSnapshot(g, q + 1);
                sent =
                    scr_ServerDirectorySendSnapshot(g, peer, key, account, socket, q + 1, snapshot);
            }
        }
        // A member who got no snapshot, whether away or because the bind or the send failed, gets
        // notice 3. Passing -1 as the peer stores it for later instead of sending it now.
        if (!sent) (void)scr_ServerLobbyNotice(g, account, -1, 3, high, low);
    }
    // Peers are released only after all snapshots, because seatPeerPresent needs each peer to
    // point at this lobby still.
    for (int q = 0; q < roster; ++q) {
        const int peer = s.ServerLobbyPeerAR[l][size_t(q)];
        if (peer >= 0) (void)scr_ServerLobbyReleasePeer(g, peer);
    }
    // Clearing the lobby rewrites the whole lobby file, which at 32 full lobbies takes most
    // of a slice: it starts a slice of its own.
    co_await serverWorkYield(g);
    // The yield lets other work run, so the lobby is checked again before it is cleared.
    if (lobbyUsed(g, slot)) (void)scr_ServerLobbyClear(g, slot, true);
    unloadCampaign(g, -1);
    co_return true;
}

Resumable<bool> scr_ServerDirectoryPushCampaign(Game& g) {
    obj_ServerController& s = sv(g);
    if (!s.DirectoryHostActive || s.SessionPhase != 1 || s.CampaignIDHigh == 0) co_return false;
    for (int p = 0; p < kPeerSlotCount; ++p) {
        co_await scr_ServerWorkBudget(g);
        const size_t i = size_t(p);
        const int player = s.PeerCampaignPlayerAR[i];
        // The peer must be verified and bound to the very campaign that is loaded, as peers of
        // other campaigns share this table.
        if (s.PeerSocketAR[i] < 0 || s.PeerAuthStateAR[i] != 4 || player < 1 ||
            player > kMaxHumanPlayers || s.PeerCampaignHighAR[i] != s.CampaignIDHigh ||
            s.PeerCampaignLowAR[i] != s.CampaignIDLow)
            continue;
        const int key = s.PeerAuthKeyAR[i];
        const int socket = s.PeerSocketAR[i];
        const int64_t account = s.PeerAuthAccountIDAR[i];
        const ByteBuffer snapshot = co_await scr_NetworkSnapshot(g, player);
        if (scr_ServerDirectorySendSnapshot(g, p, key, account, socket, player, snapshot))
            s.ConnectedAR[size_t(player - 1)] = true;
    }
    co_return true;
}

// Runs in four stages: the peer must really hold its seat, it must be allowed the action, the
// value must be in range, and only then is the change made, stored and broadcast. A refused
// setting therefore changes nothing. Actions 6, 12, 14 and 15 return from their own case and skip
// the shared store and broadcast.
bool scr_ServerLobbyCommand(Game& g, int peer, uint32_t high, uint32_t low, uint32_t action,
                            uint32_t value) {
    obj_ServerController& s = sv(g);
    if (!s.DirectoryHostActive || peer < 0 || peer >= kPeerSlotCount ||
        s.PeerAuthStateAR[size_t(peer)] != 4)
        return false;
    const size_t p = size_t(peer);
    const int slot = s.PeerLobbyAR[p];
    if (!lobbyUsed(g, slot) || scr_DirectoryStartupLobby(g, slot) ||
        s.ServerLobbyClosingAR[size_t(slot)])
        return false;
    const size_t l = size_t(slot);
    const int pos = s.PeerLobbySeatAR[p];
    const int roster = s.ServerLobbyRosterCountAR[l];
    // The id in the command must match the lobby in the slot, so a command meant for another lobby
    // is not applied to this one.
    if (pos < 0 || pos >= roster || s.ServerLobbyPeerAR[l][size_t(pos)] != peer ||
        high != s.ServerLobbyIDHighAR[l] || low != s.ServerLobbyIDLowAR[l] ||
        s.ServerLobbyAccountAR[l][size_t(pos)] != s.PeerAuthAccountIDAR[p])
        return false;
    const bool creator = s.PeerAuthAccountIDAR[p] == s.ServerLobbyCreatorAccountAR[l];
    const bool published = s.ServerLobbyPublishedAR[l];
    const int capacity = lobbyCapacity(s.ServerLobbySizeAR[l]);
    const bool setting =
        action == 1 || action == 2 || action == 3 || (action >= 7 && action <= 11) || action == 13;
    // Settings belong to the creator and are fixed once the lobby is published, so members who
    // join later find the terms they saw.
    if (setting && (published || !creator)) return false;
    if ((action == 6 || action == 14 || action == 15) && !creator) return false;
    const bool flagValue = value <= 1;
    const bool on = value == 1;
    switch (action) {
        case 1:
            if (value < 1 || value > 7) return false;
            s.ServerLobbyTimeDaysAR[l] = int(value);
            break;
        case 2:
            if (!flagValue) return false;
            s.ServerLobbyNPCsAR[l] = on;
            // Without NPCs a single human cannot start, so a minimum of 1 is raised to 2. Action 9
            // does the same when the solo permission goes.
            if (!on)
                s.ServerLobbyAutoStartMinHumansAR[l] =
                    std::max(2, s.ServerLobbyAutoStartMinHumansAR[l]);
            break;
        case 3:
            if (value > 2) return false;
            s.ServerLobbyVisibilityAR[l] = int(value);
            break;
        case 4:
            if (!flagValue) return false;
            s.ServerLobbyReadyAR[l][size_t(pos)] = on;
            // The creator's first ready publishes the lobby and thereby locks its settings. Taking
            // the ready back leaves it published.
            if (creator && on) s.ServerLobbyPublishedAR[l] = true;
            break;
        case 5:
            // The upper limit is checked first, so the conversion to int stays in range.
            if (value > 100000 || !raceSelectable(g, int(value))) return false;
            s.ServerLobbyRaceAR[l][size_t(pos)] = int(value);
            // A new race cancels the member's ready, which has to be given again.
            s.ServerLobbyReadyAR[l][size_t(pos)] = false;
            break;
        case 6:
            return value == 0 && scr_ServerLobbyStart(g, peer, slot).run();
        case 7:
            if (value < 1 || value > 7 || s.ServerLobbyExpiryStageAR[l] != 0) return false;
            s.ServerLobbyWaitDaysAR[l] = int(value);
            // The expiry counts from the creation, not from now: created at day 100, a value of 3
            // gives day 103. Once the expiry stage has moved on, the wait can no longer be
            // changed.
            s.ServerLobbyExpiryAtAR[l] = s.ServerLobbyCreatedAtAR[l] + value;
            break;
        case 8:
            if (!flagValue) return false;
            s.ServerLobbyAllowShortAR[l] = on;
            break;
        case 9:
            if (!flagValue) return false;
            s.ServerLobbyAllowSoloNPCAR[l] = on;
            if (!on)
                s.ServerLobbyAutoStartMinHumansAR[l] =
                    std::max(2, s.ServerLobbyAutoStartMinHumansAR[l]);
            break;
        case 10:
            if (!flagValue) return false;
            s.ServerLobbyAutoStartAR[l] = on;
            break;
        case 11: {
            if (value < 3 || value > 10 || roster > lobbyCapacity(int(value))) return false;
            const int next = lobbyCapacity(int(value));
            int& minimum = s.ServerLobbyAutoStartMinHumansAR[l];
            // A minimum equal to the full capacity stays "full" at the new size; any other is only
            // cut down to fit. If the capacity goes from 6 to 8, a minimum of 6 becomes 8 and one
            // of 4 stays; from 6 to 4, a minimum of 5 becomes 4.
            minimum = minimum == capacity ? next : std::min(minimum, next);
            s.ServerLobbySizeAR[l] = int(value);
            break;
        }
        case 12:
            // A ready member has to withdraw the ready before leaving.
            if (value != 0 || s.ServerLobbyReadyAR[l][size_t(pos)]) return false;
            if (const int left = scr_ServerLobbyReleasePeer(g, peer, true); left >= 0)
                (void)scr_ServerLobbyBroadcast(g, left);
            return true;
        case 13: {
            // One human is enough only when NPCs and the solo permission are both on.
            const int floor = s.ServerLobbyNPCsAR[l] && s.ServerLobbyAllowSoloNPCAR[l] ? 1 : 2;
            if (value < uint32_t(floor) || value > uint32_t(capacity)) return false;
            s.ServerLobbyAutoStartMinHumansAR[l] = int(value);
            break;
        }
        case 14:
            if (value != 0 || s.ServerLobbyExpiryStageAR[l] != 1) return false;
            closeLobby(g, slot);
            // False here can also mean that the clear failed; the lobby is then marked as closing
            // and the tick finishes the job.
            return !s.ServerLobbyUsedAR[l];
        case 15: {
            if (value != 0 || s.ServerLobbyExpiryStageAR[l] != 1 || roster != 1 ||
                !s.ServerLobbyReadyAR[l][0])
                return false;
            const bool npcs = s.ServerLobbyNPCsAR[l], solo = s.ServerLobbyAllowSoloNPCAR[l];
            // Both switches go on before the request, since a roster of 1 fails the requirements
            // without them. They stay on after success because the commit checks again, and go
            // back to their old values when the start is refused.
            s.ServerLobbyNPCsAR[l] = s.ServerLobbyAllowSoloNPCAR[l] = true;
            const bool started = scr_ServerLobbyStart(g, peer, slot).run();
            if (!started) {
                s.ServerLobbyNPCsAR[l] = npcs;
                s.ServerLobbyAllowSoloNPCAR[l] = solo;
            }
            return started;
        }
        default:
            return false;
    }
    storeAndBroadcast(g, slot);
    return true;
}

// Uses two clocks: the running time in milliseconds spaces ticks and retries, while the date in
// days rules schedules and expiry.
void scr_ServerLobbyTick(Game& g) {
    obj_ServerController& s = sv(g);
    const int64_t clock = g.platform.clock().runMs();
    if (!s.DirectoryHostActive || s.NetworkMode != 1 || clock - s.ServerLobbyLastTickMS < 1000)
        return;
    s.ServerLobbyLastTickMS = clock;
    const double t = now(g);
    for (int slot = 0; slot < kServerLobbyCapacity; ++slot) {
        const size_t l = size_t(slot);
        if (!s.ServerLobbyUsedAR[l] || scr_DirectoryStartupLobby(g, slot)) continue;
        if (s.ServerLobbyClosingAR[l]) {
            // Only the clear is retried; the notices went out the first time.
            (void)scr_ServerLobbyClear(g, slot);
            continue;
        }
        if (!s.ServerLobbyAutoStartAR[l] && s.ServerLobbyAutoStartAtAR[l] > 0) {
            // Dropping the old time makes a later switch-on begin a full new delay.
            s.ServerLobbyAutoStartAtAR[l] = 0;
            (void)scr_ServerLobbyStore(g);
        }
        if (s.ServerLobbyAutoStartAR[l] && scr_ServerLobbyCanStart(g, -1, slot)) {
            if (!(s.ServerLobbyAutoStartAtAR[l] > 0)) {
                // The first tick that finds the lobby able to start schedules it half a day ahead
                // and tells the members: day 103.0 gives 103.5.
                s.ServerLobbyAutoStartAtAR[l] = t + 0.5;
                storeAndBroadcast(g, slot);
            }
            if (t < s.ServerLobbyAutoStartAtAR[l] || clock < s.ServerLobbyStartRetryAtMSAR[l])
                continue;
            if (!scr_ServerLobbyStart(g, -1, slot).run())
                s.ServerLobbyStartRetryAtMSAR[l] = clock + 5000;
            // A lobby that can start by itself never reaches the expiry below.
            continue;
        }
        // A scheduled time still ahead holds off the expiry, even if the lobby cannot start at the
        // moment.
        if (s.ServerLobbyAutoStartAR[l] && s.ServerLobbyAutoStartAtAR[l] > t) continue;
        if (t < s.ServerLobbyExpiryAtAR[l]) continue;
        const int roster = s.ServerLobbyRosterCountAR[l];
        const int64_t creator = s.ServerLobbyCreatorAccountAR[l];
        // The first expiry gives a published lobby, with its creator in seat 0, two more days and
        // asks the creator with notice 1. An expiry at day 103 seen at 103.1 moves to 105, and
        // actions 14 and 15 open up meanwhile. The lobby closes when that runs out, or at once if
        // the first expiry is only noticed two days late or more.
        if (s.ServerLobbyExpiryStageAR[l] == 0 && t < s.ServerLobbyExpiryAtAR[l] + 2 &&
            s.ServerLobbyPublishedAR[l] && roster > 0 && creator > 0 &&
            s.ServerLobbyAccountAR[l][0] == creator) {
            s.ServerLobbyExpiryStageAR[l] = 1;
            s.ServerLobbyExpiryAtAR[l] += 2;
            (void)scr_ServerLobbyStore(g);
            (void)scr_ServerLobbyNotice(g, creator, s.ServerLobbyPeerAR[l][0], 1,
                                        s.ServerLobbyIDHighAR[l], s.ServerLobbyIDLowAR[l]);
            (void)scr_ServerLobbyBroadcast(g, slot);
        } else {
            closeLobby(g, slot);
        }
    }
}

void lobbyStartAbandoned(Game& g) {
    obj_ServerController& s = sv(g);
    const uint32_t high = s.DirectoryStartingHigh, low = s.DirectoryStartingLow;
    // The id is taken and cleared before anything else, so a second call does nothing.
    s.DirectoryStartingHigh = s.DirectoryStartingLow = 0;
    // Nothing is removed if no start was noted, if the lobby is gone or if no folder was written.
    // After a successful finish the noted id is already zero, which protects the new campaign's
    // folder.
    if (high == 0 || lobbyFind(g, high, low) < 0 || !lobbyCampaignFolderExists(g, high, low))
        return;
    // The lobby stays as it was; the folder its start wrote goes, so nothing mistakes it
    // for a started galaxy.
    const std::string folder = pathJoin(s.SaveRoot, lobbyCampaignFolder(high, low));
    if (!g.platform.files().removeTree(folder))
        g.platform.log().debug("Directory start left its campaign folder behind: " + folder);
}
