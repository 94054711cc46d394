/*
 * Builds what the directory tells its players about lobbies: the public list, an account's own
 * lobbies, a lobby's state as one member may see it, and short notices. A notice goes straight to
 * a verified peer where possible and otherwise into a file per account, which
 * scr_ServerLobbyNoticeFlush sends and trims later. Lobby state is only read here, from the server
 * controller's arrays; the files written are the notice files and the event files. The order of
 * the writes in each packet is its format, so a change must be matched by whoever reads it.
 */
#include "directory/lobby_messages.h"

#include <string>
#include <vector>

#include "directory/lobby_table.h"
#include "directory/private_directory_pairing.h"
#include "game.h"
#include "host/directory_deferred.h"
#include "net/lobby_list_message.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "platform/ini.h"

namespace {

constexpr uint32_t kMessageLobbyList = 22;
constexpr uint32_t kMessageLobbyNotice = 30;
constexpr uint32_t kMessageMembershipList = 43;

obj_ServerController& sv(Game& g) {
    return g.ServerController;
}

// Used, not being started and not closing: the lobbies every list and request sees.
bool lobbyOpen(Game& g, int l) {
    const obj_ServerController& s = sv(g);
    return s.ServerLobbyUsedAR[size_t(l)] && !s.ServerLobbyClosingAR[size_t(l)] &&
           !scr_DirectoryStartupLobby(g, l);
}

// The zero defaults are an invalid notice on purpose: a row with missing fields fails noticeValid.
struct StoredNotice {
    int code = 0;
    uint32_t high = 0, low = 0;
};

bool noticeValid(const StoredNotice& n) {
    return n.code >= 1 && n.code <= 3 && n.high > 0 && n.low > 0;
}

// The file holds ids as real numbers. Only 1 to 4294967295 is converted, since a value outside the
// target range must not be cast; everything else becomes 0, which noticeValid rejects.
uint32_t readId(const IniFile& ini, const std::string& key) {
    const double v = ini.readReal("Notice", key, 0);
    return v >= 1 && v <= 4294967295.0 ? uint32_t(v) : 0;
}

std::vector<StoredNotice> readNotices(const IniFile& ini) {
    std::vector<StoredNotice> out;
    double count = ini.readReal("Notice", "Count", 0);
    // The count comes from a file and is held between 0 and the cap, so a damaged value cannot
    // make the loop run long.
    count = count < 0 ? 0 : count > kLobbyNoticeKeep ? kLobbyNoticeKeep : count;
    for (int i = 0; i < int(count); ++i) {
        const std::string n = std::to_string(i);
        StoredNotice notice;
        notice.code = int(ini.readReal("Notice", "Code" + n, 0));
        notice.high = readId(ini, "High" + n);
        notice.low = readId(ini, "Low" + n);
        // Invalid rows are handed on as well; the callers decide what becomes of them.
        out.push_back(notice);
    }
    return out;
}

void writeNotices(IniFile& ini, const std::vector<StoredNotice>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string n = std::to_string(i);
        ini.writeReal("Notice", "Code" + n, list[i].code);
        ini.writeReal("Notice", "High" + n, list[i].high);
        ini.writeReal("Notice", "Low" + n, list[i].low);
    }
    // Old rows past the new count are not erased here, but readNotices stops at the count. Going
    // from 3 notices to 1 leaves the rows 1 and 2 without effect.
    ini.writeReal("Notice", "Count", double(list.size()));
}

bool sendNotice(Game& g, int socket, int code, uint32_t high, uint32_t low) {
    ByteBuffer b = scr_NetworkPacket(g, kMessageLobbyNotice);
    b.writeU32(uint32_t(code));
    b.writeU32(high);
    b.writeU32(low);
    return scr_NetworkSend(g, socket, b);
}

// The event file for an outside notifier: written once per galaxy, account and code.
void writeEvent(Game& g, int64_t account, int code, uint32_t high, uint32_t low) {
    obj_ServerController& s = sv(g);
    if (!s.OfficialNotificationsEnabled || s.PrivateDirectoryHostActive) return;
    FileSystem& fs = g.platform.files();
    const std::string folder = pathJoin(s.SaveRoot, "NotificationEvents");
    if (!fs.dirExists(folder) && !fs.makeDirs(folder)) return;
    const std::string name = "Lobby_" + std::to_string(high) + "_" + std::to_string(low) + "_" +
                             std::to_string(account) + "_" + std::to_string(code) + ".ini";
    const std::string path = pathJoin(folder, name);
    // The file itself is the mark that this event was already written, so its name must hold the
    // id, the account and the code.
    if (fs.entryExists(path)) return;
    // The lobby may be gone by now. The event then has a deadline of 0 and a name made from the
    // id, such as "Galaxy 12-34".
    const int lobby = lobbyFind(g, high, low);
    IniFile ini;
    ini.writeReal("Event", "Version", 1);
    ini.writeReal("Event", "Account", double(account));
    ini.writeReal("Event", "Code", code);
    ini.writeReal("Event", "High", high);
    ini.writeReal("Event", "Low", low);
    ini.writeReal("Event", "At", g.platform.clock().dateTimeNow());
    ini.writeReal("Event", "Deadline", lobby >= 0 ? s.ServerLobbyExpiryAtAR[size_t(lobby)] : 0);
    ini.writeString("Event", "Name",
                    lobby >= 0 ? s.ServerLobbyNameAR[size_t(lobby)]
                               : "Galaxy " + std::to_string(high) + "-" + std::to_string(low));
    // Writing to a temporary name and renaming it keeps a reader of the folder from picking up a
    // half-written event. If the rename fails, the temporary file is removed and a later notice
    // can try again.
    const std::string temp = path + ".tmp";
    if (fs.writeAll(temp, ini.serialize())) {
        if (!fs.renameFile(temp, path)) (void)fs.removeFile(temp);
    }
}

bool storeNotice(Game& g, int64_t account, int code, uint32_t high, uint32_t low) {
    FileSystem& fs = g.platform.files();
    IniFile ini;
    // A file that cannot be opened is left as it is, rather than replaced by one holding just the
    // new notice.
    if (!ini.open(fs, lobbyNoticePath(g, account))) return false;
    std::vector<StoredNotice> list;
    // Unusable rows go first, so the cap keeps only notices that can still be sent.
    for (const StoredNotice& n : readNotices(ini))
        if (noticeValid(n)) list.push_back(n);
    // Makes room for one more by dropping the oldest, which stand at the front. With a cap of 5, a
    // list of 5 loses its first and is back at 5 after the push.
    if (int(list.size()) >= kLobbyNoticeKeep)
        list.erase(list.begin(), list.begin() + (int(list.size()) - (kLobbyNoticeKeep - 1)));
    list.push_back({code, high, low});
    writeNotices(ini, list);
    std::string error;
    return ini.save(fs, error);
}

// Sends the account's stored notices on the socket; the unsent rest stays.
bool flushAccount(Game& g, int socket, int64_t account) {
    FileSystem& fs = g.platform.files();
    const std::string path = lobbyNoticePath(g, account);
    // No file means that nothing is waiting, which counts as success.
    if (!fs.exists(path)) return true;
    IniFile ini;
    if (!ini.open(fs, path)) return false;
    const std::vector<StoredNotice> list = readNotices(ini);
    std::vector<StoredNotice> rest;
    bool failed = false;
    for (const StoredNotice& n : list) {
        // After the first failed send the remaining notices are kept unsent, so their order
        // survives for the next flush. Invalid rows met before that are neither sent nor kept.
        if (failed) {
            rest.push_back(n);
        } else if (noticeValid(n) && !sendNotice(g, socket, n.code, n.high, n.low)) {
            failed = true;
            rest.push_back(n);
        }
    }
    writeNotices(ini, rest);
    std::string error;
    // True says that the file was saved, not that everything was sent; the unsent notices are in
    // that file.
    return ini.save(fs, error);
}

// Writes the lobby as the member in seat pos may see it. The caller has to check slot and seat
// first, because both are used as indexes here without a test.
void writeSnapshot(Game& g, int slot, int pos, ByteBuffer& b) {
    const obj_ServerController& s = sv(g);
    const size_t l = size_t(slot);
    const int roster = s.ServerLobbyRosterCountAR[l];
    int ready = 0;
    for (int q = 0; q < roster; ++q) ready += s.ServerLobbyReadyAR[l][size_t(q)] ? 1 : 0;
    const int64_t viewer = s.ServerLobbyAccountAR[l][size_t(pos)];
    // Plain numbers in a fixed order, with flags as 0 or 1. The fourth tells the viewer whether it
    // is the creator, and the roster count also says how many seat rows follow the name.
    const uint32_t fields[] = {s.ServerLobbyIDHighAR[l],
                               s.ServerLobbyIDLowAR[l],
                               uint32_t(pos),
                               viewer > 0 && viewer == s.ServerLobbyCreatorAccountAR[l] ? 1u : 0u,
                               uint32_t(s.ServerLobbyTimeDaysAR[l]),
                               s.ServerLobbyNPCsAR[l] ? 1u : 0u,
                               uint32_t(s.ServerLobbyVisibilityAR[l]),
                               uint32_t(roster),
                               uint32_t(ready),
                               uint32_t(s.ServerLobbyWaitDaysAR[l]),
                               s.ServerLobbyAllowShortAR[l] ? 1u : 0u,
                               s.ServerLobbyAllowSoloNPCAR[l] ? 1u : 0u,
                               s.ServerLobbyAutoStartAR[l] ? 1u : 0u,
                               uint32_t(s.ServerLobbyAutoStartMinHumansAR[l]),
                               uint32_t(s.ServerLobbyExpiryStageAR[l]),
                               uint32_t(s.ServerLobbySizeAR[l]),
                               s.ServerLobbyPublishedAR[l] ? 1u : 0u};
    for (uint32_t f : fields) b.writeU32(f);
    b.writeText(s.ServerLobbyNameAR[l]);
    const bool showAll = s.ServerLobbyVisibilityAR[l] == 2;
    for (int q = 0; q < roster; ++q) {
        const size_t k = size_t(q);
        // Members always see their own race and name; those of others appear only at visibility 2.
        // Hidden values go out as 0 and an empty text, so each row keeps the same fields.
        const bool shown = showAll || q == pos;
        b.writeU32(s.ServerLobbyPeerAR[l][k] >= 0 ? 1 : 0);
        b.writeU32(s.ServerLobbyReadyAR[l][k] ? 1 : 0);
        b.writeU32(shown ? uint32_t(s.ServerLobbyRaceAR[l][k]) : 0);
        b.writeText(shown ? s.ServerLobbyNameSeatAR[l][k] : std::string());
    }
}

}  // namespace

std::string lobbyNoticePath(Game& g, int64_t account) {
    return pathJoin(sv(g).SaveRoot, "LobbyNotices_" + std::to_string(account) + ".ini");
}

ByteBuffer scr_ServerLobbyDirectoryPacket(Game& g) {
    const obj_ServerController& s = sv(g);
    ByteBuffer b = scr_NetworkPacket(g, kMessageLobbyList);
    const size_t countAt = b.size();
    // The number of rows is known only after the loop, so a zero holds its place and is patched at
    // the end.
    b.writeU32(0);
    uint32_t count = 0;
    for (int l = 0; l < kServerLobbyCapacity; ++l) {
        const size_t k = size_t(l);
        if (!lobbyOpen(g, l) || !s.ServerLobbyPublishedAR[k]) continue;
        const int roster = s.ServerLobbyRosterCountAR[k];
        // A first seat with account 0 is still part of the roster but holds nobody. A roster of 3
        // with such a seat is listed as 2 players.
        const bool emptyFirst = roster > 0 && s.ServerLobbyAccountAR[k][0] == 0;
        lobbyListRowWrite(
            b, {s.ServerLobbyIDHighAR[k], s.ServerLobbyIDLowAR[k],
                uint32_t(roster - (emptyFirst ? 1 : 0)),
                uint32_t(lobbyCapacity(s.ServerLobbySizeAR[k])), uint32_t(s.ServerLobbySizeAR[k]),
                uint32_t(s.ServerLobbyTimeDaysAR[k]), s.ServerLobbyNameAR[k]});
        ++count;
    }
    (void)b.patchU32(countAt, count);
    return b;
}

ByteBuffer scr_ServerLobbyMembershipPacket(Game& g, int64_t account) {
    const obj_ServerController& s = sv(g);
    ByteBuffer b = scr_NetworkPacket(g, kMessageMembershipList);
    const size_t countAt = b.size();
    b.writeU32(0);
    uint32_t count = 0;
    // An account of 0 or less skips the loop and yields a valid packet with no rows.
    for (int l = 0; l < kServerLobbyCapacity && account > 0; ++l) {
        const size_t k = size_t(l);
        if (!lobbyOpen(g, l)) continue;
        // The seat may be held under a different account than the one asking, so it is looked up
        // per lobby and the roster is searched for that one.
        const int64_t seat =
            lobbySeatAccount(g, s.ServerLobbyIDHighAR[k], s.ServerLobbyIDLowAR[k], account);
        if (seat <= 0) continue;
        bool member = false;
        for (int q = 0; q < s.ServerLobbyRosterCountAR[k]; ++q)
            member = member || s.ServerLobbyAccountAR[k][size_t(q)] == seat;
        if (!member) continue;
        b.writeU32(s.ServerLobbyIDHighAR[k]);
        b.writeU32(s.ServerLobbyIDLowAR[k]);
        b.writeText(s.ServerLobbyNameAR[k]);
        ++count;
    }
    (void)b.patchU32(countAt, count);
    return b;
}

bool scr_ServerLobbySnapshot(Game& g, int slot, int peer, ByteBuffer& out) {
    const obj_ServerController& s = sv(g);
    if (!s.DirectoryHostActive || slot < 0 || slot >= kServerLobbyCapacity ||
        !s.ServerLobbyUsedAR[size_t(slot)] || peer < 0 || peer >= kPeerSlotCount)
        return false;
    const int pos = s.PeerLobbySeatAR[size_t(peer)];
    // Peer and seat must name each other; a leftover link on one side alone gets no snapshot. The
    // output buffer is untouched on failure.
    if (s.PeerLobbyAR[size_t(peer)] != slot || pos < 0 ||
        pos >= s.ServerLobbyRosterCountAR[size_t(slot)] ||
        s.ServerLobbyPeerAR[size_t(slot)][size_t(pos)] != peer)
        return false;
    out = scr_NetworkPacket(g, kMessageLobbySnapshot);
    writeSnapshot(g, slot, pos, out);
    return true;
}

bool scr_ServerLobbyBroadcast(Game& g, int slot) {
    const obj_ServerController& s = sv(g);
    if (!s.DirectoryHostActive || slot < 0 || slot >= kServerLobbyCapacity ||
        !s.ServerLobbyUsedAR[size_t(slot)])
        return false;
    for (int q = 0; q < s.ServerLobbyRosterCountAR[size_t(slot)]; ++q) {
        const int peer = s.ServerLobbyPeerAR[size_t(slot)][size_t(q)];
        if (!lobbyPeerLive(g, peer)) continue;
        // Each member gets a packet of its own, because the contents depend on who looks. A member
        // who is away or whose send fails does not stop the others, and the result is still true.
        ByteBuffer b;
        if (scr_ServerLobbySnapshot(g, slot, peer, b))
            (void)scr_NetworkSend(g, s.PeerSocketAR[size_t(peer)], b);
    }
    return true;
}

bool scr_ServerLobbyNotice(Game& g, int64_t account, int peer, int code, uint32_t high,
                           uint32_t low) {
    const obj_ServerController& s = sv(g);
    if (!s.DirectoryHostActive || !s.SaveReady || account <= 0 || code < 1 || code > 3 ||
        high == 0 || low == 0)
        return false;
    // The event is written before any delivery, so the outside notifier gets it whether the notice
    // is sent or stored.
    writeEvent(g, account, code, high, low);
    // The peer must be verified under this very account, as its slot may have passed to someone
    // else. If any test or the send fails, the notice is stored instead of lost.
    if (lobbyPeerLive(g, peer) && s.PeerAuthStateAR[size_t(peer)] == 4 &&
        s.PeerAuthAccountIDAR[size_t(peer)] == account &&
        sendNotice(g, s.PeerSocketAR[size_t(peer)], code, high, low))
        return true;
    return storeNotice(g, account, code, high, low);
}

bool scr_ServerLobbyNoticeFlush(Game& g, int peer) {
    const obj_ServerController& s = sv(g);
    if (!s.DirectoryHostActive || !s.SaveReady || !lobbyPeerLive(g, peer) ||
        s.PeerAuthStateAR[size_t(peer)] != 4 || s.PeerAuthAccountIDAR[size_t(peer)] <= 0)
        return false;
    const int socket = s.PeerSocketAR[size_t(peer)];
    const int64_t account = s.PeerAuthAccountIDAR[size_t(peer)];
    bool ok = flushAccount(g, socket, account);
    // A private directory's guest also receives what waits for the seats it acts for.
    if (s.PrivateDirectoryHostActive) {
        for (int64_t seat : privateDirectorySeatAccountsOfGuest(g, account))
            if (seat > 0 && seat != account) ok = flushAccount(g, socket, seat) && ok;
    }
    return ok;
}
