/*
 * Saves the lobby table to one ini file and rebuilds it from there. Storing copies the slots from
 * the controller's parallel arrays, one section per slot. Restoring reads a section into a
 * StoredLobby, has lobbyValid judge it and applyLobby copy it into its slot; a second pass then
 * settles lobbies that were retired or already have a campaign folder. Checking such a folder
 * loads the campaign into the same controller that holds the lobbies, so unloadAfterRestore has to
 * follow. Both directions need SaveReady.
 */
#include "directory/lobby_store.h"

#include <cmath>
#include <string>

#include "directory/lobby_messages.h"
#include "directory/lobby_table.h"
#include "game.h"
#include "net/seat_ids.h"
#include "platform/ini.h"
#include "storage/campaign_probe.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/private_seat_files.h"

namespace {

constexpr const char* kLobbyFile = "PendingLobbies.ini";

obj_ServerController& sv(Game& g) {
    return g.ServerController;
}

std::string lobbyPath(Game& g) {
    return pathJoin(sv(g).SaveRoot, kLobbyFile);
}

// Infinity equals its own floor, so isfinite is what turns it away. 3.0 passes, 3.5 does not.
bool whole(double v) {
    return std::isfinite(v) && v == std::floor(v);
}

// One lobby section as read, before it is judged.
struct StoredLobby {
    // Numbers stay doubles so that lobbyValid sees a fraction or a value out of range before
    // applyLobby casts it: a Size of 5.5 is refused instead of becoming 5.
    double high = 0, low = 0, creator = 0, timeDays = 0, size = 5, waitDays = 0, created = 0,
           expiry = 0, stage = 0, visibility = 0, autoStartAt = 0, minHumans = 0;
    // Without a Published key, seat 0's ready flag stands in for it, in lobbyValid, applyLobby and
    // the restore pass alike.
    bool publishedPresent = false;
    double published = 0;
    bool npcs = false, shortStart = false, solo = false, autoStart = false;
    std::string name;
    int count = 0;
    std::vector<double> account, race;
    std::vector<std::string> player;
    std::vector<bool> ready;
};

// Missing keys take fallbacks, and some of these are meant to be refused later: High, Low,
// TimeDays, WaitDays and Created become 0, which lobbyValid rejects, while Size becomes a usable
// 5. The caller checks count first, since it sets how many seats are read.
StoredLobby readLobby(const IniFile& ini, const std::string& sec, int count) {
    StoredLobby L;
    const auto num = [&](const char* key, double fallback) {
        return ini.readReal(sec, key, fallback);
    };
    L.high = num("High", 0);
    L.low = num("Low", 0);
    L.name = ini.readString(sec, "Name", "");
    L.creator = num("Creator", 0);
    L.timeDays = num("TimeDays", 0);
    L.size = num("Size", 5);
    L.publishedPresent = ini.hasKey(sec, "Published");
    L.published = num("Published", -1);
    L.waitDays = num("WaitDays", 0);
    L.created = num("Created", 0);
    L.expiry = num("Expiry", 0);
    L.stage = num("Stage", 0);
    L.npcs = num("NPCs", 0) == 1;
    L.shortStart = num("Short", 0) == 1;
    L.solo = num("SoloNPC", 0) == 1;
    L.autoStart = num("Auto", 0) == 1;
    // The fallback depends on two flags read above, so those reads come first. It is the lowest
    // minimum lobbyValid accepts for them: 1 with both NPCs and SoloNPC, else 2.
    L.minHumans = num("AutoMinHumans", L.npcs && L.solo ? 1 : 2);
    // A start time stored while Auto is off is dropped, so it can neither fail the range check nor
    // reach the table.
    L.autoStartAt = L.autoStart ? num("AutoStartAt", 0) : 0;
    L.visibility = num("Visibility", 0);
    L.count = count;
    for (int q = 0; q < count; ++q) {
        const std::string n = std::to_string(q);
        L.account.push_back(ini.readReal(sec, "Account" + n, 0));
        L.player.push_back(ini.readString(sec, "Player" + n, ""));
        L.race.push_back(ini.readReal(sec, "Race" + n, 0));
        L.ready.push_back(ini.readReal(sec, "Ready" + n, 0) == 1);
    }
    return L;
}

// The selectable flags are indexed by race row, not by race ID, so the ID is turned into a row
// first. A negative row or one past the flag list counts as not selectable.
bool raceSelectable(Game& g, double race) {
    if (!whole(race)) return false;
    const int row = scr_RaceIndexFromID(g, int(race));
    return row >= 0 && size_t(row) < g.WorldState.RaceSelectableAR.size() &&
           g.WorldState.RaceSelectableAR[size_t(row)];
}

// Needs at least one seat, because account[0] and ready[0] are read without a test; restore skips
// a Count below 1 before calling. It stops at the first broken rule and writes nothing to the
// table.
bool lobbyValid(Game& g, const StoredLobby& L, int slot) {
    // The upper limit is the largest signed 32-bit value, so an ID that passes survives the later
    // integer casts unchanged.
    const auto positiveId = [](double v) { return whole(v) && v >= 1 && v <= 2147483647.0; };
    if (!positiveId(L.high) || !positiveId(L.low) || !scr_PlayerNameValid(L.name)) return false;
    if (!whole(L.creator) || L.creator < 0) return false;
    if (!whole(L.timeDays) || L.timeDays < 1 || L.timeDays > 7) return false;
    if (!whole(L.size) || L.size < 3 || L.size > 15) return false;
    // The roster and the human minimum are both held to this limit. A lobby of size 3 has 5 seats,
    // so a Count of 6 is refused.
    const int capacity = lobbyCapacity(int(L.size));
    if (L.count > capacity) return false;
    if (!whole(L.minHumans) || L.minHumans < 1 || L.minHumans > capacity) return false;
    if (L.minHumans < 2 && !(L.npcs && L.solo)) return false;
    if (!whole(L.waitDays) || L.waitDays < 1 || L.waitDays > 7) return false;
    // Negated comparisons make a NaN fail here, where a plain "created <= 0" would let it through.
    if (!(L.created > 0) || !(L.expiry >= L.created)) return false;
    if (!(L.autoStartAt >= 0 && L.autoStartAt < 100000000)) return false;
    if (L.stage != 0 && L.stage != 1) return false;
    if (!whole(L.visibility) || L.visibility < 0 || L.visibility > 2) return false;
    if (L.publishedPresent && L.published != 0 && L.published != 1) return false;
    const bool published = L.publishedPresent ? L.published == 1 : L.ready[0];
    for (int q = 0; q < L.count; ++q) {
        const size_t k = size_t(q);
        // Seat 0 may be vacant only in a published lobby without a creator, and then its account,
        // name, race and ready flag must all be blank. scr_ServerLobbyJoin fills that seat before
        // it appends a new one.
        const bool emptyFirst = q == 0 && L.account[0] == 0 && L.player[0].empty() &&
                                L.race[0] == 0 && !L.ready[0] && L.creator == 0 &&
                                L.publishedPresent && L.published == 1;
        if (emptyFirst) continue;
        if (!positiveId(L.account[k]) || !scr_PlayerNameValid(L.player[k], true) ||
            !raceSelectable(g, L.race[k]))
            return false;
        // One account may not hold two seats, and two names may not differ only in ASCII case.
        // Looking at earlier seats alone still covers each pair once.
        for (int r = 0; r < q; ++r) {
            if (L.account[size_t(r)] == L.account[k] ||
                lobbyNamesEqual(L.player[size_t(r)], L.player[k]))
                return false;
        }
    }
    // A creator has to sit in seat 0. A lobby without one must be published and set to auto-start,
    // which scr_ServerLobbyReleasePeer switches on when the creator's seat goes.
    if (L.creator > 0) {
        if (L.account[0] != L.creator) return false;
    } else if (!(L.publishedPresent && L.published == 1) || !L.autoStart) {
        return false;
    }
    if (L.ready[0] && !published) return false;
    // Lobbies are applied in slot order, so any lobby found is in a lower slot.
    (void)slot;
    return lobbyFind(g, uint32_t(L.high), uint32_t(L.low)) < 0;
}

// Expects values that passed lobbyValid. The closing flag and the start retry time are not in the
// file, so they keep what the slot held, which after scr_ServerLobbyInit is false and 0.
void applyLobby(Game& g, const StoredLobby& L, int slot) {
    obj_ServerController& s = sv(g);
    const size_t l = size_t(slot);
    s.ServerLobbyUsedAR[l] = true;
    s.ServerLobbyIDHighAR[l] = uint32_t(L.high);
    s.ServerLobbyIDLowAR[l] = uint32_t(L.low);
    s.ServerLobbyNameAR[l] = L.name;
    s.ServerLobbyCreatorAccountAR[l] = int64_t(L.creator);
    s.ServerLobbyRosterCountAR[l] = L.count;
    s.ServerLobbyTimeDaysAR[l] = int(L.timeDays);
    s.ServerLobbySizeAR[l] = int(L.size);
    s.ServerLobbyPublishedAR[l] = L.publishedPresent ? L.published == 1 : L.ready[0];
    s.ServerLobbyWaitDaysAR[l] = int(L.waitDays);
    s.ServerLobbyCreatedAtAR[l] = L.created;
    s.ServerLobbyExpiryAtAR[l] = L.expiry;
    s.ServerLobbyExpiryStageAR[l] = int(L.stage);
    s.ServerLobbyNPCsAR[l] = L.npcs;
    s.ServerLobbyAllowShortAR[l] = L.shortStart;
    s.ServerLobbyAllowSoloNPCAR[l] = L.solo;
    s.ServerLobbyAutoStartAR[l] = L.autoStart;
    s.ServerLobbyAutoStartMinHumansAR[l] = int(L.minHumans);
    s.ServerLobbyAutoStartAtAR[l] = L.autoStartAt;
    s.ServerLobbyVisibilityAR[l] = int(L.visibility);
    for (int q = 0; q < L.count; ++q) {
        const size_t k = size_t(q);
        s.ServerLobbyAccountAR[l][k] = int64_t(L.account[k]);
        // Connections do not outlive a restart, so each seat comes back detached.
        // scr_ServerLobbyJoin finds it again by account and attaches the new peer.
        s.ServerLobbyPeerAR[l][k] = -1;
        s.ServerLobbyNameSeatAR[l][k] = L.player[k];
        s.ServerLobbyRaceAR[l][k] = int(L.race[k]);
        s.ServerLobbyReadyAR[l][k] = L.ready[k];
    }
}

// The stored campaign of a lobby found with a folder: it must hold exactly the lobby's seats.
bool campaignMatches(Game& g, int slot) {
    obj_ServerController& s = sv(g);
    const size_t l = size_t(slot);
    const uint32_t high = s.ServerLobbyIDHighAR[l], low = s.ServerLobbyIDLowAR[l];
    const int count = s.ServerLobbyRosterCountAR[l];
    if (!scr_SaveProbeCampaign(g, high, low, 3, double(s.ServerLobbyAccountAR[l][0]), 0))
        return false;
    if (!scr_SaveLoadMaster(g, s.RoutedCampaignPath).run()) return false;
    if (s.CampaignIDHigh != high || s.CampaignIDLow != low || s.HostParticipates ||
        s.HumanPlayerCount != count || s.GameSectorWidth != s.ServerLobbySizeAR[l] ||
        s.GameSectorHeight != s.ServerLobbySizeAR[l])
        return false;
    // Seats are compared by position, so the same members in another order count as a mismatch.
    // The account is expected in the high part of the identity, with 0 in the low part.
    for (int q = 0; q < count; ++q) {
        const size_t k = size_t(q);
        if (s.PlayerIdentityKindAR[k] != 3 ||
            int64_t(s.PlayerIdentityHighAR[k]) != s.ServerLobbyAccountAR[l][k] ||
            s.PlayerIdentityLowAR[k] != 0 || s.PlayerNameAR[k] != s.ServerLobbyNameSeatAR[l][k] ||
            s.LobbyRaceIDAR[k] != s.ServerLobbyRaceAR[l][k])
            return false;
    }
    return true;
}

// Drops the campaign identity and paths and puts back the directory's default map size, sector
// count and seat capacity. The lobby arrays are left alone, so restored lobbies survive it.
void unloadAfterRestore(Game& g) {
    obj_ServerController& s = sv(g);
    s.SessionPhase = 0;
    s.LoadedCampaign = false;
    s.SaveLastMasterPath.clear();
    s.CampaignIDHigh = s.CampaignIDLow = 0;
    s.CampaignRoot.clear();
    s.CampaignFolderName.clear();
    s.HostParticipates = false;
    s.HostPlayerSlot = -1;
    s.LocalPlayerID = 0;
    s.GameSectorWidth = s.DirectoryDefaultSectorWidth;
    s.GameSectorHeight = s.DirectoryDefaultSectorHeight;
    s.GameSectorCount = s.DirectoryDefaultSectorCount;
    s.NetworkSeatCapacity = s.DirectoryDefaultSeatCapacity;
}

}  // namespace

bool scr_ServerLobbyStore(Game& g) {
    const obj_ServerController& s = sv(g);
    if (!s.SaveReady) return false;
    FileSystem& fs = g.platform.files();
    IniFile ini;
    // Keys are only added or overwritten: stale seat keys beyond Count are ignored on read.
    (void)ini.open(fs, lobbyPath(g));
    ini.writeReal("Registry", "Version", 1);
    for (int slot = 0; slot < kServerLobbyCapacity; ++slot) {
        const size_t l = size_t(slot);
        const std::string sec = "Lobby" + std::to_string(slot);
        // Written for free slots too, because the file keeps its former keys: without this 0 a
        // cleared lobby would come back at the next restore.
        ini.writeReal(sec, "Used", s.ServerLobbyUsedAR[l] ? 1 : 0);
        if (!s.ServerLobbyUsedAR[l]) continue;
        const auto num = [&](const char* key, double v) { ini.writeReal(sec, key, v); };
        num("High", s.ServerLobbyIDHighAR[l]);
        num("Low", s.ServerLobbyIDLowAR[l]);
        ini.writeString(sec, "Name", s.ServerLobbyNameAR[l]);
        num("Creator", double(s.ServerLobbyCreatorAccountAR[l]));
        num("Count", s.ServerLobbyRosterCountAR[l]);
        num("TimeDays", s.ServerLobbyTimeDaysAR[l]);
        num("Size", s.ServerLobbySizeAR[l]);
        num("Published", s.ServerLobbyPublishedAR[l] ? 1 : 0);
        num("WaitDays", s.ServerLobbyWaitDaysAR[l]);
        num("Created", s.ServerLobbyCreatedAtAR[l]);
        num("Expiry", s.ServerLobbyExpiryAtAR[l]);
        num("Stage", s.ServerLobbyExpiryStageAR[l]);
        num("NPCs", s.ServerLobbyNPCsAR[l] ? 1 : 0);
        num("Short", s.ServerLobbyAllowShortAR[l] ? 1 : 0);
        num("SoloNPC", s.ServerLobbyAllowSoloNPCAR[l] ? 1 : 0);
        num("Auto", s.ServerLobbyAutoStartAR[l] ? 1 : 0);
        num("AutoMinHumans", s.ServerLobbyAutoStartMinHumansAR[l]);
        num("AutoStartAt", s.ServerLobbyAutoStartAtAR[l]);
        num("Visibility", s.ServerLobbyVisibilityAR[l]);
        for (int q = 0; q < s.ServerLobbyRosterCountAR[l]; ++q) {
            const size_t k = size_t(q);
            const std::string n = std::to_string(q);
            ini.writeReal(sec, "Account" + n, double(s.ServerLobbyAccountAR[l][k]));
            ini.writeString(sec, "Player" + n, s.ServerLobbyNameSeatAR[l][k]);
            ini.writeReal(sec, "Race" + n, s.ServerLobbyRaceAR[l][k]);
            ini.writeReal(sec, "Ready" + n, s.ServerLobbyReadyAR[l][k] ? 1 : 0);
        }
    }
    std::string error;
    return ini.save(fs, error);
}

// A missing file is a success with no lobbies. Two passes are needed because clearing a lobby
// stores the whole table: each lobby to be kept must be in the table by then, or its section would
// be marked unused.
bool scr_ServerLobbyRestore(Game& g) {
    obj_ServerController& s = sv(g);
    if (!s.SaveReady) return false;
    FileSystem& fs = g.platform.files();
    const std::string path = lobbyPath(g);
    if (!fs.exists(path)) return true;
    IniFile ini;
    if (!ini.open(fs, path) || ini.readReal("Registry", "Version", 0) != 1) return false;

    std::vector<bool> maybeStarted(kServerLobbyCapacity, false);
    for (int slot = 0; slot < kServerLobbyCapacity; ++slot) {
        const std::string sec = "Lobby" + std::to_string(slot);
        const double count = ini.readReal(sec, "Count", 0);
        // A Count above the seat rows would run past the seat arrays in applyLobby, and a Count of
        // 0 would leave no seat 0 to read.
        if (ini.readReal(sec, "Used", 0) != 1 || !whole(count) || count < 1 ||
            count > kServerLobbySeatRows)
            continue;
        const StoredLobby L = readLobby(ini, sec, int(count));
        if (!lobbyValid(g, L, slot)) continue;
        // A valid lobby that is neither published nor has a ready member is normally dropped. This
        // agrees with scr_ServerLobbyReleasePeer, where a member who is not ready usually loses
        // the seat with the connection.
        bool kept = L.publishedPresent ? L.published == 1 : L.ready[0];
        for (bool r : L.ready) kept = kept || r;
        // On a private directory, a seat device file or seat code file under the lobby's ID is
        // enough to keep it.
        if (!kept && s.PrivateDirectoryHostActive) {
            const std::string id =
                std::to_string(uint32_t(L.high)) + "-" + std::to_string(uint32_t(L.low));
            kept = fs.entryExists(pathJoin(s.SaveRoot, "LobbySeatDevices_" + id + ".ini")) ||
                   fs.entryExists(pathJoin(s.SaveRoot, "LobbySeatCodes_" + id + ".ini"));
        }
        if (!kept) continue;
        applyLobby(g, L, slot);
        maybeStarted[size_t(slot)] =
            lobbyCampaignFolderExists(g, uint32_t(L.high), uint32_t(L.low));
    }

    bool clearedAny = false;
    for (int slot = 0; slot < kServerLobbyCapacity; ++slot) {
        const size_t l = size_t(slot);
        if (!s.ServerLobbyUsedAR[l]) continue;
        const uint32_t high = s.ServerLobbyIDHighAR[l], low = s.ServerLobbyIDLowAR[l];
        if (s.PrivateDirectoryHostActive && scr_PrivateDirectoryRetired(g, high, low)) {
            if (!scr_ServerLobbyClear(g, slot)) return false;
            continue;
        }
        if (!maybeStarted[l]) continue;
        clearedAny = true;
        // A mismatch ends the restore at once: the campaign is unloaded, the error is set, and the
        // lobby is not cleared.
        if (!campaignMatches(g, slot)) {
            unloadAfterRestore(g);
            s.SaveLastError =
                "Pending lobby conflicts with incomplete or mismatched campaign data.";
            return false;
        }
        // Members are notified before the clear, which wipes the accounts read here. Peer -1 means
        // no live connection, so the notice goes to the account's file.
        for (int q = 0; q < s.ServerLobbyRosterCountAR[l]; ++q)
            (void)scr_ServerLobbyNotice(g, s.ServerLobbyAccountAR[l][size_t(q)], -1, 3, high, low);
        (void)scr_ServerLobbyClear(g, slot, true);
    }
    if (clearedAny) unloadAfterRestore(g);
    // Writes the reconciled table back, so a section refused above is marked unused and is not
    // tried again.
    return scr_ServerLobbyStore(g);
}
