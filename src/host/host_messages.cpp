/*
 * Each row of the table at the end pairs a message type with a handler, which checks the sender's
 * slot, changes the controller's state and usually answers. The per-slot arrays of the controller
 * are the shared state, indexed by peer, and a player id is the slot plus one. A profile has to
 * succeed first: it marks the slot connected and binds it to the loaded campaign, or just binds it
 * to a stored one. The later handlers test those two marks. Orders, withdrawals and releases are
 * handed on to the submission queue or the release job, while lobby changes and cheats apply at
 * once and broadcast.
 */
#include "host/host_messages.h"

#include <cctype>
#include <initializer_list>
#include <optional>
#include <string>

#include "directory/seat_binding.h"
#include "game.h"
#include "host/network_lifecycle.h"
#include "host/order_acceptance.h"
#include "host/round_publication.h"
#include "host/seat_proof_gate.h"
#include "host/seat_release.h"
#include "host/server_utilities.h"
#include "host/server_work.h"
#include "host/submission_queue.h"
#include "net/field_message.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "net/orders_message.h"
#include "net/packet_header.h"
#include "net/profile_message.h"
#include "net/seat_ids.h"
#include "net/snapshot_message.h"
#include "platform/byte_buffer.h"
#include "sim/intel.h"
#include "sim/ship_stats.h"
#include "storage/campaign_probe.h"
#include "storage/data_root.h"
#include "storage/seat_files.h"
#include "text/text.h"

namespace {

// The send result is dropped on purpose: a failed send changes nothing in the handler's course.
void answer(Game& g, int socket, uint32_t type, std::initializer_list<uint32_t> values) {
    (void)networkSendFields(g, socket, type, values);
}

// The range test comes first because the peer then indexes the array. A slot bound to a stored
// campaign by routedResume is not marked connected there, so the binding alone does not make it
// registered.
bool registered(const obj_ServerController& s, int peer) {
    return peer >= 0 && peer < kMaxHumanPlayers && s.ConnectedAR[size_t(peer)];
}

// The message's u32 at `at`; the dispatcher has checked the size already.
uint32_t field(const NetworkMessage& m, size_t at) {
    // Offsets count from the start of the data; the handlers here read their first value at 12 and
    // go on in steps of 4.
    return messageFieldU32(m.data, m.size, at);
}

// A high word of 0 means the slot has no binding, which is not the same as being bound elsewhere.
// Both words count: with 7/8 loaded, a slot bound to 7/9 is elsewhere.
bool boundElsewhere(const obj_ServerController& s, int peer) {
    const size_t p = size_t(peer);
    return s.PeerCampaignHighAR[p] != 0 && (s.PeerCampaignHighAR[p] != s.CampaignIDHigh ||
                                            s.PeerCampaignLowAR[p] != s.CampaignIDLow);
}

bool boundTo(const obj_ServerController& s, int peer, uint32_t high, uint32_t low) {
    return s.PeerCampaignHighAR[size_t(peer)] == high && s.PeerCampaignLowAR[size_t(peer)] == low;
}

// A high word of 0 means no campaign is loaded, so a request that names 0/0 cannot match an empty
// host.
bool loadedPair(const obj_ServerController& s, uint32_t high, uint32_t low) {
    return s.CampaignIDHigh != 0 && high == s.CampaignIDHigh && low == s.CampaignIDLow;
}

void broadcast(Game& g) {
    scr_NetworkBroadcast(g).run();
}

// The cast matters: tolower is undefined for a negative char other than EOF. Folding goes byte by
// byte, so letters of several bytes are not folded as characters.
std::string lowerCase(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A slot's connection moves onto its saved seat: the socket and the verification go along.
void moveConnection(Game& g, size_t from, size_t to) {
    // The two slots must differ, or the clearing below would wipe what was just copied. The
    // campaign binding is not carried over; returningSeat binds the target slot itself right
    // afterwards.
    obj_ServerController& s = g.ServerController;
    s.PeerSocketAR[to] = s.PeerSocketAR[from];
    s.PeerAuthKeyAR[to] = s.PeerAuthKeyAR[from];
    s.PeerAuthStateAR[to] = s.PeerAuthStateAR[from];
    s.PeerAuthRequestIDAR[to] = s.PeerAuthRequestIDAR[from];
    s.PeerAuthChallengeIDAR[to] = s.PeerAuthChallengeIDAR[from];
    s.PeerAuthRedeemSecretAR[to] = s.PeerAuthRedeemSecretAR[from];
    s.PeerAuthAccountIDAR[to] = s.PeerAuthAccountIDAR[from];
    s.PeerAuthDeadlineMSAR[to] = s.PeerAuthDeadlineMSAR[from];
    // The old slot gives up the socket, so that two slots never name the same connection after a
    // move.
    s.PeerSocketAR[from] = -1;
    s.ConnectedAR[from] = false;
    s.PeerAuthKeyAR[from] = 0;
    s.PeerAuthStateAR[from] = 0;
    s.PeerAuthRequestIDAR[from] = -1;
    s.PeerAuthChallengeIDAR[from].clear();
    s.PeerAuthRedeemSecretAR[from].clear();
    s.PeerAuthAccountIDAR[from] = 0;
    s.PeerAuthDeadlineMSAR[from] = 0;
    // Inside the roster the name belongs to a saved seat and must outlive the connection that
    // passed through its slot. Beyond the roster it belongs to no saved seat.
    if (int(from) >= s.RosterPlayerCount) s.PlayerNameAR[from].clear();
}

// These six values are set together, since later checks compare them as one binding. For the
// loaded campaign the player id is the slot plus one; for a routed seat it is the id in the stored
// campaign and may differ from the slot.
void bind(obj_ServerController& s, size_t slot, uint32_t high, uint32_t low, int playerId, int turn,
          uint32_t oh, uint32_t ol) {
    s.PeerCampaignHighAR[slot] = high;
    s.PeerCampaignLowAR[slot] = low;
    s.PeerCampaignPlayerAR[slot] = playerId;
    s.PeerCampaignTurnAR[slot] = turn;
    s.PeerOpaqueHighAR[slot] = oh;
    s.PeerOpaqueLowAR[slot] = ol;
}

// The seat proof of a private seat.
bool seatGate(Game& g, const NetworkMessage& m, uint32_t high, uint32_t low, uint32_t oh,
              uint32_t ol, const std::string& galaxy, const std::string& label) {
    return scr_PrivateSeatGate(g, m.peer, m.data, m.size, high, low, oh, ol, galaxy, label);
}

// The profile as the host takes it: an identity of kind 1 or 2, a join choice of 1 or 2; the
// cached turn is capped where an int holds it.
struct Profile {
    uint32_t kind = 0, high = 0, low = 0, join = 0, campaignHigh = 0, campaignLow = 0;
    int cachedTurn = 0;
    std::string name;
};

// Gives nothing for a message that does not parse, an identity of 0/0, or a kind or join choice
// outside 1 and 2. The caller then drops the message without an answer.
std::optional<Profile> readProfile(const NetworkMessage& m) {
    ProfileFields f;
    if (!profileMessageRead(m.data, m.size, f)) return std::nullopt;
    if ((f.kind != 1 && f.kind != 2) || (f.high == 0 && f.low == 0) || (f.join != 1 && f.join != 2))
        return std::nullopt;
    // The cap comes before the conversion to int: a claimed turn of 4294967295 becomes 1073741824
    // and stays positive, so it still compares as newer than the current turn.
    return Profile{f.kind,
                   f.high,
                   f.low,
                   f.join,
                   f.campaignHigh,
                   f.campaignLow,
                   int(std::min<uint32_t>(f.cachedTurn, 1u << 30)),
                   std::move(f.name)};
}

// Serves a seat of a campaign that is not the loaded one. The slot is bound but not marked
// connected, so its orders take the routed way in hostOnOrders, while lobby and cheat messages are
// refused as unregistered.
void routedResume(Game& g, const NetworkMessage& m, const Profile& p) {
    obj_ServerController& s = g.ServerController;
    if (!scr_SaveProbeCampaign(g, p.campaignHigh, p.campaignLow, p.kind, p.high, p.low)) {
        scr_NetworkDisconnect(g, m.peer);
        return;
    }
    // The probe's findings are copied into locals before the seat gate runs, so the binding and
    // the route answer use the same values whatever happens to the shared fields.
    const int turn = int(s.RoutedTurn);
    const int playerId = int(s.RoutedPlayerID);
    const uint32_t oh = uint32_t(s.RoutedOpaqueHigh), ol = uint32_t(s.RoutedOpaqueLow);
    const bool submitted = s.RoutedSubmitted != 0;
    if (!seatGate(g, m, p.campaignHigh, p.campaignLow, oh, ol, s.RoutedCampaignName,
                  scr_TextFormat(g, "Seat {0}", std::to_string(playerId))))
        return;
    // Binding waits for the gate. Done earlier, it would let an unproved connection store orders
    // for this seat.
    bind(s, size_t(m.peer), p.campaignHigh, p.campaignLow, playerId, turn, oh, ol);
    hostSendSeatRoute(g, m.socket, p.campaignHigh, p.campaignLow, turn, playerId, oh, ol, submitted,
                      p.cachedTurn);
}

// False when the profile was answered or the connection ended here.
bool returningSeat(Game& g, const NetworkMessage& m, const Profile& p, int& seatOut) {
    // Finds the roster seat whose identity kind and both words equal the profile's; with
    // duplicates the last match wins, as the loop does not stop at the first.
    obj_ServerController& s = g.ServerController;
    int seat = -1;
    for (int i = 0; i < s.RosterPlayerCount && i < kMaxHumanPlayers; ++i) {
        const size_t k = size_t(i);
        if (s.PlayerIdentityKindAR[k] == int(p.kind) && s.PlayerIdentityHighAR[k] == p.high &&
            s.PlayerIdentityLowAR[k] == p.low)
            seat = i;
    }
    // An unknown identity that did not ask to return is told so with code 2 and is not
    // disconnected here. One that did ask to return falls through to the disconnect below.
    if (seat < 0 && p.join != 2) {
        answer(g, m.socket, kMessageRegistrationRefused, {2});
        return false;
    }
    // A seat that is already connected is not taken over: the newcomer is dropped and the present
    // holder stays.
    if (seat < 0 || s.ConnectedAR[size_t(seat)]) {
        scr_NetworkDisconnect(g, m.peer);
        return false;
    }
    const size_t k = size_t(seat);
    if (!seatGate(g, m, s.CampaignIDHigh, s.CampaignIDLow, s.PlayerOpaqueHighAR[k],
                  s.PlayerOpaqueLowAR[k], s.GalaxyName, s.PlayerNameAR[k]))
        return false;
    // The proof has passed by now, so a failed one leaves the saved seat untouched. After the move
    // the slot in the message has no socket, which is why the seat goes back to the caller.
    if (seat != m.peer) moveConnection(g, size_t(m.peer), k);
    s.ConnectedAR[k] = true;
    s.LastPeerSeenAR[k] = g.platform.clock().runMs();
    const int turn = g.WorldState.TurnNumber;
    bind(s, k, s.CampaignIDHigh, s.CampaignIDLow, seat + 1, turn, s.PlayerOpaqueHighAR[k],
         s.PlayerOpaqueLowAR[k]);
    // Tells a client that is behind whether its orders for the round it last saw are stored. With
    // the world at turn 8 and a cached turn of 6, the inbox file of turn 6 decides between 1 and
    // 0; an empty path counts as 0.
    if (p.cachedTurn < turn) {
        const std::string inbox = saveInboxPath(g, seat, p.cachedTurn);
        const bool stored = !inbox.empty() && g.platform.files().exists(inbox);
        answer(g, m.socket, kMessageReconnectDisposition, {stored ? 1u : 0u});
    }
    // The race comes from the saved world and not from the client. Ready is cleared, so a
    // returning player has to confirm again.
    if (k < g.WorldState.PlayerRaceIDAR.size()) s.LobbyRaceIDAR[k] = g.WorldState.PlayerRaceIDAR[k];
    s.LobbyReadyAR[k] = false;
    seatOut = seat;
    return true;
}

// Fills the sender's own slot in an open lobby. Refusal 3 means a wrong join choice or no name;
// name answer 2 means an invalid name and 1 a name already taken. Nothing is stored until all
// these tests pass.
bool newLobbyRegistration(Game& g, const NetworkMessage& m, const Profile& p) {
    obj_ServerController& s = g.ServerController;
    if (p.join != 1 || p.name.empty()) {
        answer(g, m.socket, kMessageRegistrationRefused, {3});
        return false;
    }
    if (!scr_PlayerNameValid(p.name, true)) {
        answer(g, m.socket, kMessageNameRequired, {2});
        return false;
    }
    const std::string folded = lowerCase(p.name);
    for (int i = 0; i < kMaxHumanPlayers; ++i) {
        // The sender's own slot is skipped so that a repeated profile does not collide with
        // itself. Names left in slots without a connection do not block anyone.
        if (i == m.peer || !s.ConnectedAR[size_t(i)] || s.PlayerNameAR[size_t(i)].empty()) continue;
        if (lowerCase(s.PlayerNameAR[size_t(i)]) == folded) {
            answer(g, m.socket, kMessageNameRequired, {1});
            return false;
        }
    }
    const size_t k = size_t(m.peer);
    s.PlayerIdentityKindAR[k] = int(p.kind);
    s.PlayerIdentityHighAR[k] = p.high;
    s.PlayerIdentityLowAR[k] = p.low;
    s.PlayerNameAR[k] = p.name;
    s.ConnectedAR[k] = true;
    s.LobbyRaceIDAR[k] = scr_RandomSelectableRaceID(g);
    s.LobbyReadyAR[k] = false;
    // The opaque id has to be assigned before the binding, which copies it. In the other order the
    // binding would hold the slot's earlier values.
    scr_AssignOpaquePlayerID(g, m.peer);
    bind(s, k, s.CampaignIDHigh, s.CampaignIDLow, m.peer + 1, g.WorldState.TurnNumber,
         s.PlayerOpaqueHighAR[k], s.PlayerOpaqueLowAR[k]);
    return true;
}

}  // namespace

bool hostCheatsServed(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    return s.HumanPlayerCount == 1 || s.DevelopmentMode || s.PlayerCheatsAllowed;
}

void hostSendSeatRoute(Game& g, int socket, uint32_t high, uint32_t low, int turn, int playerId,
                       uint32_t opaqueHigh, uint32_t opaqueLow, bool submitted, int cachedTurn) {
    FileSystem& fs = g.platform.files();
    const std::string inboxT = storedSubmissionPath(g, high, low, turn, opaqueHigh, opaqueLow);
    // Status 1 means no orders are stored for the current turn and 2 that they are; 3, set further
    // down, means the client's round does not fit what can be sent. For turn 8, a cached turn of 8
    // gives 1 or 2, and 9 gives 3. A cached 6 gets the delivery, or 3 if that does not load.
    uint32_t status = submitted || (!inboxT.empty() && fs.exists(inboxT)) ? 2 : 1;
    const std::string plain = storedDeliveryPath(g, high, low, opaqueHigh, opaqueLow);
    if (cachedTurn < turn && !plain.empty()) {
        const std::vector<uint8_t> delivery = scr_ServerLoadDeliveryPacket(
            g, scr_ServerDeliveryPath(g, plain, turn), high, low, playerId, turn);
        if (!delivery.empty()) {
            const std::string inboxC =
                storedSubmissionPath(g, high, low, cachedTurn, opaqueHigh, opaqueLow);
            const bool prior = !inboxC.empty() && fs.exists(inboxC);
            // The disposition concerns the orders of the client's cached turn, not the current
            // one, and must go out before the delivery. The delivery then ends the exchange, so no
            // route status follows it.
            answer(g, socket, kMessageReconnectDisposition, {prior ? 1u : 0u});
            (void)scr_NetworkSend(g, socket, delivery);
            return;
        }
        status = 3;
    }
    if (cachedTurn > turn) status = 3;
    answer(g, socket, kMessageRouteStatus, {high, low, uint32_t(turn), status});
    // Status 3 replaces 2, so a client with an unfitting round gets no review even when its orders
    // are stored.
    if (status != 2) return;
    const std::vector<uint8_t> review =
        scr_ServerSubmittedOrdersPacket(g, high, low, turn, opaqueHigh, opaqueLow);
    if (!review.empty()) (void)scr_NetworkSend(g, socket, review);
}

bool scr_ApplyPlayerCheat(Game& g, int playerId, uint32_t code) {
    obj_ServerController& s = g.ServerController;
    obj_WorldState& w = g.WorldState;
    // One gate for every cheat, whoever asks: the host's own seat or a peer.
    if (!hostCheatsServed(g) || s.SessionPhase != 1 || playerId < 1 || playerId > w.PlayerCount ||
        playerId > kMaxHumanPlayers || s.PlayerIdentityKindAR[size_t(playerId - 1)] <= 0)
        return false;
    // The id was checked against 1, the player count and the slot limit above, so this index is in
    // range for the identity array. The credits array is measured separately below.
    const size_t p = size_t(playerId - 1);
    if (code == 1) {
        // Credits stop at what a snapshot can carry; at that limit the cheat adds nothing
        // and is refused, so no one is told of credits that never came.
        if (p >= w.PlayerCreditsAR.size() || w.PlayerCreditsAR[p] >= kMaxPlayerCredits)
            return false;
        // The sum is capped at the limit: 998000 plus 5000 would be 1003000, so the player ends
        // with 1000000. The test above keeps the sum far below what an int can overflow.
        w.PlayerCreditsAR[p] = std::min(kMaxPlayerCredits, w.PlayerCreditsAR[p] + kCheatCredits);
    } else if (code == 2) {
        if (!scr_GrantGMIntel(g, playerId)) return false;
    } else {
        return false;
    }
    broadcast(g);
    return true;
}

// The routed case must be tested before registration. A routed slot is not marked connected by its
// profile, so the other order would reject its orders instead of storing them for the campaign it
// is bound to.
void hostOnOrders(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    if (boundElsewhere(s, m.peer)) {
        const bool stored = scr_SaveRoutedSubmission(g, m.peer, m.data, m.size);
        answer(g, m.socket, kMessageSubmissionResult, {stored ? 1u : 0u});
        // A failed store is reported twice, as a result of 0 and as a rejection.
        if (!stored) answer(g, m.socket, kMessageSubmissionRejected, {});
        return;
    }
    if (!registered(s, m.peer)) {
        answer(g, m.socket, kMessageSubmissionRejected, {});
        return;
    }
    // Taken in as a job, so a round it completes resolves over frames; orders that arrive
    // while a job owns the world wait for it to end.
    hostSubmissionArrived(g, m.peer, m.socket, m.data, m.size);
}

void hostOnProfile(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    // A session past the lobby but without a campaign id has no seat to offer yet; the profile is
    // dropped without an answer.
    if (s.SessionPhase != 0 && s.CampaignIDHigh == 0) return;
    // While a seat proof is pending on this socket, further profiles from it are ignored, so a
    // repeat cannot start a second registration.
    if (scr_PrivateSeatPending(g, m.socket)) return;
    const std::optional<Profile> p = readProfile(m);
    if (!p) return;
    // A return that names another campaign is routed to its stored files. A high word of 0 names
    // none, and the search then stays in the loaded campaign.
    if (p->join == 2 && p->campaignHigh != 0 &&
        (s.CampaignIDHigh == 0 || p->campaignHigh != s.CampaignIDHigh ||
         p->campaignLow != s.CampaignIDLow)) {
        routedResume(g, m, *p);
        return;
    }
    int seat = m.peer;
    if (s.LoadedCampaign || s.SessionPhase != 0) {
        if (!returningSeat(g, m, *p, seat)) return;
    } else if (!newLobbyRegistration(g, m, *p)) {
        return;
    }
    // Read through the final seat: after a move, the slot in the message holds -1 here.
    const int socket = s.PeerSocketAR[size_t(seat)];
    // Registered now: it stops counting against its address's limit of waiting connections.
    g.platform.sockets().admit(socket);
    answer(g, socket, kMessageRegistered, {uint32_t(seat + 1)});
    broadcast(g);
}

void hostOnCheatRequest(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    const uint32_t high = field(m, 12), low = field(m, 16), code = field(m, 20);
    // The request must name the loaded campaign and come from a slot bound to it. A busy world
    // refuses the cheat instead of queuing it, and an answer with the same code goes out in either
    // case.
    const bool allowed = registered(s, m.peer) && loadedPair(s, high, low) &&
                         boundTo(s, m.peer, high, low) && !scr_ServerWorldBusy(g);
    const bool applied = allowed && scr_ApplyPlayerCheat(g, m.peer + 1, code);
    answer(g, m.socket, kMessageCheatResult, {code, applied ? 1u : 0u});
}

void hostOnUndoSubmission(Game& g, const NetworkMessage& m) {
    const obj_ServerController& s = g.ServerController;
    if (!registered(s, m.peer)) {
        answer(g, m.socket, kMessageUndoResult, {0u});
        return;
    }
    // Behind any orders of the same peer still waiting for a busy world.
    hostWithdrawalArrived(g, m.peer, m.socket, field(m, 12), field(m, 16),
                          int(std::min<uint32_t>(field(m, 20), 1u << 30)));
}

// Colours can change just in a new galaxy's lobby; a loaded campaign keeps its own. Bad requests
// get no answer.
void hostOnLobbyColours(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    if (s.SessionPhase != 0 || s.LoadedCampaign || !registered(s, m.peer)) return;
    const uint32_t palette = field(m, 12), trim = field(m, 16), highlight = field(m, 20);
    // Compared while still unsigned, so huge values fail here instead of turning negative in the
    // int fields.
    if (palette > kSnapMaxPalette || trim > kSnapMaxAccent || highlight > kSnapMaxAccent) return;
    const size_t k = size_t(m.peer);
    s.PlayerPaletteAR[k] = int(palette);
    s.PlayerTrimAR[k] = int(trim);
    s.PlayerHighlightAR[k] = int(highlight);
    // A change of colours withdraws the ready mark, so the player has to confirm the new choice.
    s.LobbyReadyAR[k] = false;
    broadcast(g);
}

void hostOnLobbyRaceReady(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    if (s.SessionPhase != 0 || !registered(s, m.peer)) return;
    const uint32_t race = field(m, 12), ready = field(m, 16);
    // The bound on the race keeps the conversion to int below in range.
    if (ready > 1 || race > 1000000) return;
    const int row = scr_RaceIndexFromID(g, int(race));
    if (row < 0 || size_t(row) >= g.WorldState.RaceSelectableAR.size() ||
        !g.WorldState.RaceSelectableAR[size_t(row)])
        return;
    const size_t k = size_t(m.peer);
    // In a loaded campaign the race is fixed and just the ready mark changes, though the message
    // must still name a selectable race.
    if (!s.LoadedCampaign) s.LobbyRaceIDAR[k] = int(race);
    s.LobbyReadyAR[k] = ready == 1;
    broadcast(g);
}

void hostOnReleaseControl(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    const uint32_t high = field(m, 12), low = field(m, 16), turn = field(m, 20);
    if (m.peer < 0 || m.peer >= kMaxHumanPlayers || scr_ServerWorldBusy(g) ||
        !loadedPair(s, high, low))
        return;
    const size_t k = size_t(m.peer);
    // Only the connection bound to this very seat (its player id and file names) may ask.
    const bool boundToSeat = s.PeerCampaignPlayerAR[k] == m.peer + 1 &&
                             s.PeerOpaqueHighAR[k] == s.PlayerOpaqueHighAR[k] &&
                             s.PeerOpaqueLowAR[k] == s.PlayerOpaqueLowAR[k];
    // A seat of a service account is released only by that account's verified connection.
    const bool accountMatches = s.PlayerIdentityKindAR[k] != 3 ||
                                (s.PeerAuthStateAR[k] == 4 &&
                                 s.PeerAuthAccountIDAR[k] == int64_t(s.PlayerIdentityHighAR[k]));
    // Two cases may go on: a connected seat that still has its identity, or a seat already
    // released whose record is kept, so that a repeated request is taken up again. The second also
    // needs the slot's binding to name this campaign.
    const bool heldNow =
        s.ConnectedAR[k] && s.PlayerIdentityKindAR[k] > 0 && boundToSeat && accountMatches;
    const bool heldEarlier =
        !s.PlayerControlReleaseAR[k].empty() && boundToSeat && boundTo(s, m.peer, high, low);
    if (!heldNow && !heldEarlier) return;
    s.PeerCampaignHighAR[k] = high;
    s.PeerCampaignLowAR[k] = low;
    int kind = s.PlayerIdentityKindAR[k];
    uint32_t identityHigh = s.PlayerIdentityHighAR[k], identityLow = s.PlayerIdentityLowAR[k];
    // Kind 0 means the seat no longer carries an identity, so it is taken back from the release
    // record. A record of 12|1|305|77 gives kind 1, high 305 and low 77; its turn is parsed but
    // the request's own is used.
    if (kind == 0) {
        // The record: turn|kind|high|low, written by the release itself.
        const std::string& r = s.PlayerControlReleaseAR[k];
        uint32_t parts[4] = {};
        size_t at = 0;
        for (int i = 0; i < 4; ++i) {
            const size_t bar = r.find('|', at);
            const std::string piece =
                r.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
            if (piece.empty() || piece.size() > 10 ||
                piece.find_first_not_of("0123456789") != std::string::npos)
                return;
            // Ten digits at most cannot overflow stoull; values above 32 bits are then capped, so
            // 9999999999 becomes 4294967295. An empty piece, a non-digit or fewer than four pieces
            // ends the request without a release.
            parts[i] = uint32_t(std::min<unsigned long long>(std::stoull(piece), 0xFFFFFFFFull));
            if (i < 3 && bar == std::string::npos) return;
            at = bar + 1;
        }
        kind = int(parts[1]);
        identityHigh = parts[2];
        identityLow = parts[3];
    }
    // No answer is sent from here. The record travels with the release job and carries the peer,
    // socket, key and campaign turn it belongs to.
    ServerWorkReleaseRecord record{m.peer, m.socket, std::to_string(s.PeerAuthKeyAR[k]),
                                   high,   low,      turn};
    (void)seatReleaseBegin(g, m.peer + 1, high, low, turn, kind, identityHigh, identityLow,
                           ServerWorkPurpose::ReleasePeer, record);
}

// Gives the rows under the plain host role, for the caller to register.
std::vector<NetworkHandlerRow> hostMessageHandlers() {
    using H = void (*)(Game&, const NetworkMessage&);
    const std::pair<uint32_t, H> rows[] = {
        {kMessageOrders, hostOnOrders},
        {kMessageProfile, hostOnProfile},
        {kMessageCheatRequest, hostOnCheatRequest},
        {kMessageUndoSubmission, hostOnUndoSubmission},
        {kMessageLobbyRaceReady, hostOnLobbyRaceReady},
        {kMessageLobbyColours, hostOnLobbyColours},
        {kMessageReleaseControl, hostOnReleaseControl},
    };
    std::vector<NetworkHandlerRow> out;
    for (auto [type, handler] : rows) out.push_back({NetworkRole::PlainHost, type, handler});
    return out;
}
