/*
 * Admits a device to a private directory by a signed challenge, and keeps the bindings that say
 * which seat account a guest id acts for in a galaxy. A challenge stores a nonce, a deadline and
 * state 5 in the peer's slot of the server controller, and the proof handler accepts a message
 * just in that state, so the challenge has to come first. The rest works on files: lobby bindings
 * are looked up, released, moved into the campaign folder or retired, and pairing codes and lobby
 * notices are dropped along with them. Most helpers answer false or 0 when a binding list cannot
 * be used.
 */
#include "directory/private_directory_admission.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "directory/lobby_messages.h"
#include "directory/lobby_table.h"
#include "game.h"
#include "host/directory_deferred.h"
#include "host/network_lifecycle.h"
#include "net/field_message.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "platform/byte_buffer.h"
#include "platform/ini.h"
#include "storage/data_root.h"
#include "storage/private_seat_files.h"
#include "storage/private_seat_keys.h"

namespace {

// NextPeerAuthKey returns to 1 once this value has been handed out, so keys stay between 1 and
// 2000000000 and a key can recur after a full round.
constexpr int kPeerAuthKeyLimit = 2000000000;
// Upper bound on the rows read from one notice file, so a huge stored Count cannot stretch the
// loop.
constexpr int kNoticeRowLimit = 256;

int64_t now(Game& g) {
    return g.platform.clock().runMs();
}

bool sendAccepted(Game& g, int socket, bool accepted) {
    return networkSendFields(g, socket, kMessageDirectoryAccepted, {accepted ? 1u : 0u});
}

// Reads binding["guests"] without a check, so the caller must have passed the element through
// bindingShaped first.
bool guestsHold(const nlohmann::json& binding, int64_t id) {
    for (const nlohmann::json& v : binding["guests"]) {
        if (jsonId(v) == id) return true;
    }
    return false;
}

}  // namespace

int64_t jsonId(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The round trip through int64_t rejects fractions: 7.0 becomes 7, while 7.5 truncates to
        // 7, differs from itself and falls through to -1.
        if (d == double(int64_t(d))) return int64_t(d);
    }
    return -1;
}

bool bindingShaped(const nlohmann::json& e) {
    // The order matters: contains and the lookup of guests run once the element is known to be an
    // object holding that key. Indexing a const json object with a missing key is undefined, so
    // callers check this before reading either field. The type of account is left open; jsonId
    // turns an unusable one into -1.
    return e.is_object() && e.contains("account") && e.contains("guests") && e["guests"].is_array();
}

bool scr_PrivateDirectoryChallenge(Game& g, int peer) {
    obj_ServerController& s = g.ServerController;
    if (peer < 0 || peer >= kPeerSlotCount) return false;
    const size_t p = size_t(peer);
    const std::string nonce = scr_PrivateSeatNonce(g);
    // Checked before any slot is written, so a malformed nonce leaves the peer's earlier state and
    // the key counter as they were.
    if (!scr_PrivateSeatHex(nonce, kNonceDigits)) return false;
    s.PeerAuthKeyAR[p] = s.NextPeerAuthKey;
    s.NextPeerAuthKey = s.NextPeerAuthKey >= kPeerAuthKeyLimit ? 1 : s.NextPeerAuthKey + 1;
    s.PeerAuthChallengeIDAR[p] = nonce;
    s.PeerAuthAccountIDAR[p] = 0;
    s.PeerAuthDeadlineMSAR[p] = now(g) + kPrivateDirectoryProofWindowMS;
    // State 5 marks an open challenge. It is set before the packet goes out, so the slot is ready
    // when the proof arrives.
    s.PeerAuthStateAR[p] = 5;
    ByteBuffer b = scr_NetworkPacket(g, kMessageDirectoryChallenge);
    scr_PrivateSeatWriteText(b, nonce);
    return scr_NetworkSend(g, s.PeerSocketAR[p], b);
}

void scr_PrivateDirectoryAcceptProof(Game& g, int peer, const uint8_t* message, size_t size) {
    obj_ServerController& s = g.ServerController;
    if (peer < 0 || peer >= kPeerSlotCount) return;
    const size_t p = size_t(peer);
    if (!s.PrivateDirectoryHostActive || s.PeerAuthStateAR[p] != 5) return;
    // Copied before the slot is cleared, because the signature is verified against this nonce
    // further down.
    const std::string nonce = s.PeerAuthChallengeIDAR[p];
    s.PeerAuthChallengeIDAR[p].clear();
    // Judged once: a second proof for this challenge finds the state taken.
    s.PeerAuthStateAR[p] = -2;
    const std::optional<DirectoryProofFields> proof = readDirectoryProof(message, size);
    // The deadline itself is already late: with a window of 15000 ms, a proof judged 14999 ms
    // after the challenge is in time and one at 15000 ms is not.
    const bool inTime = now(g) < s.PeerAuthDeadlineMSAR[p];
    const bool holds =
        proof && inTime &&
        scr_PrivateSeatVerify(g, proof->key, scr_PrivateDirectorySigningNonce(g, nonce),
                              proof->signature);
    // The guest id is derived from the key once the signature holds, so 0 stands for every kind of
    // refusal in the test below.
    const int64_t guest = holds ? scr_PrivateDirectoryPrincipal(g, proof->key) : 0;
    // The verdict is sent before the peer is marked as admitted. A valid proof whose verdict
    // cannot be sent is therefore refused too, and the slot stays at -2.
    const bool sent = sendAccepted(g, s.PeerSocketAR[p], guest > 0);
    if (!sent || guest <= 0) {
        g.platform.log().debug("QVNet private admission refused peer=" + std::to_string(peer) +
                               (inTime ? "" : " late"));
        scr_NetworkDisconnect(g, peer);
        return;
    }
    // State 4 marks an admitted peer, and the account id is written before it, so the state is not
    // set while the id is still 0.
    s.PrivateDirectoryOriginalGuestAR[p] = guest;
    s.PeerAuthAccountIDAR[p] = guest;
    s.PeerAuthStateAR[p] = 4;
    s.PeerAuthDeadlineMSAR[p] = 0;
    // Admitted now: it stops counting against its address's limit of waiting connections.
    g.platform.sockets().admit(s.PeerSocketAR[p]);
    g.platform.log().debug("QVNet private admission peer=" + std::to_string(peer) +
                           " guest=" + std::to_string(guest));
    (void)scr_ServerLobbyNoticeFlush(g, peer);
}

// Example with one binding of account 10 and guests [10, 20]: ids 10 and 20 both give 10, and an
// unlisted 40 gives itself. After a recovery leaves guests [30], id 30 gives 10 and id 10 gives 0.
int64_t scr_PrivateDirectorySeatAccount(Game& g, uint32_t high, uint32_t low, int64_t id) {
    if (!g.ServerController.PrivateDirectoryHostActive) return id;
    const std::optional<nlohmann::json> bindings = scr_PrivateDirectorySeatBindings(g, high, low);
    if (!bindings) return 0;
    int64_t answer = id;
    for (const nlohmann::json& e : *bindings) {
        if (!bindingShaped(e)) return 0;
        const int64_t account = jsonId(e["account"]);
        // A device replaced by a recovery code still names the seat's account, but acts for
        // nobody in this galaxy.
        if (account == id) answer = 0;
        // The scan goes on after the answer was set to 0, since a later binding may still list the
        // id as a guest, and that match wins.
        if (guestsHold(e, id)) return account;
    }
    return answer;
}

std::optional<PrivateDirectoryLobbySeat> scr_PrivateDirectoryPendingSeat(Game& g, uint32_t high,
                                                                         uint32_t low,
                                                                         int64_t account) {
    if (account <= 0) return std::nullopt;
    const int lobby = lobbyFind(g, high, low);
    // A lobby being started is closed: its seats can no longer be paired or redeemed.
    if (lobby < 0 || scr_DirectoryStartupLobby(g, lobby)) return std::nullopt;
    const obj_ServerController& s = g.ServerController;
    const size_t l = size_t(lobby);
    // The stored count is clamped to the table's width, so it cannot lead the loop past the seat
    // arrays.
    const int roster = std::clamp(s.ServerLobbyRosterCountAR[l], 0, kServerLobbySeatRows);
    for (int q = 0; q < roster; ++q) {
        if (s.ServerLobbyAccountAR[l][size_t(q)] == account)
            return PrivateDirectoryLobbySeat{lobby, q};
    }
    return std::nullopt;
}

bool scr_PrivateDirectoryForgetPendingCodes(Game& g, uint32_t high, uint32_t low, int64_t account) {
    obj_ServerController& s = g.ServerController;
    // The selected seat is dropped as well when it is one of the lobby seats concerned, so no new
    // code can be issued for it from a stale selection. For a lobby seat SeatHigh holds the
    // account.
    const auto& seat = s.PrivateDirectoryCodeSeat;
    if (seat && seat->Lobby && seat->High == high && seat->Low == low &&
        (account == 0 || seat->SeatHigh == account)) {
        s.PrivateDirectoryCodeSeat.reset();
        s.PrivatePairSeat = -1;
    }
    const std::string path = scr_PrivateSeatCodePath(g, high, low, true);
    if (!g.platform.files().entryExists(path)) return true;
    std::vector<PrivatePairGrant> kept;
    for (PrivatePairGrant& grant : scr_PrivateSeatReadCodes(g, path, high, low, true)) {
        // With account 0 this test fails for every grant, so nothing is kept and an empty list is
        // written. With account 10, grants for other accounts survive unchanged.
        if (account != 0 && grant.seat_high != account) {
            kept.push_back(std::move(grant));
        } else if (!s.PrivatePairDisplay.empty() && grant.code == s.PrivatePairDisplay) {
            s.PrivatePairDisplay.clear();
        }
    }
    return scr_PrivateSeatWriteCodes(g, path, kept);
}

// Three outcomes: an unbound seat needs just its codes forgotten, whatever force says; a bound
// seat without force is refused and left untouched; a bound seat with force loses its codes and
// then its binding.
bool scr_PrivateDirectoryReleasePendingSeat(Game& g, uint32_t high, uint32_t low, int64_t account,
                                            bool force) {
    const std::optional<nlohmann::json> bindings = scr_PrivateDirectorySeatBindings(g, high, low);
    if (!bindings) return false;
    nlohmann::json kept = nlohmann::json::array();
    bool bound = false;
    for (const nlohmann::json& e : *bindings) {
        // A single malformed element refuses the release before anything is written, so the
        // rewrite below cannot drop an entry it did not understand.
        if (!bindingShaped(e)) return false;
        if (jsonId(e["account"]) == account) {
            bound = true;
        } else {
            kept.push_back(e);
        }
    }
    if (!bound) return scr_PrivateDirectoryForgetPendingCodes(g, high, low, account);
    // A lost connection keeps a bound seat: only the player's own leave gives it up.
    if (!force || !scr_PrivateDirectoryForgetPendingCodes(g, high, low, account)) return false;
    return scr_PrivateDirectoryWriteBindings(g, scr_PrivateDirectoryPendingDevicePath(g, high, low),
                                             kept);
}

bool scr_PrivateDirectoryArchiveWithCampaign(Game& g, uint32_t high, uint32_t low) {
    FileSystem& fs = g.platform.files();
    const std::string lobbyPath = scr_PrivateDirectoryPendingDevicePath(g, high, low);
    if (!fs.entryExists(lobbyPath)) return true;
    const std::optional<nlohmann::json> bindings = scr_PrivateDirectorySeatBindings(g, high, low);
    if (!bindings) return false;
    const std::string target =
        pathJoin(pathJoin(g.ServerController.SaveRoot, saveCampaignFolderName(high, low)),
                 kDirectorySeatDevicesFile);
    // The copy in the campaign folder is written before the lobby file is removed. If the write
    // fails, the lobby file is still there and the move can be tried again.
    if (!scr_PrivateDirectoryWriteBindings(g, target, *bindings, false)) return false;
    (void)fs.removeFile(lobbyPath);
    // Success is judged by the file being gone, not by what the removal returned.
    return !fs.entryExists(lobbyPath);
}

void scr_PrivateDirectoryClearLobbyNotices(Game& g, uint32_t high, uint32_t low) {
    FileSystem& fs = g.platform.files();
    const std::string root = g.ServerController.SaveRoot;
    // The listing closes before any file is opened.
    std::vector<std::string> names;
    for (std::string n = fs.findFirst(pathJoin(root, "LobbyNotices_*.ini")); !n.empty();
         n = fs.findNext()) {
        names.push_back(n);
    }
    fs.findClose();
    for (const std::string& name : names) {
        const std::string path = pathJoin(root, name);
        IniFile ini;
        if (!ini.open(fs, path)) continue;
        const double stored = ini.readReal("Notice", "Count", 0);
        // The value is clamped as a double first, because converting an out-of-range double to int
        // is undefined; a NaN or infinite count becomes 0. A stored 1e9 thus turns into 1000000
        // and then 256.
        const int count = std::clamp(std::isfinite(stored) ? int(std::clamp(stored, -1.0, 1e6)) : 0,
                                     0, kNoticeRowLimit);
        int kept = 0;
        for (int row = 0; row < count; ++row) {
            const std::string r = std::to_string(row);
            const std::string h = ini.readString("Notice", "High" + r, "");
            const std::string l = ini.readString("Notice", "Low" + r, "");
            // The NAN default makes a missing key unequal to any id, so an incomplete row is not
            // taken for galaxy 0-0.
            if (ini.readReal("Notice", "High" + r, NAN) == double(high) &&
                ini.readReal("Notice", "Low" + r, NAN) == double(low)) {
                continue;
            }
            // Kept rows slide down over dropped ones. With three rows and a match at row 1, row 2
            // is copied to row 1, kept ends at 2, the old row 2 is deleted and Count becomes 2.
            // Since kept is never above row, no unread row is overwritten.
            if (kept != row) {
                const std::string k = std::to_string(kept);
                ini.writeString("Notice", "High" + k, h);
                ini.writeString("Notice", "Low" + k, l);
                ini.writeString("Notice", "Code" + k, ini.readString("Notice", "Code" + r, ""));
            }
            ++kept;
        }
        if (kept == count) continue;
        for (int pos = kept; pos < count; ++pos) {
            const std::string k = std::to_string(pos);
            ini.deleteKey("Notice", "High" + k);
            ini.deleteKey("Notice", "Low" + k);
            ini.deleteKey("Notice", "Code" + k);
        }
        ini.writeReal("Notice", "Count", kept);
        (void)ini.close(fs);
    }
}

std::vector<NetworkHandlerRow> privateDirectoryHandlers() {
    return {{NetworkRole::PrivateDirectory, kMessageDirectoryProof,
             [](Game& gg, const NetworkMessage& m) {
                 scr_PrivateDirectoryAcceptProof(gg, m.peer, m.data, m.size);
             }}};
}

bool privateDirectoryRetirePendingBindings(Game& g, uint32_t high, uint32_t low) {
    return scr_PrivateDirectoryWriteBindings(g, scr_PrivateDirectoryPendingDevicePath(g, high, low),
                                             nlohmann::json::array(), true);
}
