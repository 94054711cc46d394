/*
 * Steps a selection through the account seats of open lobbies and then of stored campaigns, has a
 * code issued for the selected seat, and turns a presented grant into a binding between a device's
 * guest id and the seat's account. The selection lives in PrivateDirectoryCodeSeat on the server
 * controller; issuing and redeeming look the seat up again, since it may have changed hands. Both
 * seat kinds share one shape: a lobby seat carries its account in the high half and 0 in the low
 * half, a campaign seat two positive opaque halves. Redeeming ends by sending the route and
 * opening an admission challenge.
 */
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
#include "sim/world_state.h"
#include "storage/campaign_probe.h"

namespace {

// A seat of a stored campaign held by an account (identity kind 3).
struct CampaignSeat {
    // Counted from 1 by the selection code, which starts a campaign at slot 1 and stores slot - 1
    // in PrivatePairSeat.
    int slot = 0;
    int64_t account = 0;
    int64_t opaqueHigh = 0, opaqueLow = 0;
    std::string player, galaxy;
};

// The account seats of a campaign's newest checkpoint, read once, that a code can name: a
// zero opaque half would read as a lobby seat in the code files.
std::vector<CampaignSeat> campaignSeats(Game& g, uint32_t high, uint32_t low) {
    std::vector<CampaignSeat> out;
    for (ProbedAccountSeat& seat : saveProbeAccountSeats(g, high, low)) {
        if (!(seat.opaqueHigh > 0) || !(seat.opaqueLow > 0)) continue;
        // The galaxy name is read from the server controller after the probe call has run, and
        // every seat of the campaign gets the same one.
        out.push_back(CampaignSeat{seat.slot, int64_t(seat.account), int64_t(seat.opaqueHigh),
                                   int64_t(seat.opaqueLow), std::move(seat.name),
                                   g.ServerController.RoutedCampaignName});
    }
    return out;
}

std::optional<CampaignSeat> campaignSeatOfOpaque(Game& g, uint32_t high, uint32_t low,
                                                 int64_t opaqueHigh, int64_t opaqueLow) {
    // Returns a copy, as the list lives no longer than this loop.
    for (CampaignSeat& seat : campaignSeats(g, high, low))
        if (seat.opaqueHigh == opaqueHigh && seat.opaqueLow == opaqueLow) return seat;
    return std::nullopt;
}

// The count is held to the shorter of the two id arrays, so a row index below it is valid in both.
int deadlineRows(const obj_ServerController& s) {
    return std::clamp(
        s.DirectoryDeadlineCount, 0,
        int(std::min(s.DirectoryDeadlineHighAR.size(), s.DirectoryDeadlineLowAR.size())));
}

// startSeat applies to the first lobby alone: from lobby 2, seat 3, the scan reads lobby 2 from
// seat 3 and lobby 3 from seat 0. A startLobby of kServerLobbyCapacity skips lobbies altogether.
// When nothing is found, the selection is left as it was.
bool selectLobbySeat(Game& g, int startLobby, int startSeat) {
    obj_ServerController& s = g.ServerController;
    for (int l = startLobby; l < kServerLobbyCapacity; ++l) {
        const size_t li = size_t(l);
        if (!s.ServerLobbyUsedAR[li] || scr_DirectoryStartupLobby(g, l)) continue;
        const int roster = std::clamp(s.ServerLobbyRosterCountAR[li], 0, kServerLobbySeatRows);
        for (int q = l == startLobby ? startSeat : 0; q < roster; ++q) {
            const int64_t account = s.ServerLobbyAccountAR[li][size_t(q)];
            if (account <= 0) continue;
            // The 0 after the account is the low half, which marks the seat as a lobby seat when
            // its code is redeemed.
            s.PrivateDirectoryCodeSeat =
                PrivateDirectoryCodeSeatRef{true,
                                            s.ServerLobbyIDHighAR[li],
                                            s.ServerLobbyIDLowAR[li],
                                            account,
                                            0,
                                            l,
                                            q,
                                            account,
                                            s.ServerLobbyNameSeatAR[li][size_t(q)],
                                            s.ServerLobbyNameAR[li]};
            s.PrivatePairSeat = q;
            return true;
        }
    }
    return false;
}

bool selectCampaignSeat(Game& g, int startRow, int startSlot) {
    obj_ServerController& s = g.ServerController;
    for (int r = startRow; r < deadlineRows(s); ++r) {
        const uint32_t high = s.DirectoryDeadlineHighAR[size_t(r)];
        const uint32_t low = s.DirectoryDeadlineLowAR[size_t(r)];
        // Just the starting row resumes in the middle; later campaigns begin at slot 1.
        const int firstSlot = r == startRow ? startSlot : 1;
        for (const CampaignSeat& seat : campaignSeats(g, high, low)) {
            if (seat.slot < firstSlot) continue;
            s.PrivateDirectoryCodeSeat = PrivateDirectoryCodeSeatRef{
                false, high,      low,          seat.opaqueHigh, seat.opaqueLow,
                r,     seat.slot, seat.account, seat.player,     seat.galaxy};
            s.PrivatePairSeat = seat.slot - 1;
            return true;
        }
    }
    return false;
}

}  // namespace

bool scr_PrivateDirectorySelectSeat(Game& g) {
    obj_ServerController& s = g.ServerController;
    // Copied because the selectors and resets below overwrite the stored selection.
    const std::optional<PrivateDirectoryCodeSeatRef> current = s.PrivateDirectoryCodeSeat;
    int startLobby = 0, startSeat = 0, startRow = 0, startSlot = 1;
    if (current && current->Lobby) {
        // The lobby seat is found again by its account, because its position may have moved. If it
        // is gone, the search starts over at the first lobby.
        if (auto at = scr_PrivateDirectoryPendingSeat(g, current->High, current->Low,
                                                      current->SeatHigh)) {
            startLobby = at->lobby;
            startSeat = at->seat + 1;
        }
    } else if (current) {
        // Campaign seats follow every lobby seat.
        startLobby = kServerLobbyCapacity;
        startRow = current->Row;
        startSlot = current->Slot + 1;
    }
    // A code on display was issued for an earlier selection, so it is hidden before the selection
    // moves on.
    privatePairHideCode(s);
    // The first pass looks behind the current seat, the second wraps to the start. With lobby 0
    // holding seats 0 and 1 and one campaign seat, the steps go seat 0, seat 1, campaign seat,
    // seat 0. A lone seat is selected again by the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        if (selectLobbySeat(g, startLobby, startSeat)) return true;
        s.PrivateDirectoryCodeSeat.reset();
        s.PrivatePairSeat = -1;
        if (selectCampaignSeat(g, startRow, startSlot)) return true;
        // With nothing selected, the first pass already began at the very start, so a second would
        // find the same nothing.
        if (!current) break;
        startLobby = startSeat = startRow = 0;
        startSlot = 1;
    }
    s.PrivateDirectoryCodeSeat.reset();
    s.PrivatePairSeat = -1;
    return false;
}

// Returns an empty string when nothing is selected or the selected seat no longer stands.
std::string privateDirectoryIssueSelected(Game& g, bool recovery) {
    const obj_ServerController& s = g.ServerController;
    if (!s.PrivateDirectoryCodeSeat) return "";
    const PrivateDirectoryCodeSeatRef seat = *s.PrivateDirectoryCodeSeat;
    if (seat.Lobby) {
        if (!scr_PrivateDirectoryPendingSeat(g, seat.High, seat.Low, seat.SeatHigh)) return "";
    } else {
        // The seat may have been released or handed on since it was selected.
        if (!scr_SaveProbeCampaign(g, seat.High, seat.Low, 3, double(seat.Account), 0) ||
            s.RoutedOpaqueHigh != double(seat.SeatHigh) ||
            s.RoutedOpaqueLow != double(seat.SeatLow))
            return "";
    }
    return scr_PrivateSeatIssueCode(g, seat.High, seat.Low, seat.SeatHigh, seat.SeatLow, recovery);
}

// Returns 1 once the route and a challenge were sent, 2 when the seat's account is connected in
// this galaxy, and 0 otherwise. Every check on the seat and the guest comes before the code is
// consumed, so a refusal there leaves the code usable.
int scr_PrivateDirectoryRedeem(Game& g, const PrivatePairGrant& grant, const std::string& key,
                               const std::string& nonce, int socket) {
    obj_ServerController& s = g.ServerController;
    if (scr_ServerWorldBusy(g)) return 0;
    const uint32_t high = grant.high, low = grant.low;
    const bool lobby = grant.seat_low == 0;
    int64_t account = 0;
    std::optional<PrivateDirectoryLobbySeat> seat;
    if (lobby) {
        seat = scr_PrivateDirectoryPendingSeat(g, high, low, grant.seat_high);
        if (seat) account = grant.seat_high;
    } else if (auto held = campaignSeatOfOpaque(g, high, low, grant.seat_high, grant.seat_low)) {
        account = held->account;
    }
    if (account <= 0) return 0;
    for (int p = 0; p < kPeerSlotCount; ++p) {
        const size_t k = size_t(p);
        if (s.PeerSocketAR[k] >= 0 && s.PeerCampaignHighAR[k] == high &&
            s.PeerCampaignLowAR[k] == low && s.PeerCampaignAccountAR[k] == account)
            return 2;
    }
    const int64_t guest = scr_PrivateDirectoryPrincipal(g, key);
    if (guest <= 0) return 0;
    // An unbound guest acts for itself: guest 20 redeeming a code for account 10 gives 20 here, so
    // the test below asks whether 20 holds a seat of its own.
    const int64_t acting = scr_PrivateDirectorySeatAccount(g, high, low, guest);
    // A device acts for one seat per galaxy.
    if (acting > 0 && acting != account) {
        // A seat that no longer exists does not block the device; a binding left over from it may
        // still name the guest.
        const bool live = lobby ? scr_PrivateDirectoryPendingSeat(g, high, low, acting).has_value()
                                : scr_SaveProbeCampaign(g, high, low, 3, double(acting), 0);
        if (live) return 0;
    }
    std::optional<nlohmann::json> bindings = scr_PrivateDirectorySeatBindings(g, high, low);
    if (!bindings) return 0;
    // All elements are checked before any is edited, as the lookup below reads account from each.
    for (const nlohmann::json& e : *bindings)
        if (!bindingShaped(e)) return 0;
    nlohmann::json* binding = nullptr;
    for (nlohmann::json& e : *bindings)
        if (jsonId(e["account"]) == account) binding = &e;
    if (!binding) {
        // A new binding lists the account itself as its first guest, so the device that took the
        // seat keeps acting for it. Adding guest 20 to account 10 gives [10, 20].
        bindings->push_back({{"account", account}, {"guests", nlohmann::json::array({account})}});
        // The pointer is taken after push_back, which may move the array's elements.
        binding = &bindings->back();
    }
    nlohmann::json& guests = (*binding)["guests"];
    // Recovery replaces the whole list, here [20], which shuts out the earlier devices. An
    // ordinary code adds one guest, and a guest already listed passes without a second entry or a
    // limit check.
    if (grant.recovery) {
        guests = nlohmann::json::array({guest});
    } else if (std::none_of(guests.begin(), guests.end(),
                            [guest](const nlohmann::json& v) { return jsonId(v) == guest; })) {
        if (guests.size() >= kBindingGuestLimit) return 0;
        guests.push_back(guest);
    }
    // Up to here the bindings were changed in memory alone. If the code cannot be consumed, the
    // stored list stays as it was.
    if (!scr_PrivateSeatConsumeCode(g, grant.code, high, low, grant.seat_high, grant.seat_low))
        return 0;
    const std::string bindingPath = lobby ? scr_PrivateDirectoryPendingDevicePath(g, high, low)
                                          : scr_PrivateDirectoryDevicePath(g, high, low);
    if (!scr_PrivateDirectoryWriteBindings(g, bindingPath, *bindings)) return 0;
    // In a lobby, the peer sitting on a recovered seat has to go, since its device may no longer
    // be listed. Both links between peer and seat are cut before the disconnect, so closing the
    // connection does not find the peer still seated.
    if (grant.recovery && seat) {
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
    // The binding is already stored at this point, so a 0 from here on means that the route or the
    // challenge could not be sent, not that the seat was left unbound.
    if (!scr_PrivatePairSendRoute(g, route, high, low)) return 0;
    const int peer = networkPeerSlotOf(g, socket);
    return peer >= 0 && scr_PrivateDirectoryChallenge(g, peer) ? 1 : 0;
}

// Collects the seats the guest acts for under another account, open lobbies first and then
// campaign rows. The guest's own id is left out, and an account met in several galaxies appears
// once.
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
