#include "directory/private_directory_pairing.h"

#include <algorithm>
#include <vector>

#include "directory/lobby_messages.h"
#include "directory/private_directory_admission.h"
#include "game.h"
#include "host/device_pairing.h"
#include "host/directory_deferred.h"
#include "host/network_lifecycle.h"
#include "host/server_work.h"
#include "net/network_dispatcher.h"

bool scr_PrivateDirectorySelectSeat(Game& g) {
    obj_ServerController& s = g.ServerController;
    const bool had = s.PrivateDirectoryCodeSeat.has_value();
    int startLobby = 0, startSeat = 0;
    if (had && s.PrivateDirectoryCodeSeat->Lobby) {
        if (auto at = scr_PrivateDirectoryPendingSeat(g, s.PrivateDirectoryCodeSeat->High,
                                                      s.PrivateDirectoryCodeSeat->Low,
                                                      s.PrivateDirectoryCodeSeat->SeatHigh)) {
            startLobby = at->lobby;
            startSeat = at->seat + 1;
        }
    }
    privatePairHideCode(s);
    for (int pass = 0; pass < 2; ++pass) {
        for (int l = startLobby; l < kServerLobbyCapacity; ++l) {
            const size_t li = size_t(l);
            if (!s.ServerLobbyUsedAR[li] || scr_DirectoryStartupLobby(g, l)) continue;
            const int roster = std::clamp(s.ServerLobbyRosterCountAR[li], 0, kServerLobbySeatRows);
            for (int q = l == startLobby ? startSeat : 0; q < roster; ++q) {
                const int64_t account = s.ServerLobbyAccountAR[li][size_t(q)];
                if (account <= 0) continue;
                s.PrivateDirectoryCodeSeat = PrivateDirectoryCodeSeatRef{
                    true, s.ServerLobbyIDHighAR[li], s.ServerLobbyIDLowAR[li], account, 0};
                s.PrivatePairSeat = q;
                return true;
            }
        }
        if (!had) break;
        startLobby = startSeat = 0;
    }
    s.PrivateDirectoryCodeSeat.reset();
    s.PrivatePairSeat = -1;
    return false;
}

std::string privateDirectoryIssueSelected(Game& g, bool recovery) {
    const obj_ServerController& s = g.ServerController;
    if (!s.PrivateDirectoryCodeSeat || !s.PrivateDirectoryCodeSeat->Lobby) return "";
    const PrivateDirectoryCodeSeatRef seat = *s.PrivateDirectoryCodeSeat;
    if (!scr_PrivateDirectoryPendingSeat(g, seat.High, seat.Low, seat.SeatHigh)) return "";
    return scr_PrivateSeatIssueCode(g, seat.High, seat.Low, seat.SeatHigh, 0, recovery);
}

int scr_PrivateDirectoryRedeem(Game& g, const PrivatePairGrant& grant, const std::string& key,
                               const std::string& nonce, int socket) {
    obj_ServerController& s = g.ServerController;
    if (scr_ServerWorldBusy(g)) return 0;
    const uint32_t high = grant.high, low = grant.low;
    // Campaign seats are paired through their lobby seat before the start; a started seat's
    // account is not looked up here.
    if (grant.seat_low != 0) return 0;
    const int64_t account = grant.seat_high;
    const std::optional<PrivateDirectoryLobbySeat> seat =
        scr_PrivateDirectoryPendingSeat(g, high, low, account);
    if (!seat) return 0;
    for (int p = 0; p < kPeerSlotCount; ++p) {
        const size_t k = size_t(p);
        if (s.PeerSocketAR[k] >= 0 && s.PeerCampaignHighAR[k] == high &&
            s.PeerCampaignLowAR[k] == low && s.PeerCampaignAccountAR[k] == account)
            return 2;
    }
    const int64_t guest = scr_PrivateDirectoryPrincipal(g, key);
    if (guest <= 0) return 0;
    const int64_t acting = scr_PrivateDirectorySeatAccount(g, high, low, guest);
    // A device acts for one seat per galaxy.
    if (acting > 0 && acting != account && scr_PrivateDirectoryPendingSeat(g, high, low, acting))
        return 0;
    std::optional<nlohmann::json> bindings = scr_PrivateDirectorySeatBindings(g, high, low);
    if (!bindings) return 0;
    for (const nlohmann::json& e : *bindings)
        if (!bindingShaped(e)) return 0;
    nlohmann::json* binding = nullptr;
    for (nlohmann::json& e : *bindings)
        if (jsonId(e["account"]) == account) binding = &e;
    if (!binding) {
        bindings->push_back({{"account", account}, {"guests", nlohmann::json::array({account})}});
        binding = &bindings->back();
    }
    nlohmann::json& guests = (*binding)["guests"];
    if (grant.recovery) {
        guests = nlohmann::json::array({guest});
    } else if (std::none_of(guests.begin(), guests.end(),
                            [guest](const nlohmann::json& v) { return jsonId(v) == guest; })) {
        if (guests.size() >= kBindingGuestLimit) return 0;
        guests.push_back(guest);
    }
    if (!scr_PrivateSeatConsumeCode(g, grant.code, high, low, grant.seat_high, grant.seat_low))
        return 0;
    if (!scr_PrivateDirectoryWriteBindings(g, scr_PrivateDirectoryPendingDevicePath(g, high, low),
                                           *bindings))
        return 0;
    if (grant.recovery) {
        const size_t l = size_t(seat->lobby), q = size_t(seat->seat);
        const int held = s.ServerLobbyPeerAR[l][q];
        if (held >= 0 && held < kPeerSlotCount) {
            s.ServerLobbyPeerAR[l][q] = -1;
            s.PeerLobbyAR[size_t(held)] = -1;
            scr_NetworkDisconnect(g, held);
        }
        (void)scr_ServerLobbyBroadcast(g, seat->lobby);
    }
    if (s.PrivatePairDisplay == grant.code) privatePairHideCode(s);
    PrivatePairReplay route;
    route.socket = socket;
    route.code = grant.code;
    route.nonce = nonce;
    route.key = key;
    route.kind = 3;
    route.identity_high = uint32_t(grant.seat_high);
    route.identity_low = uint32_t(grant.seat_low);
    if (!scr_PrivatePairSendRoute(g, route, high, low)) return 0;
    const int peer = networkPeerSlotOf(g, socket);
    return peer >= 0 && scr_PrivateDirectoryChallenge(g, peer) ? 1 : 0;
}

std::vector<int64_t> privateDirectorySeatAccountsOfGuest(Game& g, int64_t guest) {
    const obj_ServerController& s = g.ServerController;
    std::vector<int64_t> out;
    if (!s.PrivateDirectoryHostActive || guest <= 0) return out;
    const auto add = [&](uint32_t high, uint32_t low) {
        const int64_t account = scr_PrivateDirectorySeatAccount(g, high, low, guest);
        if (account > 0 && account != guest &&
            std::find(out.begin(), out.end(), account) == out.end())
            out.push_back(account);
    };
    for (int l = 0; l < kServerLobbyCapacity; ++l) {
        if (s.ServerLobbyUsedAR[size_t(l)] && !scr_DirectoryStartupLobby(g, l))
            add(s.ServerLobbyIDHighAR[size_t(l)], s.ServerLobbyIDLowAR[size_t(l)]);
    }
    for (int r = 0; r < s.DirectoryDeadlineCount && size_t(r) < s.DirectoryDeadlineHighAR.size();
         ++r)
        add(s.DirectoryDeadlineHighAR[size_t(r)], s.DirectoryDeadlineLowAR[size_t(r)]);
    return out;
}

void registerPrivateDirectoryPairing(Game& g) {
    g.ServerController.DirectoryPrivateSeamsSet.seatAccountsOfGuest =
        privateDirectorySeatAccountsOfGuest;
}
