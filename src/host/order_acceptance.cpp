/*
 * Decides whether a seat's orders for the round are accepted, and takes an accepted submission
 * back. Acceptance runs from the session and seat checks through decoding to the rules of each
 * row, and the first failure ends it before anything is stored. The message then goes to the
 * seat's inbox file, after which its rows, row count and submitted flag are set in
 * g.ServerController. Outside an import, the last missing seat sets off a checkpoint and the
 * round's resolution. Cancelling goes the same way: first the file, then the rows and the flag.
 */
#include "host/order_acceptance.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "game.h"
#include "host/round_publication.h"
#include "host/turn_resolution.h"
#include "net/orders_message.h"
#include "platform/files.h"
#include "sim/move_orders.h"
#include "sim/ship_stats.h"
#include "sim/world_state.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"

namespace {

// The race whose attacks may pass through other factions' stars whatever the ship type.
constexpr int kVeilbornRaceID = 13;
// Structure rows count from 0 and purchase codes from 2001, so row 4 is bought with code 2005 and
// row 5 with 2006.
constexpr int kListeningPostRow = 4;
constexpr int kScienceStationRow = 5;
constexpr uint32_t kMaxPurchaseQuantity = 10000;

// Each check names why it refused, for the debug log; nullptr is a pass.
using Refusal = const char*;

// Both ends are included. The callers pass ranges of neighbouring fields, so the result depends on
// the order of the row's field constants.
bool allZero(const OrderRow& r, int from, int to) {
    for (int k = from; k <= to; ++k)
        if (r[size_t(k)] != 0) return false;
    return true;
}

// The ranges of single fields, before the row's own rules.
Refusal fieldRefusal(const OrderRow& r, uint32_t stars) {
    const bool design = orderIsDesign(r);
    for (int k = 0; k < kOrderRowFields; ++k) {
        const uint32_t v = r[size_t(k)];
        // Tested before the other rules of a field; the cap also keeps the later conversions to
        // int in range.
        if (v > kOrderFieldMax) return "a field above 1000000";
        // Star 0 passes here because a source of 0 marks an order for the player as a whole.
        // rowRefusal rejects 0 where a real star is needed.
        if ((k == kOrderSource || k == kOrderDestination) && v > stars)
            return "a star id beyond the galaxy";
        if (k == kOrderQuantity && (v < 1 || v > kMaxPurchaseQuantity))
            return "a quantity outside 1 to 10000";
        // A design carries its five values in the first five route fields, so those are not held
        // to the star count. In a galaxy of 72 stars, a 90 there passes for a design but not for a
        // move.
        if (k >= kOrderRouteFirst && k <= kOrderRouteLast && v > stars &&
            !(design && k <= kOrderRouteFirst + 4))
            return "a route star beyond the galaxy";
        if (k == kOrderCombat && v > 1) return "a combat flag above 1";
    }
    return nullptr;
}

// What the rows so far have established. One instance serves a whole message, so it must not be
// reset between rows.
struct RowCheck {
    bool designSeen = false;
    bool eraSeen = false;
    bool customShipBought = false;
};

bool ownsStar(const obj_WorldState& w, uint32_t starId, int playerId) {
    // The range is tested first, so that id 0 can't wrap round in the subtraction and an id past
    // the galaxy doesn't reach the array.
    return starId >= 1 && starId <= uint32_t(w.StarCount) &&
           w.StarOwnerAR[size_t(starId - 1)] == playerId;
}

// Expects a star id of at least 1; the purchase rules call it after ownsStar has passed.
bool structureBuilt(const obj_WorldState& w, uint32_t starId, int row) {
    return w.StarStructureAR.get(int(starId - 1), row, false);
}

// The rules of one row against the world and the rows before it in the message.
Refusal rowRefusal(Game& g, int playerId, const std::vector<OrderRow>& rows, size_t index,
                   RowCheck& seen) {
    // Sorts the row into one of three kinds: a move, a player order with source 0 (a design or the
    // next era), or a purchase at a star. Expects fieldRefusal to have passed, because star ids
    // are used as indexes here without another upper bound.
    const obj_WorldState& w = g.WorldState;
    const OrderRow& r = rows[index];
    const int p = playerId - 1;
    const int era = w.PlayerEraAR[size_t(p)];
    const uint32_t code = r[kOrderPurchaseCode];
    const uint32_t quantity = r[kOrderQuantity];

    if (orderIsMove(r)) {
        if (r[kOrderCombat] == 0 && r[kOrderGroup] != 0) return "a reinforcement with a group";
        // Rows with the same group must share a destination. Comparing with the earlier rows is
        // enough, as each later row makes the same comparison in turn: group 2 to star 7 in row 0
        // refuses group 2 to star 9 in row 3.
        if (const uint32_t group = r[kOrderGroup]; group > 0) {
            for (size_t k = 0; k < index; ++k)
                if (rows[k][kOrderGroup] == group &&
                    rows[k][kOrderDestination] != r[kOrderDestination])
                    return "a group with two destinations";
        }
        const uint32_t source = r[kOrderSource];
        // Must come before the index is formed, since source 0 has no star behind it.
        if (source < 1) return "a move without a source";
        const int ship = scr_ShipIndexFromID(g, int(r[kOrderShipType]));
        if (ship < 0) return "an unknown ship type";
        const int src = int(source - 1);
        // The count is raised to 0 before the cast; a negative one would become a huge unsigned
        // number and let any quantity through.
        if (uint32_t(std::max(0, w.StarShipCountAR.get(src, ship, 0))) < quantity)
            return "more ships than the star holds";
        const uint32_t length = r[kOrderRouteCount];
        // Also bounds the loops below, which read that many route fields.
        if (length < 2 || length > uint32_t(kMaxRouteNodes))
            return "a route length outside 2 to 16";
        if (w.StarUnitOwnerAR[size_t(src)] != playerId) return "another player's fleet";
        if (uint32_t(std::max(0, w.StarUnitsAR[size_t(src)])) < quantity)
            return "more units than the star holds";
        // The ownership tests below subtract 1 from these ids to index the stars, so a 0 has to be
        // stopped first.
        for (uint32_t k = 0; k < length; ++k)
            if (r[size_t(kOrderRouteFirst) + k] < 1) return "a route star 0";
        if (r[kOrderCombat] == 0) {
            if (!ownsStar(w, r[kOrderDestination], playerId))
                return "a reinforcement into a star not owned";
            // A reinforcement stays within the player's own stars from end to end; even an unowned
            // star on the route refuses it.
            for (uint32_t k = 0; k < length; ++k)
                if (!ownsStar(w, r[size_t(kOrderRouteFirst) + k], playerId))
                    return "a reinforcement through a star not owned";
        } else if (w.PlayerRaceIDAR[size_t(p)] != kVeilbornRaceID && !scr_CombatCanTransit(ship)) {
            // Stops before the last star, which may belong to anyone as the target. Earlier stars
            // must be the player's own or unowned: a route of four has its first three checked.
            for (uint32_t k = 0; k + 1 < length; ++k) {
                const int owner = w.StarOwnerAR[size_t(r[size_t(kOrderRouteFirst) + k] - 1)];
                if (owner != playerId && owner != 0)
                    return "an attack through another faction's star";
            }
        }
        return nullptr;
    }

    if (r[kOrderSource] == 0) {
        if (quantity != 1) return "a player order of quantity other than 1";
        if (orderIsDesign(r)) {
            if (!w.HumanCustomEnabled) return "a design while designs are off";
            if (seen.designSeen) return "a second design";
            // The code names the era the player is in now, so era 2 needs 3002.
            if (code != uint32_t(3000 + era)) return "a design for another era";
            const int slot = humanCustomDesignSlot(playerId, era);
            if (slot < 0 || w.HumanCustomLockedAR[size_t(slot)]) return "a locked design slot";
            ShipDesign design{};
            for (int k = 0; k < 5; ++k) design[size_t(k)] = int(r[size_t(kOrderRouteFirst + k)]);
            if (!scr_HumanCustomDesignLegal(era, design)) return "a design outside the era's rules";
            if (!allZero(r, 9, kOrderGroup)) return "a design with further fields set";
            seen.designSeen = true;
            return nullptr;
        }
        if (seen.eraSeen) return "a second era order";
        // The code names the era after the current one: era 1 needs 1002 and era 4 needs 1005. In
        // era 5 the match would be 1006, which the upper bound refuses, so there is no step beyond
        // it.
        if (code != uint32_t(1000 + era + 1) || code < 1002 || code > 1005)
            return "an era order not for the next era";
        if (!allZero(r, kOrderRouteFirst, kOrderGroup))
            return "an era order with further fields set";
        seen.eraSeen = true;
        return nullptr;
    }

    const uint32_t star = r[kOrderSource];
    // The group field is left out of this range because a purchase uses it as the payment mode,
    // tested next.
    if (!allZero(r, kOrderRouteFirst, kOrderShipType)) return "a purchase with move fields set";
    if (r[kOrderGroup] > 1) return "a payment mode above 1";
    if (!ownsStar(w, star, playerId)) return "a purchase at a star not owned";
    // Codes 2001 to 2009 stand for structure rows 0 to 8. Any other code is looked up as a ship
    // type further down.
    if (code >= 2001 && code <= 2009) {
        const int row = int(code - 2001);
        if (quantity != 1) return "a structure of quantity other than 1";
        if (row >= w.StructureTypeCount || size_t(row) >= w.StructureUpgradeFromAR.size())
            return "an unknown structure";
        if (structureBuilt(w, star, row)) return "a structure already standing";
        if (row == kListeningPostRow && structureBuilt(w, star, kScienceStationRow))
            return "a listening post beside a science station";
        // The table holds the required structure as its row plus one, with 0 for none: an entry of
        // 5 means row 4 must already stand.
        if (const int from = w.StructureUpgradeFromAR[size_t(row)];
            from > 0 && !structureBuilt(w, star, from - 1))
            return "an upgrade without its structure";
        // The world doesn't yet show what this message buys, so a repeat has to be found among the
        // earlier rows.
        for (size_t k = 0; k < index; ++k)
            if (!orderIsMove(rows[k]) && rows[k][kOrderSource] == star &&
                rows[k][kOrderPurchaseCode] == code)
                return "one structure twice";
        return nullptr;
    }
    const int ship = scr_ShipIndexFromID(g, int(code));
    if (ship < 0) return "an unknown ship type";
    // The era must match exactly, so ships of earlier eras are refused as well as later ones.
    if (w.ShipEraAR[size_t(ship)] != era) return "a ship of another era";
    if (w.ShipCostAR[size_t(ship)] <= 0) return "a ship not for sale";
    // Noted rather than refused, because the design it needs may come in a later row.
    // scr_NetworkAcceptTurn settles it after the last row.
    if (w.ShipModelAR[size_t(ship)] == "CS") seen.customShipBought = true;
    return nullptr;
}

// Looks at the slot of the player's current era; a design made for another era doesn't count.
bool definedDesignForEra(const obj_WorldState& w, int playerId) {
    const int slot = humanCustomDesignSlot(playerId, w.PlayerEraAR[size_t(playerId - 1)]);
    return slot >= 0 && size_t(slot) < w.HumanCustomDefinedAR.size() &&
           w.HumanCustomDefinedAR[size_t(slot)];
}

// One debug line per refusal: the operation, the caller's seat and the reason, never any of
// the message beyond numbers. Returns false for `co_return refuse(...)`.
bool refuse(Game& g, const char* operation, int playerId, std::string_view reason) {
    std::string line(operation);
    line += " refused player=";
    line += std::to_string(playerId);
    line += ": ";
    line += reason;
    g.platform.log().debug(line);
    return false;
}

constexpr const char* kAccept = "scr_NetworkAcceptTurn";
constexpr const char* kCancel = "scr_NetworkCancelSubmission";

}  // namespace

// Gives other files the field ranges alone, which need a star count but no world. The text is a
// literal, so callers needn't copy it.
const char* orderRowFieldRefusal(const OrderRow& r, uint32_t stars) {
    return fieldRefusal(r, stars);
}

// The message is taken by value because the coroutine reads it again after suspensions, up to the
// write of the inbox file.
Resumable<bool> scr_NetworkAcceptTurn(Game& g, int playerId, std::vector<uint8_t> message) {
    obj_ServerController& s = g.ServerController;
    if (s.NetworkMode != 1) co_return refuse(g, kAccept, playerId, "not hosting");
    if (s.SessionPhase != 1) co_return refuse(g, kAccept, playerId, "not in play");
    if (playerId < 1 || playerId > kMaxHumanPlayers)
        co_return refuse(g, kAccept, playerId, "player id out of range");
    if (message.size() < kOrdersMessageFixedSize)
        co_return refuse(g, kAccept, playerId,
                         ordersMessageFaultText(OrdersMessageFault::TooShort));
    const int seat = playerId - 1;
    // Only a human seat submits; an NPC's rows come from its planner.
    if (!s.TurnPlayerAR[size_t(seat)]) co_return refuse(g, kAccept, playerId, "not a turn player");
    // A second message doesn't replace the first; the seat has to cancel before it can submit
    // again.
    if (s.SubmittedAR[size_t(seat)]) co_return refuse(g, kAccept, playerId, "already submitted");
    if (s.PlayerIdentityKindAR[size_t(seat)] <= 0)
        co_return refuse(g, kAccept, playerId, "not a human seat");
    if (playerId > g.WorldState.PlayerCount)
        co_return refuse(g, kAccept, playerId, "beyond the players");
    if (!scr_NPCPlansReady(g)) co_return refuse(g, kAccept, playerId, "NPC plans not ready");
    // The dispatcher has checked the header; the row rules below check every field.
    OrdersMessage m;
    OrdersMessageFault fault = OrdersMessageFault::None;
    // Ties the message to the loaded campaign and the current round when it is read.
    const OrdersMessageScope loaded{s.CampaignIDHigh, s.CampaignIDLow, g.WorldState.TurnNumber};
    if (!ordersMessageRead(message.data(), message.size(), m,
                           {.header = false, .fieldRange = false, .scope = loaded}, &fault))
        co_return refuse(g, kAccept, playerId, ordersMessageFaultText(fault));
    const std::vector<OrderRow>& rows = m.rows;

    const uint32_t stars = uint32_t(std::max(0, g.WorldState.StarCount));
    RowCheck seen;
    for (size_t r = 0; r < rows.size(); ++r) {
        co_await scr_ServerWorkBudget(g);
        // The order matters: rowRefusal indexes the star arrays with ids that this check has
        // bounded.
        Refusal why = fieldRefusal(rows[r], stars);
        if (!why) why = rowRefusal(g, playerId, rows, r, seen);
        if (why) co_return refuse(g, kAccept, playerId, "row " + std::to_string(r) + ": " + why);
    }
    const obj_WorldState& w = g.WorldState;
    // Judged after the loop so that a design anywhere in the message counts, before or after the
    // purchase. Otherwise a design already defined for the current era will do.
    if (w.HumanCustomEnabled && seen.customShipBought && !seen.designSeen &&
        !definedDesignForEra(w, playerId))
        co_return refuse(g, kAccept, playerId, "a custom ship without a design");

    // A seat beyond the stores has nowhere to keep its rows.
    const int base = roundStoreSlot(s, seat, 0);
    if (base < 0) co_return refuse(g, kAccept, playerId, "the seat is beyond the round's stores");
    // The submission is on disk before any row is stored, so a seat counts as submitted only
    // while its file exists.
    const bool stored = co_await saveSubmissionInboxInPieces(
        g, playerId,
        std::string_view(reinterpret_cast<const char*>(message.data()), message.size()));
    if (!stored) co_return refuse(g, kAccept, playerId, "the submission file was not stored");
    // Rows, count and flag change without a suspension between them, so no other step can see a
    // submitted seat with half its rows.
    std::copy(rows.begin(), rows.end(), s.NetworkOrderAR.begin() + std::ptrdiff_t(base));
    s.OrderCountAR[size_t(seat)] = int(rows.size());
    s.SubmittedAR[size_t(seat)] = true;

    // An import only records the submission; the campaign's own processing resolves later.
    if (s.InboxImportMode) co_return true;
    // Seats without a turn count as done, and the search ends at the first turn seat still
    // missing.
    bool allIn = true;
    for (int p = 0; p < kMaxHumanPlayers && allIn; ++p)
        allIn = !s.TurnPlayerAR[size_t(p)] || s.SubmittedAR[size_t(p)];
    if (allIn) {
        // A failed orders checkpoint must not hold the round back.
        (void)co_await scr_SaveMaster(g, "OrdersAddendum");
        (void)co_await scr_NetworkResolveTurn(g);
    }
    // Reached whether or not the round was resolved. The results of the checkpoint and the
    // resolution are set aside, so this submission stays accepted either way.
    co_await scr_NetworkBroadcast(g);
    co_return true;
}

Resumable<bool> scr_NetworkCancelSubmission(Game& g, int playerId, uint32_t campaignHigh,
                                            uint32_t campaignLow, int round) {
    obj_ServerController& s = g.ServerController;
    if (s.NetworkMode != 1) co_return refuse(g, kCancel, playerId, "not hosting");
    if (s.SessionPhase != 1) co_return refuse(g, kCancel, playerId, "not in play");
    // While a player's orders are being resolved, their rows must not be taken away.
    if (s.CurrentResolvingPlayerID != 0)
        co_return refuse(g, kCancel, playerId, "a player is being resolved");
    if (campaignHigh != s.CampaignIDHigh || campaignLow != s.CampaignIDLow)
        co_return refuse(g, kCancel, playerId, "another campaign");
    // A late request from an earlier round can't remove orders given for the current one.
    if (round != g.WorldState.TurnNumber) co_return refuse(g, kCancel, playerId, "another round");
    if (playerId < 1 || playerId > kMaxHumanPlayers)
        co_return refuse(g, kCancel, playerId, "player id out of range");
    const int seat = playerId - 1;
    if (!s.TurnPlayerAR[size_t(seat)]) co_return refuse(g, kCancel, playerId, "not a turn player");
    if (!s.SubmittedAR[size_t(seat)]) co_return refuse(g, kCancel, playerId, "nothing submitted");
    const std::string path = saveInboxPath(g, seat, round);
    if (path.empty()) co_return refuse(g, kCancel, playerId, "no submission file path");
    FileSystem& fs = g.platform.files();
    // Success is judged by whether the file is gone, not by the call itself. If it remains, the
    // function returns before the rows and the flag change, so the seat still counts as submitted
    // and matches its file.
    fs.removeFile(path);
    g.global.SubmissionReviews.forget(seat);
    if (fs.exists(path))
        co_return refuse(g, kCancel, playerId, "the submission file could not be removed");
    // Read before the count is set to 0 below, since it determines how many stored rows are
    // blanked.
    const int count = roundStoreRows(s, seat, s.OrderCountAR[size_t(seat)]);
    for (int r = 0; r < count; ++r)
        s.NetworkOrderAR[size_t(roundStoreSlot(s, seat, r))] = OrderRow{};
    s.OrderCountAR[size_t(seat)] = 0;
    // Opens the seat to a new submission, which scr_NetworkAcceptTurn refuses while this flag is
    // set.
    s.SubmittedAR[size_t(seat)] = false;
    co_return true;
}
