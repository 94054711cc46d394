#include "host/order_acceptance.h"

#include <algorithm>
#include <string>

#include "game.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "host/turn_resolution.h"
#include "net/orders_message.h"
#include "platform/byte_buffer.h"
#include "platform/files.h"
#include "sim/move_orders.h"
#include "sim/ship_stats.h"
#include "sim/world_state.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"

namespace {

constexpr int kVeilbornRaceID = 13;
constexpr int kListeningPostRow = 4;
constexpr int kScienceStationRow = 5;
constexpr uint32_t kMaxPurchaseQuantity = 10000;

bool allZero(const OrderRow& r, int from, int to) {
    for (int k = from; k <= to; ++k)
        if (r[size_t(k)] != 0) return false;
    return true;
}

// The ranges of single fields, before the row's own rules.
bool fieldsInRange(const OrderRow& r, uint32_t stars) {
    const bool design = orderIsDesign(r);
    for (int k = 0; k < kOrderRowFields; ++k) {
        const uint32_t v = r[size_t(k)];
        if (v > kOrderFieldMax) return false;
        if ((k == kOrderSource || k == kOrderDestination) && v > stars) return false;
        if (k == kOrderQuantity && (v < 1 || v > kMaxPurchaseQuantity)) return false;
        if (k >= kOrderRouteFirst && k <= kOrderRouteLast && v > stars &&
            !(design && k <= kOrderRouteFirst + 4))
            return false;
        if (k == kOrderCombat && v > 1) return false;
    }
    return true;
}

struct RowCheck {
    bool designSeen = false;
    bool eraSeen = false;
    bool customShipBought = false;
};

bool ownsStar(const obj_WorldState& w, uint32_t starId, int playerId) {
    return starId >= 1 && starId <= uint32_t(w.StarCount) &&
           w.StarOwnerAR[size_t(starId - 1)] == playerId;
}

bool structureBuilt(const obj_WorldState& w, uint32_t starId, int row) {
    return w.StarStructureAR.get(int(starId - 1), row, false);
}

// The rules of one row against the world and the rows before it in the message.
bool rowAllowed(Game& g, int playerId, const std::vector<OrderRow>& rows, size_t index,
                RowCheck& seen) {
    const obj_WorldState& w = g.WorldState;
    const OrderRow& r = rows[index];
    const int p = playerId - 1;
    const int era = w.PlayerEraAR[size_t(p)];
    const uint32_t code = r[kOrderPurchaseCode];
    const uint32_t quantity = r[kOrderQuantity];

    if (orderIsMove(r)) {
        if (r[kOrderCombat] == 0 && r[kOrderGroup] != 0) return false;
        if (const uint32_t group = r[kOrderGroup]; group > 0) {
            for (size_t k = 0; k < index; ++k)
                if (rows[k][kOrderGroup] == group &&
                    rows[k][kOrderDestination] != r[kOrderDestination])
                    return false;
        }
        const uint32_t source = r[kOrderSource];
        if (source < 1) return false;
        const int ship = scr_ShipIndexFromID(g, int(r[kOrderShipType]));
        if (ship < 0) return false;
        const int src = int(source - 1);
        if (uint32_t(std::max(0, w.StarShipCountAR.get(src, ship, 0))) < quantity) return false;
        const uint32_t length = r[kOrderRouteCount];
        if (length < 2 || length > uint32_t(kMaxRouteNodes)) return false;
        if (w.StarUnitOwnerAR[size_t(src)] != playerId) return false;
        if (uint32_t(std::max(0, w.StarUnitsAR[size_t(src)])) < quantity) return false;
        for (uint32_t k = 0; k < length; ++k)
            if (r[size_t(kOrderRouteFirst) + k] < 1) return false;
        if (r[kOrderCombat] == 0) {
            if (!ownsStar(w, r[kOrderDestination], playerId)) return false;
            for (uint32_t k = 0; k < length; ++k)
                if (!ownsStar(w, r[size_t(kOrderRouteFirst) + k], playerId)) return false;
        } else if (w.PlayerRaceIDAR[size_t(p)] != kVeilbornRaceID && !scr_CombatCanTransit(ship)) {
            for (uint32_t k = 0; k + 1 < length; ++k) {
                const int owner = w.StarOwnerAR[size_t(r[size_t(kOrderRouteFirst) + k] - 1)];
                if (owner != playerId && owner != 0) return false;
            }
        }
        return true;
    }

    if (r[kOrderSource] == 0) {
        if (quantity != 1) return false;
        if (orderIsDesign(r)) {
            if (!w.HumanCustomEnabled || seen.designSeen) return false;
            if (code != uint32_t(3000 + era)) return false;
            const int slot = humanCustomDesignSlot(playerId, era);
            if (slot < 0 || w.HumanCustomLockedAR[size_t(slot)]) return false;
            ShipDesign design{};
            for (int k = 0; k < 5; ++k) design[size_t(k)] = int(r[size_t(kOrderRouteFirst + k)]);
            if (!scr_HumanCustomDesignLegal(era, design)) return false;
            if (!allZero(r, 9, kOrderGroup)) return false;
            seen.designSeen = true;
            return true;
        }
        if (seen.eraSeen || code != uint32_t(1000 + era + 1) || code < 1002 || code > 1005)
            return false;
        if (!allZero(r, kOrderRouteFirst, kOrderGroup)) return false;
        seen.eraSeen = true;
        return true;
    }

    const uint32_t star = r[kOrderSource];
    if (!allZero(r, kOrderRouteFirst, kOrderShipType) || r[kOrderGroup] > 1) return false;
    if (!ownsStar(w, star, playerId)) return false;
    if (code >= 2001 && code <= 2009) {
        const int row = int(code - 2001);
        if (quantity != 1 || row >= w.StructureTypeCount ||
            size_t(row) >= w.StructureUpgradeFromAR.size())
            return false;
        if (structureBuilt(w, star, row)) return false;
        if (row == kListeningPostRow && structureBuilt(w, star, kScienceStationRow)) return false;
        if (const int from = w.StructureUpgradeFromAR[size_t(row)];
            from > 0 && !structureBuilt(w, star, from - 1))
            return false;
        for (size_t k = 0; k < index; ++k)
            if (!orderIsMove(rows[k]) && rows[k][kOrderSource] == star &&
                rows[k][kOrderPurchaseCode] == code)
                return false;
        return true;
    }
    const int ship = scr_ShipIndexFromID(g, int(code));
    if (ship < 0 || w.ShipEraAR[size_t(ship)] != era || w.ShipCostAR[size_t(ship)] <= 0)
        return false;
    if (w.ShipModelAR[size_t(ship)] == "CS") seen.customShipBought = true;
    return true;
}

// Reads the message's fixed part and rows after the header; the header's magic, build and
// type belong to the dispatcher. False unless campaign, round, count and size all fit.
bool readSubmission(Game& g, const std::vector<uint8_t>& m, std::vector<OrderRow>& rows) {
    const obj_ServerController& s = g.ServerController;
    const uint8_t* p = m.data();
    const uint32_t high = readU32LE(p + 12), low = readU32LE(p + 16), round = readU32LE(p + 20),
                   count = readU32LE(p + 24);
    if (high != s.CampaignIDHigh || low != s.CampaignIDLow) return false;
    if (g.WorldState.TurnNumber < 0 || round != uint32_t(g.WorldState.TurnNumber)) return false;
    if (count > uint32_t(kMaxOrderRows) || m.size() != ordersMessageSize(count)) return false;
    rows.assign(count, OrderRow{});
    for (uint32_t r = 0; r < count; ++r)
        for (int k = 0; k < kOrderRowFields; ++k)
            rows[r][size_t(k)] =
                readU32LE(p + kOrdersMessageFixedSize + r * kOrderRowBytes + size_t(k) * 4);
    return true;
}

bool definedDesignForEra(const obj_WorldState& w, int playerId) {
    const int slot = humanCustomDesignSlot(playerId, w.PlayerEraAR[size_t(playerId - 1)]);
    return slot >= 0 && size_t(slot) < w.HumanCustomDefinedAR.size() &&
           w.HumanCustomDefinedAR[size_t(slot)];
}

}  // namespace

Resumable<bool> scr_NetworkAcceptTurn(Game& g, int playerId, std::vector<uint8_t> message) {
    obj_ServerController& s = g.ServerController;
    if (s.NetworkMode != 1 || s.SessionPhase != 1 || playerId < 1 || playerId > kMaxHumanPlayers ||
        message.size() < kOrdersMessageFixedSize)
        co_return false;
    const int seat = playerId - 1;
    // Only a human seat submits; an NPC's rows come from its planner.
    if (!s.TurnPlayerAR[size_t(seat)] || s.SubmittedAR[size_t(seat)] ||
        s.PlayerIdentityKindAR[size_t(seat)] <= 0 || playerId > g.WorldState.PlayerCount)
        co_return false;
    if (!scr_NPCPlansReady(g)) co_return false;
    std::vector<OrderRow> rows;
    if (!readSubmission(g, message, rows)) co_return false;

    const uint32_t stars = uint32_t(std::max(0, g.WorldState.StarCount));
    RowCheck seen;
    for (size_t r = 0; r < rows.size(); ++r) {
        co_await scr_ServerWorkBudget(g);
        if (!fieldsInRange(rows[r], stars) || !rowAllowed(g, playerId, rows, r, seen))
            co_return false;
    }
    const obj_WorldState& w = g.WorldState;
    if (w.HumanCustomEnabled && seen.customShipBought && !seen.designSeen &&
        !definedDesignForEra(w, playerId))
        co_return false;

    // A seat beyond the stores has nowhere to keep its rows.
    const int base = roundStoreSlot(s, seat, 0);
    if (base < 0) co_return false;
    // The submission is on disk before any row is stored, so a seat counts as submitted only
    // while its file exists.
    if (!scr_SaveSubmissionInbox(g, playerId, message.data(), message.size())) co_return false;
    std::copy(rows.begin(), rows.end(), s.NetworkOrderAR.begin() + std::ptrdiff_t(base));
    s.OrderCountAR[size_t(seat)] = int(rows.size());
    s.SubmittedAR[size_t(seat)] = true;

    // An import only records the submission; the campaign's own processing resolves later.
    if (s.InboxImportMode) co_return true;
    bool allIn = true;
    for (int p = 0; p < kMaxHumanPlayers && allIn; ++p)
        allIn = !s.TurnPlayerAR[size_t(p)] || s.SubmittedAR[size_t(p)];
    if (allIn) {
        // A failed orders checkpoint must not hold the round back.
        (void)co_await scr_SaveMaster(g, "OrdersAddendum");
        (void)co_await scr_NetworkResolveTurn(g);
    }
    co_await scr_NetworkBroadcast(g);
    co_return true;
}

Resumable<bool> scr_NetworkCancelSubmission(Game& g, int playerId, uint32_t campaignHigh,
                                            uint32_t campaignLow, int round) {
    obj_ServerController& s = g.ServerController;
    if (s.NetworkMode != 1 || s.SessionPhase != 1 || s.CurrentResolvingPlayerID != 0)
        co_return false;
    if (campaignHigh != s.CampaignIDHigh || campaignLow != s.CampaignIDLow ||
        round != g.WorldState.TurnNumber)
        co_return false;
    if (playerId < 1 || playerId > kMaxHumanPlayers) co_return false;
    const int seat = playerId - 1;
    if (!s.TurnPlayerAR[size_t(seat)] || !s.SubmittedAR[size_t(seat)]) co_return false;
    const std::string path = saveInboxPath(g, seat, round);
    if (path.empty()) co_return false;
    FileSystem& fs = g.platform.files();
    fs.removeFile(path);
    if (fs.exists(path)) co_return false;
    const int count = roundStoreRows(s, seat, s.OrderCountAR[size_t(seat)]);
    for (int r = 0; r < count; ++r)
        s.NetworkOrderAR[size_t(roundStoreSlot(s, seat, r))] = OrderRow{};
    s.OrderCountAR[size_t(seat)] = 0;
    s.SubmittedAR[size_t(seat)] = false;
    co_return true;
}
