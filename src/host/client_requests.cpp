/*
 * Carries a player's requests either into the host's own state or out as one message, chosen by
 * NetworkMode: 1 applies the request on this machine, 2 sends it over ClientSocket. The lobby
 * requests change the host seat's row and broadcast, while on a client they change nothing
 * locally. Submission and withdrawal share SubmissionPending, which is raised before the request
 * leaves and keeps both from starting again until it is lowered. Here it is lowered only when a
 * request could not be sent, so the draft or the submitted turn stays as it was and the player can
 * try again.
 */
#include "host/client_requests.h"

#include <cmath>

#include "accounts/local_identity.h"
#include "client/orders_report.h"
#include "client/seat_proof_client.h"
#include "game.h"
#include "host/host_messages.h"
#include "host/order_acceptance.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "host/submission_queue.h"
#include "net/field_message.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "net/orders_message.h"
#include "net/profile_message.h"
#include "net/seat_ids.h"
#include "net/snapshot_message.h"
#include "platform/byte_buffer.h"
#include "sim/world_state.h"
#include "text/text.h"

namespace {

void status(Game& g, std::string_view key) {
    g.ClientController.OrderStatus = scr_Text(g, key);
}

// The finite test comes first, so NaN and infinities are refused, and a fraction such as 2.5 fails
// the floor comparison. Callers rely on this before casting to int or uint32_t, where a value out
// of range would be undefined.
bool wholeIn(double v, double lo, double hi) {
    return std::isfinite(v) && v == std::floor(v) && v >= lo && v <= hi;
}

// The range test must precede the cast to int, and a negative row is refused before it becomes an
// index.
bool selectableRace(Game& g, double raceId) {
    if (!wholeIn(raceId, 1, 1000000)) return false;
    const int row = scr_RaceIndexFromID(g, int(raceId));
    return row >= 0 && size_t(row) < g.WorldState.RaceSelectableAR.size() &&
           g.WorldState.RaceSelectableAR[size_t(row)];
}

// A client connection the host has accepted.
bool acceptedClient(const obj_ServerController& s) {
    return s.NetworkMode == 2 && s.ClientSocket >= 0 && s.ClientRegistrationConfirmed;
}

// The slot is checked against both bounds before it indexes ConnectedAR, so a host without a seat
// simply gets false.
bool hostSeatRegistered(const obj_ServerController& s) {
    return s.HostPlayerSlot >= 0 && s.HostPlayerSlot < kMaxHumanPlayers &&
           s.ConnectedAR[size_t(s.HostPlayerSlot)];
}

bool sendValues(Game& g, uint32_t type, std::initializer_list<uint32_t> values) {
    return networkSendFields(g, g.ServerController.ClientSocket, type, values);
}

// A move row's route starts at its source, ends at its destination and names real stars.
bool routeComplete(const OrderRow& r) {
    // The length is bounded before it is used as an index. The last node sits at r[3 + length], so
    // a route of 2 nodes has its destination compared with r[5].
    const uint32_t length = r[kOrderRouteCount];
    if (length < 2 || length > uint32_t(kMaxRouteNodes)) return false;
    if (r[kOrderRouteFirst] != r[kOrderSource] || r[3 + length] != r[kOrderDestination])
        return false;
    for (uint32_t i = 0; i < length; ++i) {
        if (r[kOrderRouteFirst + i] < 1) return false;
    }
    return true;
}

}  // namespace

bool scr_NetworkSubmitProfile(Game& g, const std::string& name) {
    obj_ServerController& s = g.ServerController;
    const obj_ClientController& c = g.ClientController;
    // An empty name skips the validity check and goes out as it is; only a name that was given can
    // be refused.
    if (!name.empty() && !scr_PlayerNameValid(name, s.JoinIntent == 1)) return false;
    if (s.NetworkMode != 2 || s.ClientSocket < 0) return false;
    // While a pairing code waits, the pairing request takes the place of the profile, so true here
    // means that the request was sent and no profile has gone yet.
    if (!s.ClientKeswynAuthentication && !s.PrivatePairCode.empty()) {
        ByteBuffer pair = scr_NetworkPacket(g, kMessagePairRequest);
        return scr_NetworkSend(g, s.ClientSocket, pair);
    }
    // Unset values are given defaults: an identity kind of 0 goes out as 1, a join intent other
    // than 2 as 1, and a negative turn as 0 so that the cast to unsigned cannot wrap.
    ProfileFields p{uint32_t(s.LocalIdentityKind > 0 ? s.LocalIdentityKind : 1),
                    s.LocalIdentityHigh,
                    s.LocalIdentityLow,
                    uint32_t(s.JoinIntent == 2 ? 2 : 1),
                    c.CampaignIDHigh,
                    c.CampaignIDLow,
                    uint32_t(std::max(0, c.TurnNumber)),
                    s.UploadAfterReconnect,
                    name};
    // A device paired for this endpoint (and this campaign, or the latest) names that route.
    const uint32_t routeLow = c.CampaignIDHigh != 0 ? c.CampaignIDLow : 0;
    if (!s.PrivateDirectoryClient) {
        // A saved route replaces the identity and the campaign together and forces join 2. The
        // turn, the upload mark and the name still come from the values gathered above.
        if (const auto route = scr_PrivatePairSavedRoute(g, c.CampaignIDHigh, routeLow)) {
            p.kind = route->kind;
            p.high = route->identity_high;
            p.low = route->identity_low;
            p.join = 2;
            p.campaignHigh = route->high;
            p.campaignLow = route->low;
        }
    }
    return scr_NetworkSend(g, s.ClientSocket, profileMessageBytes(s.BuildID, p));
}

bool scr_NetworkLobbyUpdate(Game& g, double raceId, double ready) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    if (s.SessionPhase != 0 || c.LocalPlayerID < 1 || !selectableRace(g, raceId)) return false;
    const bool readyMark = ready != 0;
    if (s.NetworkMode == 1) {
        if (!hostSeatRegistered(s)) return false;
        const size_t k = size_t(s.HostPlayerSlot);
        // In a loaded campaign the race is fixed and only the ready mark changes. If the seat
        // holds race 3 and 5 is asked for, the row stays 3, and the line below copies 3 back to
        // the client side, so the choice shown follows the row.
        if (!s.LoadedCampaign) s.LobbyRaceIDAR[k] = int(raceId);
        s.LobbyReadyAR[k] = readyMark;
        c.LobbyRaceID = s.LobbyRaceIDAR[k];
        scr_NetworkBroadcast(g).run();
        return true;
    }
    if (!acceptedClient(s)) return false;
    return sendValues(g, kMessageLobbyRaceReady, {uint32_t(raceId), readyMark ? 1u : 0u});
}

bool scr_NetworkColorUpdate(Game& g, double palette, double trim, double highlight) {
    obj_ServerController& s = g.ServerController;
    const obj_ClientController& c = g.ClientController;
    // The three values are proven whole and in range before any cast below. A loaded campaign
    // refuses new colours altogether, unlike the race request, which still lets the ready mark
    // through.
    if (!wholeIn(trim, 0, kSnapMaxAccent) || !wholeIn(highlight, 0, kSnapMaxAccent) ||
        !wholeIn(palette, 0, kSnapMaxPalette) || s.SessionPhase != 0 || s.LoadedCampaign ||
        c.LocalPlayerID < 1)
        return false;
    if (s.NetworkMode == 1) {
        if (!hostSeatRegistered(s)) return false;
        const size_t k = size_t(s.HostPlayerSlot);
        s.PlayerPaletteAR[k] = int(palette);
        s.PlayerTrimAR[k] = int(trim);
        s.PlayerHighlightAR[k] = int(highlight);
        // A change of colours withdraws the host's ready mark, so it has to be set again through
        // scr_NetworkLobbyUpdate.
        s.LobbyReadyAR[k] = false;
        scr_NetworkBroadcast(g).run();
        return true;
    }
    if (!acceptedClient(s)) return false;
    return sendValues(g, kMessageLobbyColours,
                      {uint32_t(palette), uint32_t(trim), uint32_t(highlight)});
}

void scr_NetworkSubmit(Game& g) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    // A turn already submitted, or a request still under way, makes this a silent no-op; the
    // refusals further down explain themselves on the status line.
    if (c.SessionPhase != 1 || c.SubmittedTurn || c.SubmissionPending) return;
    // SubmissionPending serves both requests, and this second flag marks a withdrawal, so it must
    // be down before a submission starts.
    c.UndoSubmissionPending = false;
    if (c.MoveShipMenuOpen) {
        status(g, "Finish the fleet selection with Enter, or press Esc to cancel.");
        return;
    }
    if (c.PurchaseMenuOpen) {
        status(g, "Add your purchase orders and close Purchase before submitting.");
        return;
    }
    if (c.ChoosingTarget) {
        status(g, "Choose a destination or press Esc to cancel.");
        return;
    }
    // The clamp bounds both the loop and the copy of rows into the message, so a count outside the
    // array can neither read past it nor send more than kMaxOrderRows.
    const int count = std::clamp(c.PendingCount, 0, kMaxOrderRows);
    for (int i = 0; i < count; ++i) {
        const OrderRow& row = c.PendingOrderAR[size_t(i)];
        if (!orderIsMove(row) || routeComplete(row)) continue;
        // Rows with kOrderCombat equal to 1 belong to category 0 and the others to category 1. The
        // faulty row becomes the selected one of its category before the list is asked to show it.
        const int category = row[kOrderCombat] == 1 ? 0 : 1;
        c.PendingCategory = category;
        c.PendingSelectedAR[size_t(category)] = i;
        // Reviewed and scrolled into view, so the player sees which order to mend.
        scr_CategorizedOrderSelection(g, 0, 99);
        c.OrderStatus =
            scr_TextFormat(g, "Order {0} has no valid route. Remove it or choose another route.",
                           std::to_string(i + 1));
        return;
    }
    OrdersMessage m;
    m.header.buildId = s.BuildID;
    m.campaignHigh = c.CampaignIDHigh;
    m.campaignLow = c.CampaignIDLow;
    m.round = uint32_t(std::max(0, c.TurnNumber));
    // Only the first count rows are copied; the array's unused tail is not sent.
    m.rows.assign(c.PendingOrderAR.begin(), c.PendingOrderAR.begin() + count);
    const std::vector<uint8_t> bytes = ordersMessageBytes(m);
    // Raised before either path, so a second press returns at the top while this one is under way.
    // Nothing here lowers it again on the host's path.
    c.SubmissionPending = true;
    status(g, "Sending turn to host...");
    if (s.NetworkMode == 1) {
        // A job, like a peer's orders: the round it may complete must not stall the frame.
        hostLocalSubmission(g, bytes);
        return;
    }
    if (!scr_NetworkSend(g, s.ClientSocket, bytes)) {
        c.SubmissionPending = false;
        status(g, "Send failed; connection may be lost.");
    }
}

void scr_NetworkUndoSubmission(Game& g) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    // The mirror of the guard in scr_NetworkSubmit: a withdrawal needs a turn that counts as
    // submitted and no other request pending.
    if (c.SessionPhase != 1 || c.LocalPlayerID < 1 || !c.SubmittedTurn || c.SubmissionPending)
        return;
    c.SubmissionPending = c.UndoSubmissionPending = true;
    status(g, "Requesting submission withdrawal...");
    if (s.NetworkMode == 1) {
        // Orders taken in as a job may be resolving the round between two players: then the
        // withdrawal waits behind them, as a peer's does.
        hostLocalWithdrawal(g, c.CampaignIDHigh, c.CampaignIDLow, c.TurnNumber);
        return;
    }
    // Both flags were raised above, so each failure from here on must lower both, or neither
    // request could start again. SubmittedTurn is untouched, because the host still holds the
    // orders.
    if (s.NetworkMode != 2 || s.ClientSocket < 0) {
        c.SubmissionPending = c.UndoSubmissionPending = false;
        status(g, "Undo requires a live connection to the host.");
        return;
    }
    UndoSubmissionRequest u;
    u.header.buildId = s.BuildID;
    u.campaignHigh = c.CampaignIDHigh;
    u.campaignLow = c.CampaignIDLow;
    u.round = uint32_t(std::max(0, c.TurnNumber));
    if (!scr_NetworkSend(g, s.ClientSocket, undoSubmissionRequestBytes(u))) {
        c.SubmissionPending = c.UndoSubmissionPending = false;
        status(g, "Undo request failed to send; submission remains active.");
    }
}
