/*
 * Keeps the table of lobbies and the links between lobby seats and peer slots. A lobby is one
 * index into the parallel ServerLobby arrays, with the seat as second index. An attached seat
 * names its peer and the peer names its lobby and seat in return, so both sides have to change
 * together. Create takes a free slot, join adds or reattaches a member, release detaches a peer
 * and may remove its seat, and clear empties the slot. scr_ServerLobbyInit has to run before them,
 * as it gives the arrays their empty state.
 */
#include "directory/lobby_table.h"

#include <algorithm>
#include <cmath>

#include "directory/lobby_messages.h"
#include "directory/lobby_store.h"
#include "directory/private_directory_admission.h"
#include "game.h"
#include "host/directory_deferred.h"
#include "host/network_lifecycle.h"
#include "host/server_utilities.h"
#include "net/seat_ids.h"

namespace {

obj_ServerController& sv(Game& g) {
    return g.ServerController;
}

bool privateDirectory(Game& g) {
    return sv(g).PrivateDirectoryHostActive;
}

// The account test matters beside the auth state, because a seat account of 0 stands for nobody.
bool peerVerified(Game& g, int peer) {
    const obj_ServerController& s = sv(g);
    return peer >= 0 && peer < kPeerSlotCount && s.PeerAuthStateAR[size_t(peer)] == 4 &&
           s.PeerAuthAccountIDAR[size_t(peer)] > 0;
}

// Has no range check of its own: create and join call lobbyPeerLive first, and its bounds test
// ends their condition early for a bad peer.
bool peerInLobby(Game& g, int peer) {
    return sv(g).PeerLobbyAR[size_t(peer)] >= 0;
}

// The peer becomes -1 because 0 is a valid peer slot. The peer's own link back is not touched
// here, so a caller must detach or reseat that peer itself.
void emptySeat(obj_ServerController& s, int slot, int pos) {
    const size_t l = size_t(slot), q = size_t(pos);
    s.ServerLobbyAccountAR[l][q] = 0;
    s.ServerLobbyPeerAR[l][q] = -1;
    s.ServerLobbyNameSeatAR[l][q].clear();
    s.ServerLobbyRaceAR[l][q] = 0;
    s.ServerLobbyReadyAR[l][q] = false;
}

// Also supplies the defaults of a new lobby, of which scr_ServerLobbyCreate then changes only
// some. Peers still linked to the slot are not detached.
void emptyLobby(obj_ServerController& s, int slot) {
    const size_t l = size_t(slot);
    s.ServerLobbyUsedAR[l] = false;
    s.ServerLobbyIDHighAR[l] = 0;
    s.ServerLobbyIDLowAR[l] = 0;
    s.ServerLobbyNameAR[l].clear();
    s.ServerLobbyCreatorAccountAR[l] = 0;
    s.ServerLobbyRosterCountAR[l] = 0;
    s.ServerLobbyTimeDaysAR[l] = 1;
    s.ServerLobbySizeAR[l] = 5;
    s.ServerLobbyPublishedAR[l] = false;
    s.ServerLobbyWaitDaysAR[l] = 1;
    s.ServerLobbyCreatedAtAR[l] = 0;
    s.ServerLobbyExpiryAtAR[l] = 0;
    s.ServerLobbyExpiryStageAR[l] = 0;
    s.ServerLobbyNPCsAR[l] = true;
    s.ServerLobbyAllowShortAR[l] = false;
    s.ServerLobbyAllowSoloNPCAR[l] = false;
    s.ServerLobbyAutoStartAR[l] = false;
    // Equals the capacity of the default size 5.
    s.ServerLobbyAutoStartMinHumansAR[l] = 13;
    s.ServerLobbyAutoStartAtAR[l] = 0;
    s.ServerLobbyStartRetryAtMSAR[l] = 0;
    s.ServerLobbyVisibilityAR[l] = 0;
    s.ServerLobbyClosingAR[l] = false;
    for (int q = 0; q < kServerLobbySeatRows; ++q) emptySeat(s, slot, q);
}

// Detaches a peer from its seat; a private directory's guest gets its own id back.
void detachPeer(Game& g, int peer) {
    obj_ServerController& s = sv(g);
    const size_t p = size_t(peer);
    // Read before the reset below, so a peer without a lobby, or one detached twice, keeps its
    // account ID.
    const bool wasInLobby = s.PeerLobbyAR[p] >= 0;
    s.PeerLobbyAR[p] = -1;
    s.PeerLobbySeatAR[p] = -1;
    // A peer that already has a campaign ID keeps acting as its seat account.
    if (privateDirectory(g) && wasInLobby && s.PeerCampaignHighAR[p] == 0)
        s.PeerAuthAccountIDAR[p] = s.PrivateDirectoryOriginalGuestAR[p];
}

// An ID counts as taken even when only files are left of it. If a new lobby reused the ID of an
// existing campaign folder, the next restore would treat that lobby as already started.
bool idTaken(Game& g, uint32_t high, uint32_t low) {
    if (lobbyFind(g, high, low) >= 0 || lobbyCampaignFolderExists(g, high, low)) return true;
    if (!privateDirectory(g)) return false;
    const std::string id = std::to_string(high) + "-" + std::to_string(low);
    FileSystem& fs = g.platform.files();
    const std::string& root = sv(g).SaveRoot;
    return fs.entryExists(pathJoin(root, "LobbySeatDevices_" + id + ".ini")) ||
           fs.entryExists(pathJoin(root, "LobbySeatCodes_" + id + ".ini"));
}

}  // namespace

// Half the squares of a size by size map, rounded up: size 3 gives (9 + 1) / 2 = 5, size 4 gives
// 17 / 2 = 8, size 5 gives 13.
int lobbyCapacity(int size) {
    return (size * size + 1) / 2;
}

// Folds only the letters A to Z, whatever the locale: "Nova" equals "NOVA", while other bytes must
// match exactly.
bool lobbyNamesEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool lobbyPeerLive(Game& g, int peer) {
    return peer >= 0 && peer < kPeerSlotCount && sv(g).PeerSocketAR[size_t(peer)] >= 0;
}

// Gives the account under which a peer sits in this lobby. On a private directory it depends on
// the lobby's ID as well as on the peer's account; a result of 0 or less makes join refuse.
int64_t lobbySeatAccount(Game& g, uint32_t high, uint32_t low, int64_t account) {
    if (account <= 0) return 0;
    if (!privateDirectory(g)) return account;
    return scr_PrivateDirectorySeatAccount(g, high, low, account);
}

// Counts the selectable rows, draws a number and walks to that row. With rows 0, 2 and 5
// selectable and a choice of 1, row 0 lowers it to 0 and row 2 supplies the race ID. With nothing
// selectable the result is 1.
int lobbyRandomRace(Game& g) {
    const obj_WorldState& w = g.WorldState;
    const int rows = std::min<int>(w.RaceCount, int(w.RaceSelectableAR.size()));
    int count = 0;
    for (int r = 0; r < rows; ++r) count += w.RaceSelectableAR[size_t(r)] ? 1 : 0;
    if (count == 0) return 1;
    int64_t choice = scr_ServerLobbyRandom(g, count);
    for (int r = 0; r < rows; ++r) {
        if (!w.RaceSelectableAR[size_t(r)]) continue;
        if (choice-- == 0) return w.RaceIDAR[size_t(r)];
    }
    return 1;
}

// The used flag is tested too, since an emptied slot has the ID 0-0 and would otherwise match a
// search for it.
int lobbyFind(Game& g, uint32_t high, uint32_t low) {
    const obj_ServerController& s = sv(g);
    for (int l = 0; l < kServerLobbyCapacity; ++l) {
        if (s.ServerLobbyUsedAR[size_t(l)] && s.ServerLobbyIDHighAR[size_t(l)] == high &&
            s.ServerLobbyIDLowAR[size_t(l)] == low)
            return l;
    }
    return -1;
}

std::string lobbyCampaignFolder(uint32_t high, uint32_t low) {
    return "Campaign_" + std::to_string(high) + "-" + std::to_string(low);
}

bool lobbyCampaignFolderExists(Game& g, uint32_t high, uint32_t low) {
    return g.platform.files().entryExists(pathJoin(sv(g).SaveRoot, lobbyCampaignFolder(high, low)));
}

// Resets memory only and leaves the lobby file alone. It belongs before scr_ServerLobbyRestore,
// whose lobbies it would wipe.
void scr_ServerLobbyInit(Game& g) {
    obj_ServerController& s = sv(g);
    for (int l = 0; l < kServerLobbyCapacity; ++l) emptyLobby(s, l);
    std::fill(s.PeerLobbyAR.begin(), s.PeerLobbyAR.end(), -1);
    std::fill(s.PeerLobbySeatAR.begin(), s.PeerLobbySeatAR.end(), -1);
    std::fill(s.PeerCampaignAccountAR.begin(), s.PeerCampaignAccountAR.end(), 0);
    s.DirectoryHostActive = false;
    s.DirectoryCampaignScanCursor = 0;
    s.DirectoryDeadlineCount = 0;
    s.DirectoryDeadlineCapacity = kDirectoryDeadlineCapacity;
    s.DirectoryDeadlineOverflow = false;
    s.DirectoryDeadlineLastRunMS = -1000;
    s.ServerLobbyLastTickMS = -1000;
}

// Returns the new slot, or -1 with the table unchanged: the slot is written only after a free ID
// has been found.
int scr_ServerLobbyCreate(Game& g, int peer, const std::string& galaxyName,
                          const std::string& playerName) {
    obj_ServerController& s = sv(g);
    if (!s.DirectoryHostActive || !s.SaveReady || !lobbyPeerLive(g, peer) ||
        !peerVerified(g, peer) || peerInLobby(g, peer) || !scr_PlayerNameValid(galaxyName) ||
        !scr_PlayerNameValid(playerName, true)) {
        return -1;
    }
    int slot = -1;
    for (int l = 0; l < kServerLobbyCapacity && slot < 0; ++l)
        if (!s.ServerLobbyUsedAR[size_t(l)]) slot = l;
    if (slot < 0) return -1;

    const double now = g.platform.clock().dateTimeNow();
    // The high half of the ID is the current day number. A 0 is refused below, because join
    // rejects an ID with a zero half.
    const uint32_t high = uint32_t(std::max(0.0, std::floor(now)));
    uint32_t low = uint32_t(scr_ServerLobbyRandom(g, 2147483646) + 2);
    bool found = false;
    for (int tries = 0; tries < 1024; ++tries) {
        if (!idTaken(g, high, low)) {
            found = true;
            break;
        }
        // On a clash the low half moves up by one and wraps from 2147483647 to 1, which keeps it
        // above 0 and within the range lobbyValid accepts. After 1024 clashes creation fails.
        low = low >= 2147483647u ? 1u : low + 1;
    }
    if (!found || high == 0) return -1;

    const size_t l = size_t(slot);
    const size_t p = size_t(peer);
    emptyLobby(s, slot);
    s.ServerLobbyUsedAR[l] = true;
    s.ServerLobbyIDHighAR[l] = high;
    s.ServerLobbyIDLowAR[l] = low;
    s.ServerLobbyNameAR[l] = galaxyName;
    s.ServerLobbyCreatorAccountAR[l] = s.PeerAuthAccountIDAR[p];
    s.ServerLobbyRosterCountAR[l] = 1;
    s.ServerLobbyCreatedAtAR[l] = now;
    // One day ahead, in step with the WaitDays of 1 set by emptyLobby.
    s.ServerLobbyExpiryAtAR[l] = now + 1;
    s.ServerLobbyAutoStartMinHumansAR[l] = lobbyCapacity(5);
    // The creator takes seat 0, where lobbyValid demands to find it after a restart.
    s.ServerLobbyAccountAR[l][0] = s.PeerAuthAccountIDAR[p];
    s.ServerLobbyPeerAR[l][0] = peer;
    s.ServerLobbyNameSeatAR[l][0] = playerName;
    s.ServerLobbyRaceAR[l][0] = lobbyRandomRace(g);
    s.PeerLobbyAR[p] = slot;
    s.PeerLobbySeatAR[p] = 0;
    (void)scr_ServerLobbyStore(g);
    return slot;
}

// An account already on the roster gets its old seat back, with its stored name and race, even in
// an unpublished lobby. A newcomer needs a published lobby, a free seat and an unused name, and is
// refused when rejoinOnly is set.
int scr_ServerLobbyJoin(Game& g, int peer, uint32_t high, uint32_t low,
                        const std::string& playerName, bool rejoinOnly) {
    obj_ServerController& s = sv(g);
    if (!s.DirectoryHostActive || !lobbyPeerLive(g, peer) || !peerVerified(g, peer) ||
        peerInLobby(g, peer) || high == 0 || low == 0 || !scr_PlayerNameValid(playerName, true)) {
        return -1;
    }
    const int slot = lobbyFind(g, high, low);
    if (slot < 0 || scr_DirectoryStartupLobby(g, slot) || s.ServerLobbyClosingAR[size_t(slot)])
        return -1;
    const size_t l = size_t(slot);
    const size_t p = size_t(peer);
    const int64_t account = lobbySeatAccount(g, high, low, s.PeerAuthAccountIDAR[p]);
    if (account <= 0) return -1;

    const int roster = s.ServerLobbyRosterCountAR[l];
    int pos = -1;
    for (int q = 0; q < roster; ++q)
        if (s.ServerLobbyAccountAR[l][size_t(q)] == account) pos = q;
    int previous = -1;
    if (pos >= 0) {
        previous = s.ServerLobbyPeerAR[l][size_t(pos)];
        // The seat still names another connection. A live one that holds this seat for the same
        // account is replaced below; a live one that does not match makes the join fail. A dead
        // one without a link back is simply forgotten.
        if (previous >= 0 && previous != peer) {
            const size_t q = size_t(previous);
            const bool attachedHere = s.PeerLobbyAR[q] == slot && s.PeerLobbySeatAR[q] == pos;
            const bool sameAccount =
                lobbySeatAccount(g, high, low, s.PeerAuthAccountIDAR[q]) == account;
            if (lobbyPeerLive(g, previous) && !(attachedHere && sameAccount)) return -1;
            if (!lobbyPeerLive(g, previous) && !attachedHere) previous = -1;
        }
    } else {
        if (rejoinOnly || !s.ServerLobbyPublishedAR[l]) return -1;
        // A vacant seat 0 is filled first. The roster does not grow then, so the capacity test is
        // not needed.
        if (roster > 0 && s.ServerLobbyAccountAR[l][0] == 0) {
            pos = 0;
        } else if (roster >= lobbyCapacity(s.ServerLobbySizeAR[l]) ||
                   roster >= kServerLobbySeatRows) {
            return -1;
        } else {
            pos = roster;
        }
        // Runs before the first write, so a refused name leaves the roster as it was.
        for (int q = 0; q < roster; ++q)
            if (lobbyNamesEqual(s.ServerLobbyNameSeatAR[l][size_t(q)], playerName)) return -1;
        if (pos == roster) s.ServerLobbyRosterCountAR[l] = roster + 1;
        s.ServerLobbyAccountAR[l][size_t(pos)] = account;
        s.ServerLobbyNameSeatAR[l][size_t(pos)] = playerName;
        s.ServerLobbyRaceAR[l][size_t(pos)] = lobbyRandomRace(g);
        s.ServerLobbyReadyAR[l][size_t(pos)] = false;
    }
    // A guest acts as its seat account while it stays in the lobby.
    if (privateDirectory(g)) s.PeerAuthAccountIDAR[p] = account;
    s.ServerLobbyPeerAR[l][size_t(pos)] = peer;
    s.PeerLobbyAR[p] = slot;
    s.PeerLobbySeatAR[p] = pos;
    // Done once the seat names the new peer. If the old peer were released while the seat still
    // named it, a member who is not ready could lose the seat.
    if (previous >= 0 && previous != peer) {
        // The older connection goes; its release then finds no seat of its own.
        s.PeerLobbyAR[size_t(previous)] = -1;
        s.PeerLobbySeatAR[size_t(previous)] = -1;
        scr_NetworkDisconnect(g, previous);
    }
    (void)scr_ServerLobbyStore(g);
    return slot;
}

// Returns the slot while the lobby goes on, and -1 when the peer held no seat or its lobby ended
// with it. A peer in range is detached in each case, even if its seat stays.
int scr_ServerLobbyReleasePeer(Game& g, int peer, bool explicitLeave) {
    obj_ServerController& s = sv(g);
    if (peer < 0 || peer >= kPeerSlotCount) return -1;
    const size_t p = size_t(peer);
    // Both links are read here because detachPeer resets them.
    const int slot = s.PeerLobbyAR[p];
    const int pos = s.PeerLobbySeatAR[p];
    detachPeer(g, peer);
    if (slot < 0 || slot >= kServerLobbyCapacity || !s.ServerLobbyUsedAR[size_t(slot)]) return -1;
    const size_t l = size_t(slot);
    const int roster = s.ServerLobbyRosterCountAR[l];
    // The seat must still name this peer; otherwise a late release of a replaced connection would
    // remove the member who has since rejoined.
    if (pos < 0 || pos >= roster || s.ServerLobbyPeerAR[l][size_t(pos)] != peer) return -1;
    s.ServerLobbyPeerAR[l][size_t(pos)] = -1;
    // A ready member keeps the seat while offline, and join finds it again by account. Nothing is
    // stored, since the file holds no peers.
    if (s.ServerLobbyReadyAR[l][size_t(pos)]) return slot;
    const int64_t account = s.ServerLobbyAccountAR[l][size_t(pos)];
    // On a private directory the pending seat has to be released before it leaves the roster. If
    // that call returns false, the member stays seated but detached.
    if (privateDirectory(g) && !scr_DirectoryStartupLobby(g, slot) &&
        s.PeerCampaignHighAR[p] == 0 &&
        !scr_PrivateDirectoryReleasePendingSeat(g, s.ServerLobbyIDHighAR[l],
                                                s.ServerLobbyIDLowAR[l], account, explicitLeave))
        return slot;
    // When the creator's seat goes, the lobby carries on by auto-start; lobbyValid accepts a lobby
    // without a creator only with that flag set.
    if (account == s.ServerLobbyCreatorAccountAR[l] && account > 0) {
        s.ServerLobbyCreatorAccountAR[l] = 0;
        s.ServerLobbyAutoStartAR[l] = true;
    }
    // Every other seat with an account moves down in its order.
    int kept = 0;
    // With four seats and seat 1 leaving, seat 0 stays, 2 moves to 1, 3 moves to 2, and seat 3 is
    // emptied afterwards. kept never passes q, so no seat is overwritten before it is read. A
    // vacant seat 0 is dropped as well.
    for (int q = 0; q < roster; ++q) {
        if (q == pos || s.ServerLobbyAccountAR[l][size_t(q)] <= 0) continue;
        if (kept != q) {
            const size_t k = size_t(kept), from = size_t(q);
            s.ServerLobbyAccountAR[l][k] = s.ServerLobbyAccountAR[l][from];
            s.ServerLobbyPeerAR[l][k] = s.ServerLobbyPeerAR[l][from];
            s.ServerLobbyNameSeatAR[l][k] = s.ServerLobbyNameSeatAR[l][from];
            s.ServerLobbyRaceAR[l][k] = s.ServerLobbyRaceAR[l][from];
            s.ServerLobbyReadyAR[l][k] = s.ServerLobbyReadyAR[l][from];
            const int moved = s.ServerLobbyPeerAR[l][k];
            // The moved member's peer has to learn its new seat number, or its own release would
            // fail the peer check above and leave the seat behind.
            if (moved >= 0 && moved < kPeerSlotCount) s.PeerLobbySeatAR[size_t(moved)] = kept;
        }
        ++kept;
    }
    for (int q = kept; q < roster; ++q) emptySeat(s, slot, q);
    s.ServerLobbyRosterCountAR[l] = kept;
    if (kept == 0) {
        (void)scr_ServerLobbyClear(g, slot);
        return -1;
    }
    (void)scr_ServerLobbyStore(g);
    return slot;
}

// Returns false for an unused slot, or when a private directory cannot drop the codes or bindings
// of a lobby that has not started; the lobby then stays in the table. For a started lobby those
// results are ignored and the slot is emptied regardless.
bool scr_ServerLobbyClear(Game& g, int slot, bool started) {
    obj_ServerController& s = sv(g);
    if (slot < 0 || slot >= kServerLobbyCapacity || !s.ServerLobbyUsedAR[size_t(slot)])
        return false;
    const size_t l = size_t(slot);
    const uint32_t high = s.ServerLobbyIDHighAR[l], low = s.ServerLobbyIDLowAR[l];
    if (privateDirectory(g)) {
        if (started) {
            (void)scr_PrivateDirectoryArchiveWithCampaign(g, high, low);
            (void)scr_PrivateDirectoryForgetPendingCodes(g, high, low, 0);
        } else {
            if (!scr_PrivateDirectoryForgetPendingCodes(g, high, low, 0)) return false;
            if (!privateDirectoryRetirePendingBindings(g, high, low)) return false;
            scr_PrivateDirectoryClearLobbyNotices(g, high, low);
        }
    }
    // emptyLobby does not touch peers, so those linked to this slot are detached first. Otherwise
    // they would still point at the slot when a later lobby takes it.
    for (int q = 0; q < s.ServerLobbyRosterCountAR[l] && q < kServerLobbySeatRows; ++q) {
        const int peer = s.ServerLobbyPeerAR[l][size_t(q)];
        if (peer >= 0 && peer < kPeerSlotCount && s.PeerLobbyAR[size_t(peer)] == slot)
            detachPeer(g, peer);
    }
    emptyLobby(s, slot);
    (void)scr_ServerLobbyStore(g);
    return true;
}
