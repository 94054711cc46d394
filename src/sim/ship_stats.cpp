// Ship stats and costs per player, the custom design rule and the race draw.
#include "sim/ship_stats.h"

#include <cmath>

#include "game.h"
#include "sim/npc_ship_catalog.h"
#include "sim/price.h"
#include "sim/race_traits.h"
#include "sim/rule_tables.h"
#include "sim/world_state.h"

namespace {

// A row must lie under both the declared count and the real length of the id list. The stat, cost
// and era columns are then indexed with no check of their own, so they must be as long as
// ShipTypeIDAR, and the public functions test the row here before reading any of them.
bool shipRowIn(const RuleTables& h, int s) {
    return s >= 0 && s < h.ShipTypeCount && s < static_cast<int>(h.ShipTypeIDAR.size());
}

// Player ids start at 1 and the per-player lists at 0, so code that passes this test reads index p
// - 1.
bool playerInWorld(const obj_WorldState& w, int p) {
    return p >= 1 && p <= w.PlayerCount && p <= kMaxHumanPlayers;
}

int worldRaceOf(const obj_WorldState& w, int p) {
    return playerInWorld(w, p) ? w.PlayerRaceIDAR[p - 1] : 0;
}

int tableStat(const RuleTables& h, int s, int stat) {
    switch (stat) {
        case ShipStatID::MOV:
            return h.ShipMovementAR[s];
        case ShipStatID::HP:
            return h.ShipHPAR[s];
        case ShipStatID::DEF:
            return h.ShipDefenseAR[s];
        case ShipStatID::ATK:
            return h.ShipAttackAR[s];
        case ShipStatID::CARD:
            return h.ShipCARDAR[s];
        default:
            return 0;
    }
}

// r is a row of the race table, not a race id. Callers look it up with scr_RaceIndexFromLibrary
// and skip the call when the result is negative.
int raceBonus(const RuleTables& h, int r, int stat) {
    switch (stat) {
        case ShipStatID::MOV:
            return h.RaceMovementBonusAR[r];
        case ShipStatID::HP:
            return h.RaceHPBonusAR[r];
        case ShipStatID::DEF:
            return h.RaceDefenseBonusAR[r];
        case ShipStatID::ATK:
            return h.RaceAttackBonusAR[r];
        case ShipStatID::CARD:
            return h.RaceCARDBonusAR[r];
        default:
            return 0;
    }
}

bool isCustomModel(const RuleTables& h, int s) {
    return h.ShipModelAR[s] == "CS";
}

// The draft is asked for by race and ship era alone, so two NPCs of one race get it from the same
// arguments. Without a result the callers fall back to the table row.
std::optional<ShipDesign> npcShipDesign(const Game& g, int p, int s) {
    const obj_WorldState& w = g.WorldState;
    if (w.NPCCustomShipCatalogVersion != 1 || !playerInWorld(w, p) || playerIsHuman(g, p))
        return std::nullopt;
    if (!shipRowIn(w, s) || !isCustomModel(w, s)) return std::nullopt;
    return scr_NPCCustomShipCandidateDraft(w.PlayerRaceIDAR[p - 1], w.ShipEraAR[s]);
}

double designTrueCost(const obj_WorldState& w, int p, int s, const ShipDesign& d) {
    const int race = worldRaceOf(w, p);
    return scr_CustomShipTrueCost(race, d[ShipStatID::MOV], d[ShipStatID::HP], d[ShipStatID::DEF],
                                  d[ShipStatID::ATK], d[ShipStatID::CARD],
                                  raceCloaksShipEra(race, w.ShipEraAR[s]));
}

}  // namespace

// False also covers ids past the end of the kind list, so it does not prove that the seat is an
// NPC in the world. The NPC branches here test playerInWorld as well.
bool playerIsHuman(const Game& g, int playerId) {
    const auto& kinds = g.ServerController.PlayerIdentityKindAR;
    if (playerId < 1 || playerId > kMaxHumanPlayers || playerId > static_cast<int>(kinds.size()))
        return false;
    return kinds[playerId - 1] > 0;
}

int scr_RaceShipStat(const RuleTables& h, int raceId, int s, int stat) {
    if (!shipRowIn(h, s) || stat < 0 || stat >= ShipStatID::Count) return 0;
    int value = tableStat(h, s, stat);
    const int r = scr_RaceIndexFromLibrary(h, raceId);
    if (r >= 0) value += raceBonus(h, r, stat);
    // The floor comes after the bonus: a table stat of 1 with a bonus of -3 gives 0, not -2.
    return value < 0 ? 0 : value;
}

double scr_RaceShipTrueCost(const RuleTables& h, int raceId, int s) {
    if (!shipRowIn(h, s)) return 0;
    double cost = h.ShipTrueCostAR[s];
    if (raceCloaksShipEra(raceId, h.ShipEraAR[s])) cost = cost * 1.5;
    return cost;
}

bool scr_ShipHasScouting(const RuleTables& h, int raceId, int s) {
    if (!shipRowIn(h, s)) return false;
    if (h.ShipBaseScoutingAR[s]) return true;
    const int r = scr_RaceIndexFromLibrary(h, raceId);
    return r >= 0 && h.RaceAllShipsScoutAR[r];
}

int scr_RaceScoutingRange(const RuleTables& h, int raceId, int baseRange, bool scouts) {
    if (!scouts) return 0;
    int range = baseRange;
    const int r = scr_RaceIndexFromLibrary(h, raceId);
    if (r >= 0) range += h.RaceScoutingRangeBonusAR[r];
    return range < 0 ? 0 : range;
}

std::optional<ShipDesign> worldHumanShipDesign(const Game& g, int p, int s) {
    const obj_WorldState& w = g.WorldState;
    if (!w.HumanCustomEnabled || !playerInWorld(w, p) || !playerIsHuman(g, p)) return std::nullopt;
    if (!shipRowIn(w, s) || !isCustomModel(w, s)) return std::nullopt;
    const int slot = humanCustomDesignSlot(p, w.ShipEraAR[s]);
    if (slot < 0 || slot >= static_cast<int>(w.HumanCustomDefinedAR.size())) return std::nullopt;
    // A slot that is undefined or flagged legacy yields no design, so that player's ship keeps the
    // table stats and the published table cost.
    if (!w.HumanCustomDefinedAR[slot] || w.HumanCustomLegacyAR[slot]) return std::nullopt;
    ShipDesign d{};
    for (int k = 0; k < ShipStatID::Count; ++k) d[k] = w.HumanCustomStatAR(slot, k);
    return d;
}

std::optional<ShipDesign> worldShipDesign(const Game& g, int p, int s) {
    if (auto human = worldHumanShipDesign(g, p, s)) return human;
    return npcShipDesign(g, p, s);
}

ShipDesign worldShipStats(const Game& g, int p, int s) {
    const obj_WorldState& w = g.WorldState;
    ShipDesign out{};
    if (!shipRowIn(w, s)) return out;
    const int race = scr_RaceIndexFromLibrary(w, worldRaceOf(w, p));
    // The same sum and floor as scr_RaceShipStat, but with the race row already looked up, so one
    // lookup serves all five stats.
    auto raceStat = [&](int r, int stat) {
        int value = tableStat(w, s, stat);
        if (r >= 0) value += raceBonus(w, r, stat);
        return value < 0 ? 0 : value;
    };
    const std::optional<ShipDesign> d =
        playerInWorld(w, p) ? worldShipDesign(g, p, s) : std::nullopt;
    // The baseline for the race's share of a designed ship: the row of race id 0, or the bare
    // table stat if the lookup is negative. With a bare table stat of 1 and a race bonus of -3,
    // the floored values are 0 and 1, so the design loses 1 and not 3.
    const int plain = d ? scr_RaceIndexFromLibrary(w, 0) : -1;
    for (int stat = 0; stat < ShipStatID::Count; ++stat) {
        if (!d) {
            out[size_t(stat)] = raceStat(race, stat);
            continue;
        }
        int value = (*d)[size_t(stat)];
        // The era allowance on top of the design HP: a design with HP 4 on an era 3 row fights
        // with 6 before the race bonus. Costs use the design HP without it.
        if (stat == ShipStatID::HP) value += w.ShipEraAR[s] - 1;
        // The bonus as the race table gives it for this row, so its floor at 0 carries over.
        value += raceStat(race, stat) - raceStat(plain, stat);
        out[size_t(stat)] = value;
    }
    return out;
}

// Works out all five stats to return one; a caller that needs several should call worldShipStats
// once.
int scr_WorldShipStat(const Game& g, int p, int s, int stat) {
    if (stat < 0 || stat >= ShipStatID::Count) return 0;
    return worldShipStats(g, p, s)[size_t(stat)];
}

double scr_WorldShipTrueCost(const Game& g, int p, int s) {
    const obj_WorldState& w = g.WorldState;
    if (!shipRowIn(w, s)) return 0;
    if (!playerInWorld(w, p)) return w.ShipTrueCostAR[s];
    // The cloaking flag goes into the design's cost formula, so the 1.5 factor of
    // scr_RaceShipTrueCost is not applied to a design a second time.
    if (auto d = worldShipDesign(g, p, s)) return designTrueCost(w, p, s, *d);
    return scr_RaceShipTrueCost(w, worldRaceOf(w, p), s);
}

int scr_WorldShipCost(const Game& g, int p, int s) {
    const obj_WorldState& w = g.WorldState;
    if (!shipRowIn(w, s)) return 0;
    if (!playerInWorld(w, p)) return w.ShipCostAR[s];
    if (worldHumanShipDesign(g, p, s)) return priceCeilInt(scr_WorldShipTrueCost(g, p, s));
    // Every other row keeps the published column, even for a race that cloaks its era. The
    // surcharge then shows in scr_WorldShipTrueCost but not in this cost.
    if (!isCustomModel(w, s) || playerIsHuman(g, p) || w.NPCCustomShipCatalogVersion != 1)
        return w.ShipCostAR[s];
    return priceCeilInt(scr_WorldShipTrueCost(g, p, s));
}

double scr_WorldShipDamageCost(const Game& g, int p, int s) {
    const obj_WorldState& w = g.WorldState;
    if (!shipRowIn(w, s)) return 0;
    if (worldHumanShipDesign(g, p, s)) return scr_WorldShipTrueCost(g, p, s);
    if (playerInWorld(w, p) && w.NPCCustomShipCatalogVersion == 1 && !playerIsHuman(g, p) &&
        isCustomModel(w, s))
        return scr_WorldShipTrueCost(g, p, s);
    // Ordinary rows are ordered by the plain table cost without the cloaking surcharge, unlike the
    // purchase cost. Designed ships use their unrounded true cost.
    return w.ShipTrueCostAR[s];
}

bool scr_HumanCustomDesignLegal(double era, std::span<const double> values) {
    // Finite and whole are tested before the casts below, because converting NaN or a huge double
    // to int is undefined.
    if (!std::isfinite(era) || std::floor(era) != era || era < 1 || era > 5) return false;
    if (values.size() != ShipStatID::Count) return false;
    for (double v : values)
        if (!std::isfinite(v) || std::floor(v) != v || v < 1 || v > 35) return false;
    // Lowest and highest total of the five values, indexed by era - 1. In era 2 the values 2, 3,
    // 2, 3, 2 pass: HP 3 is at least 2, CARD 2 is not above HP, the spread is 1 and the total 12
    // lies within 10 to 14.
    static constexpr int kLowest[5] = {7, 10, 14, 19, 25};
    static constexpr int kHighest[5] = {9, 14, 20, 27, 35};
    const int e = static_cast<int>(era);
    // The extremes start at the opposite ends of the allowed 1 to 35, so the first value sets
    // both.
    int lo = 35, hi = 1, total = 0;
    for (double v : values) {
        const int x = static_cast<int>(v);
        lo = x < lo ? x : lo;
        hi = x > hi ? x : hi;
        total += x;
    }
    const int hp = static_cast<int>(values[ShipStatID::HP]);
    const int card = static_cast<int>(values[ShipStatID::CARD]);
    return hp >= e && card <= hp && hi - lo <= e && total >= kLowest[e - 1] &&
           total <= kHighest[e - 1];
}

bool scr_HumanCustomDesignLegal(int era, const ShipDesign& values) {
    std::array<double, ShipStatID::Count> v{};
    for (int k = 0; k < ShipStatID::Count; ++k) v[k] = values[k];
    return scr_HumanCustomDesignLegal(static_cast<double>(era), std::span<const double>(v));
}

int scr_ScrapPurchaseCost(double publishedCost) {
    if (!std::isfinite(publishedCost) || !(publishedCost > 0)) return 0;
    return priceCeilInt(4.0 * publishedCost);
}

int scr_RandomSelectableRaceID(Game& g, bool useLobbyStream) {
    const obj_WorldState& w = g.WorldState;
    // One bound serves both the count and the later walk, so they cover the same rows and a list
    // shorter than RaceCount is not overrun.
    const int rows = std::min<int>(w.RaceCount, static_cast<int>(w.RaceSelectableAR.size()));
    int count = 0;
    for (int r = 0; r < rows; ++r)
        if (w.RaceSelectableAR[r]) ++count;
    if (count == 0) return 1;
    // The lobby stream is the host's; a program without it draws from the runtime's generator.
    const auto& lobbyStream = g.global.ServerLobbyRandomSeam;
    // The lobby stream is given the number of choices, the generator the highest choice. Swapping
    // the two arguments would shift the range by one.
    int64_t choice = useLobbyStream && lobbyStream ? lobbyStream(g, count)
                                                   : g.platform.random.irandom(count - 1);
    // A draw outside the range becomes the first selectable row instead of running off the list.
    if (choice < 0 || choice >= count) choice = 0;
    // Counts down over selectable rows only. With rows 0, 2 and 5 selectable and choice 1, row 0
    // lowers it to 0 and row 2's race id is returned.
    for (int r = 0; r < rows; ++r) {
        if (!w.RaceSelectableAR[r]) continue;
        if (choice == 0) return w.RaceIDAR[r];
        --choice;
    }
    return 1;
}
