#include "host/snapshot_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game.h"
#include "host/server_work.h"
#include "net/snapshot_layout.h"
#include "sim/concealment.h"
#include "sim/intel.h"
#include "sim/race_traits.h"
#include "sim/ship_stats.h"
#include "sim/turn_replay_writer.h"
#include "text/text.h"

namespace {

uint32_t u32Of(int v) {
    return v > 0 ? uint32_t(v) : 0u;
}
uint32_t u32Of(double v) {
    if (!(v > 0)) return 0;
    return v >= 4294967295.0 ? 4294967295u : uint32_t(std::llround(v));
}

int raceOf(const obj_WorldState& w, int playerId) {
    return playerId >= 1 && playerId <= kMaxHumanPlayers ? w.PlayerRaceIDAR[playerId - 1] : 0;
}

// How an opponent is named in a running game: by race, and by kind and name as the
// visibility mode allows.
std::string opponentName(Game& g, int playerId) {
    const obj_WorldState& w = g.WorldState;
    const obj_ServerController& s = g.ServerController;
    const int raceIndex = scr_RaceIndexFromID(g, raceOf(w, playerId));
    std::string name =
        raceIndex >= 0 ? w.RaceNameAR[size_t(raceIndex)] : std::string(scr_Text(g, "Unknown race"));
    const int mode = s.OpponentVisibilityMode;
    if (mode == 1 || mode == 2) {
        if (s.PlayerIdentityKindAR[size_t(playerId - 1)] > 0) {
            if (mode == 2) name += " / " + w.PlayerNameAR[size_t(playerId - 1)];
            name += scr_Text(g, " (Human)");
        } else {
            name += scr_Text(g, " (NPC)");
        }
    }
    return name;
}

// The first "CS" ship row of an era, -1 when the table has none.
int customShipRow(const RuleTables& t, int era) {
    for (int r = 0; r < t.ShipTypeCount; ++r)
        if (t.ShipModelAR[size_t(r)] == "CS" && t.ShipEraAR[size_t(r)] == era) return r;
    return -1;
}

// A name as every reader takes it: printable ASCII only, clipped to the field's limit, so no
// stored name (or race name with a seat name added) can make a client refuse the snapshot.
std::string wireName(const std::string& name) {
    std::string out;
    out.reserve(std::min<size_t>(name.size(), kSnapMaxPlayerName));
    for (unsigned char c : name) {
        if (out.size() == kSnapMaxPlayerName) break;
        if (c >= 32 && c <= 126) out += char(c);
    }
    return out;
}

// The snapshot's bytes, written into one buffer of the size worked out before the first byte.
// A size that came out short only costs speed: the buffer grows, and no byte changes.
class SnapshotBytes {
  public:
    explicit SnapshotBytes(size_t size) { data_.resize(size); }
    void header(uint32_t buildId) {
        std::vector<uint8_t> h;
        packetHeaderWrite(h, buildId, kMessageSnapshot);
        room(h.size());
        std::memcpy(data_.data() + at_, h.data(), h.size());
        at_ += h.size();
    }
    void writeU32(uint32_t v) {
        room(4);
        writeU32LE(data_.data() + at_, v);
        at_ += 4;
    }
    void writeText(std::string_view text) {
        writeU32(uint32_t(text.size()));
        room(text.size());
        if (!text.empty()) std::memcpy(data_.data() + at_, text.data(), text.size());
        at_ += text.size();
    }
    // Room for `count` numbers at once, written through the returned cursor with `put` and
    // handed back with `done`: the per-number room test costs more than the write itself.
    uint8_t* numbers(size_t count) {
        room(4 * count);
        return data_.data() + at_;
    }
    static uint8_t* put(uint8_t* at, uint32_t v) {
        writeU32LE(at, v);
        return at + 4;
    }
    void done(const uint8_t* end) { at_ = size_t(end - data_.data()); }
    void patchU32(size_t pos, uint32_t v) { writeU32LE(data_.data() + pos, v); }
    size_t size() const { return at_; }
    ByteBuffer take() {
        data_.resize(at_);
        return ByteBuffer(std::move(data_));
    }

  private:
    void room(size_t n) {
        if (data_.size() - at_ < n) data_.resize(std::max(data_.size() * 2, at_ + n));
    }
    std::vector<uint8_t> data_;
    size_t at_ = 0;
};

// One player record before it is written: its eight numbers and its name.
struct PlayerRecord {
    uint32_t numbers[8] = {};
    std::string name;
};

void writeRow(SnapshotBytes& b, const ResultRow& row, const ConstFleetGrids& fleets,
              const std::string& text, int slot, int shipTypes) {
    // Bound once: through the view the loop would reload the grids after every opaque write.
    const Grid<int>& attackerStart = fleets.attackerStart;
    const Grid<int>& attackerLeft = fleets.attackerLeft;
    const Grid<int>& defenderStart = fleets.defenderStart;
    const Grid<int>& defenderLeft = fleets.defenderLeft;
    uint8_t* at = b.numbers(row.size() + 4 * size_t(std::max(0, shipTypes)));
    for (uint32_t v : row) at = SnapshotBytes::put(at, v);
    for (int t = 0; t < shipTypes; ++t) {
        at = SnapshotBytes::put(at, u32Of(attackerStart.get(slot, t, 0)));
        at = SnapshotBytes::put(at, u32Of(attackerLeft.get(slot, t, 0)));
        at = SnapshotBytes::put(at, u32Of(defenderStart.get(slot, t, 0)));
        at = SnapshotBytes::put(at, u32Of(defenderLeft.get(slot, t, 0)));
    }
    b.done(at);
    // Resolution keeps texts within the cap; a longer one is cut as resolution would cut it.
    if (text.size() > kSnapMaxReplayText)
        b.writeText(replayTextCap(text, kSnapMaxReplayText));
    else
        b.writeText(text);
}

}  // namespace

Resumable<ByteBuffer> scr_NetworkSnapshot(Game& g, int viewer) {
    const obj_WorldState& w = g.WorldState;
    const obj_ServerController& s = g.ServerController;
    if (viewer < 0 || viewer > int(kSnapMaxViewer)) {
        SnapshotBytes bare(kPacketHeaderSize);
        bare.header(s.BuildID);
        co_return bare.take();
    }

    const bool running = s.SessionPhase == 1;
    const bool seated = viewer > 0;
    const int vs = viewer - 1;  // the viewer's slot, only read when seated
    const bool gm = !seated || s.PlayerGMIntelAR[size_t(vs)];
    const bool restored = s.LoadedCampaign;

    // Fixed part.
    uint32_t outcome = 0;
    if (seated && s.CampaignTerminal && s.CampaignTerminalReason == 4 &&
        s.CampaignWinnerPlayerID == viewer)
        outcome |= kSnapOutcomeWinner;
    if (seated && running) {
        if (w.PlayerPeakKnownAR[size_t(vs)]) outcome |= kSnapOutcomePeakKnown;
        outcome |= u32Of(w.PlayerPeakStarsAR[size_t(vs)]) & kSnapOutcomePeakMask;
    }
    const int starCount = running ? std::clamp(w.StarCount, 0, int(w.StarIDAR.size())) : 0;
    int playerCount = running ? w.PlayerCount : restored ? s.RosterPlayerCount : s.NextPlayerID - 1;
    playerCount = std::clamp(playerCount, 0, kMaxHumanPlayers);
    const int ownRows = running && seated ? roundStoreRows(s, vs, s.ResultCountAR[size_t(vs)]) : 0;
    const int defenceRows =
        running && seated ? roundStoreRows(s, vs, s.DefenseResultCountAR[size_t(vs)]) : 0;

    const std::string galaxyName = snapshotGalaxyNameValid(s.GalaxyName)
                                       ? s.GalaxyName
                                       : snapshotCreationDayStamp(s.CampaignIDHigh);

    // Player records, made before the first byte so that their names count in the size.
    std::vector<PlayerRecord> players(static_cast<size_t>(playerCount));
    for (int slot = 0; slot < playerCount; ++slot) {
        co_await scr_ServerWorkBudget(g);
        const size_t i = size_t(slot);
        const int pid = slot + 1;
        const bool own = seated && pid == viewer;
        uint32_t credits = 30, scrap = 0, race = 0, era = 1, connected = s.ConnectedAR[i];
        uint32_t ready = 0, high = s.PlayerOpaqueHighAR[i], low = s.PlayerOpaqueLowAR[i];
        std::string name;
        if (!running) {
            ready = s.LobbyReadyAR[i];
            name = s.PlayerNameAR[i];
            if (own) {
                const int chosen = restored ? w.PlayerRaceIDAR[i] : s.LobbyRaceIDAR[i];
                race = scr_RaceIndexFromID(g, chosen) >= 0 ? u32Of(chosen) : 1u;
            } else if (seated) {
                high = low = 0;
                if (s.OpponentVisibilityMode != 2) name = scr_TextFormat(g, "Player {0}", pid);
            }
        } else if (own || !seated) {
            credits = u32Of(w.PlayerCreditsAR[i]);
            scrap = u32Of(w.PlayerScrapAR[i]);
            race = u32Of(w.PlayerRaceIDAR[i]);
            era = u32Of(w.PlayerEraAR[i]);
            ready = s.SubmittedAR[i];
            name = w.PlayerNameAR[i];
        } else {
            credits = gm ? u32Of(w.PlayerCreditsAR[i]) : 0u;
            scrap = gm ? u32Of(w.PlayerScrapAR[i]) : 0u;
            race = u32Of(w.PlayerRaceIDAR[i]);
            era = u32Of(w.PlayerEraAR[i]);
            connected = 1;
            high = low = 0;
            name = opponentName(g, pid);
        }
        PlayerRecord& record = players[i];
        const uint32_t numbers[8] = {credits, scrap, race, era, connected, ready, high, low};
        std::copy(std::begin(numbers), std::end(numbers), std::begin(record.numbers));
        record.name = wireName(name);
    }

    // A route shows from both ends when either end's routes are known, so the client's route
    // list stays symmetric.
    auto routesKnownAt = [&](int star) {
        return gm || s.PlayerKnownConnectionsAR.get(vs, star, false);
    };
    auto routeShown = [&](int star, bool routesKnown, int n) {
        return n >= 0 && n < starCount && n != star &&
               (routesKnown || (seated && s.PlayerKnownConnectionsAR.get(vs, n, false)));
    };

    // The exact size, so that the whole message goes into one buffer.
    const int shipTypes = w.ShipTypeCount;
    const int structureTypes = w.StructureTypeCount;
    size_t size = kSnapshotFixedSize + 4 + galaxyName.size();
    for (const PlayerRecord& record : players) size += snapshotPlayerRecordSize(record.name.size());
    for (int star = 0; star < starCount; ++star) {
        co_await scr_ServerWorkBudget(g);
        const bool routesKnown = routesKnownAt(star);
        size_t listed = 0;
        for (int n : w.ConnectionAR[size_t(star)]) listed += routeShown(star, routesKnown, n);
        size += snapshotStarRecordSize(size_t(std::max(0, shipTypes)),
                                       size_t(std::max(0, structureTypes)), listed);
    }
    for (int pass = 0; pass < 2; ++pass) {
        const bool own = pass == 0;
        const auto& texts = own ? s.NetworkCombatReplayTextAR : s.NetworkDefenseReplayTextAR;
        for (int r = 0; r < (own ? ownRows : defenceRows); ++r)
            size += snapshotRowRecordSize(size_t(std::max(0, shipTypes)),
                                          std::min(texts[size_t(roundStoreSlot(s, vs, r))].size(),
                                                   size_t(kSnapMaxReplayText)));
    }
    size += snapshotColourSize(size_t(playerCount)) + kSnapHomeSize + kSnapOptionsSize +
            kSnapDesignSize;

    SnapshotBytes b(size);
    b.header(s.BuildID);
    b.writeU32(u32Of(viewer));
    b.writeU32(s.CampaignIDHigh);
    b.writeU32(s.CampaignIDLow);
    b.writeU32(u32Of(s.SessionPhase));
    b.writeU32(kSnapshotNameTag);
    b.writeU32(outcome);
    b.writeU32(u32Of(w.TurnNumber));
    b.writeU32(u32Of(starCount));
    b.writeU32(u32Of(w.UnitMovementRange));
    b.writeU32(uint32_t(w.ScenarioSeed));
    b.writeU32(u32Of(playerCount));
    b.writeU32(seated ? u32Of(s.ResultTurnAR[size_t(vs)]) : 0u);
    b.writeU32(u32Of(ownRows + defenceRows));
    b.writeU32(running && seated ? u32Of(s.PlayerTurnOrderAR[size_t(vs)]) : 0u);
    b.writeU32(running ? u32Of(s.TurnOrderCount) : 0u);

    b.writeText(galaxyName);

    // Player records.
    for (const PlayerRecord& record : players) {
        co_await scr_ServerWorkBudget(g);
        const std::string& name = record.name;
        for (uint32_t v : record.numbers) b.writeU32(v);
        b.writeText(name);
    }

    // Star records.
    for (int star = 0; star < starCount; ++star) {
        co_await scr_ServerWorkBudget(g);
        const size_t i = size_t(star);
        const bool routesKnown = routesKnownAt(star);
        const bool intel = gm || scr_PlayerStarVisibility(g, viewer, star) == kStarSeenNow;
        // A star in view is known, even before the intel pass has recorded it (an owned star
        // right after a capture): every reader refuses a star seen but not known.
        const bool known = intel || s.PlayerKnownStarAR.get(vs, star, false);
        const int owner = w.StarOwnerAR[i];
        const int unitOwner = w.StarUnitOwnerAR[i];

        bool lowProfile = false;
        if (!gm && intel && unitOwner > 0 && unitOwner != viewer &&
            raceShipsMayHideOnMap(raceOf(w, unitOwner))) {
            // One type that shows on the map gives the whole fleet away.
            lowProfile = true;
            for (int t = 0; t < shipTypes && lowProfile; ++t)
                if (w.StarShipCountAR.get(star, t, 0) > 0 &&
                    (scr_EntityConcealmentMask(g, kEntityShipType, t, unitOwner, 0) &
                     kConcealMap) == 0)
                    lowProfile = false;
        }
        const bool fleetShown = intel && !lowProfile;
        const int ownerRace = !gm && owner > 0 && owner != viewer ? raceOf(w, owner) : 0;
        const bool ownerHidesStructures =
            ownerRace != 0 && raceStructuresLowProfile(ownerRace, w.PlayerEraAR[size_t(owner - 1)]);

        uint8_t* at =
            b.numbers(11 + size_t(std::max(0, shipTypes)) + size_t(std::max(0, structureTypes)));
        at = SnapshotBytes::put(at, u32Of(star + 1));
        at = SnapshotBytes::put(at, known);
        at = SnapshotBytes::put(at, routesKnown);
        at = SnapshotBytes::put(at, intel);
        at = SnapshotBytes::put(at, known ? u32Of(w.StarXAR[i]) : 0u);
        at = SnapshotBytes::put(at, known ? u32Of(w.StarYAR[i]) : 0u);
        at = SnapshotBytes::put(at, known ? u32Of(w.StarIncomeAR[i]) : 0u);
        at = SnapshotBytes::put(at, intel ? u32Of(owner) : 0u);
        at = SnapshotBytes::put(at, fleetShown ? u32Of(w.StarUnitsAR[i]) : 0u);
        at = SnapshotBytes::put(at, fleetShown ? u32Of(unitOwner) : 0u);
        at = SnapshotBytes::put(at, fleetShown ? u32Of(w.StarShipTypeIDAR[i]) : 0u);
        for (int t = 0; t < shipTypes; ++t)
            at = SnapshotBytes::put(at, fleetShown ? u32Of(w.StarShipCountAR.get(star, t, 0)) : 0u);
        for (int t = 0; t < structureTypes; ++t) {
            bool shows = gm || (owner == viewer && seated) || !w.StructureHiddenAR[size_t(t)];
            if (shows && ownerHidesStructures &&
                (scr_EntityConcealmentMask(g, kEntityStructure, t, owner, 0) & kConcealMap) != 0)
                shows = false;
            at = SnapshotBytes::put(
                at, intel && shows && w.StarStructureAR.get(star, t, false) ? 1u : 0u);
        }
        b.done(at);
        const std::vector<int>& links = w.ConnectionAR[i];
        const size_t countPos = b.size();
        b.writeU32(0);
        uint32_t listed = 0;
        for (int n : links) {
            if (routeShown(star, routesKnown, n)) {
                b.writeU32(u32Of(n));
                ++listed;
            }
        }
        b.patchU32(countPos, listed);
    }

    // Result rows: the viewer's own, then its defence reports.
    for (int r = 0; r < ownRows; ++r) {
        co_await scr_ServerWorkBudget(g);
        const int slot = roundStoreSlot(s, vs, r);
        writeRow(b, s.NetworkResultAR[size_t(slot)], s.resultFleets(),
                 s.NetworkCombatReplayTextAR[size_t(slot)], slot, shipTypes);
    }
    for (int r = 0; r < defenceRows; ++r) {
        co_await scr_ServerWorkBudget(g);
        const int slot = roundStoreSlot(s, vs, r);
        writeRow(b, s.NetworkDefenseResultAR[size_t(slot)], s.defenseFleets(),
                 s.NetworkDefenseReplayTextAR[size_t(slot)], slot, shipTypes);
    }

    // Colours: the roster's in the lobby of a new galaxy, else the world's.
    const bool rosterColours = !running && !restored;
    const std::vector<int>& palette = rosterColours ? s.PlayerPaletteAR : w.PlayerPaletteAR;
    const std::vector<int>& trim = rosterColours ? s.PlayerTrimAR : w.PlayerTrimAR;
    const std::vector<int>& highlight = rosterColours ? s.PlayerHighlightAR : w.PlayerHighlightAR;
    b.writeU32(kSnapshotColourTag);
    for (int slot = 0; slot < playerCount; ++slot) {
        co_await scr_ServerWorkBudget(g);
        b.writeU32(u32Of(palette[size_t(slot)]));
        b.writeU32(u32Of(trim[size_t(slot)]));
        b.writeU32(u32Of(highlight[size_t(slot)]));
    }

    b.writeU32(kSnapshotHomeTag);
    b.writeU32(seated && running ? u32Of(s.NPCOriginalHomeStarAR[size_t(vs)] + 1) : 0u);

    b.writeU32(kSnapshotOptionsTag);
    b.writeU32(u32Of(s.TurnTimeLimitDays));
    b.writeU32(s.NPCsEnabled ? 1u : 0u);
    b.writeU32(u32Of(s.OpponentVisibilityMode));
    b.writeU32(u32Of(s.GameSectorWidth));

    b.writeU32(kSnapshotDesignTag);
    b.writeU32(w.HumanCustomEnabled ? 1u : 0u);
    for (int era = 1; era <= kEraCount; ++era) {
        const int slot = seated && running ? humanCustomDesignSlot(viewer, era) : -1;
        if (slot < 0 || !w.HumanCustomDefinedAR[size_t(slot)]) {
            for (int k = 0; k < kSnapDesignNumbers; ++k) b.writeU32(0);
            continue;
        }
        const size_t d = size_t(slot);
        const bool legacy = w.HumanCustomLegacyAR[d];
        const int submitted = w.HumanCustomSubmittedTurnAR[d];
        // The price is published only once the round of submission has passed.
        uint32_t cost = 0;
        if (legacy || w.TurnNumber > submitted) {
            const int row = customShipRow(w, era);
            if (row >= 0) cost = u32Of(scr_WorldShipCost(g, viewer, row));
        }
        b.writeU32(1);
        b.writeU32(w.HumanCustomLockedAR[d] ? 1u : 0u);
        b.writeU32(legacy ? 1u : 0u);
        b.writeU32(u32Of(submitted));
        b.writeU32(cost);
        for (int k = 0; k < 5; ++k) b.writeU32(u32Of(w.HumanCustomStatAR.get(slot, k, 0)));
    }
    co_return b.take();
}

void snapshotSmallInputs(Game& g, int viewer, std::vector<uint64_t>& out) {
    const obj_WorldState& w = g.WorldState;
    const obj_ServerController& s = g.ServerController;
    const obj_SimulationController& sim = g.SimulationController;
    out.clear();
    auto text = [](std::string_view t) { return uint64_t(std::hash<std::string_view>{}(t)); };
    auto at = [](const auto& v, int i) -> uint64_t {
        return i >= 0 && size_t(i) < v.size() ? uint64_t(int64_t(v[size_t(i)])) : ~uint64_t(0);
    };
    const bool seated = viewer > 0;
    const int vs = viewer - 1;
    out.insert(out.end(), {uint64_t(viewer),
                           s.BuildID,
                           uint64_t(s.SessionPhase),
                           s.LoadedCampaign,
                           s.CampaignTerminal,
                           uint64_t(s.CampaignTerminalReason),
                           uint64_t(s.CampaignWinnerPlayerID),
                           uint64_t(s.RosterPlayerCount),
                           uint64_t(s.NextPlayerID),
                           s.CampaignIDHigh,
                           s.CampaignIDLow,
                           uint64_t(s.TurnOrderCount),
                           text(s.GalaxyName),
                           uint64_t(s.OpponentVisibilityMode),
                           uint64_t(s.TurnTimeLimitDays),
                           s.NPCsEnabled,
                           uint64_t(s.GameSectorWidth),
                           uint64_t(s.StoreSeatCount),
                           uint64_t(w.StarCount),
                           uint64_t(w.StarIDAR.size()),
                           uint64_t(w.PlayerCount),
                           uint64_t(w.TurnNumber),
                           uint64_t(w.UnitMovementRange),
                           uint64_t(w.ScenarioSeed),
                           uint64_t(w.ShipTypeCount),
                           uint64_t(w.StructureTypeCount),
                           w.HumanCustomEnabled,
                           uint64_t(w.NPCCustomShipCatalogVersion),
                           sim.CombatInterdimensionalAttack,
                           uint64_t(sim.CombatInterdimensionalOwner),
                           text(scr_Text(g, "Unknown race")),
                           text(scr_Text(g, " (Human)")),
                           text(scr_Text(g, " (NPC)"))});
    // Every seat's numbers that a snapshot may show; a seat's connection, submission and opaque
    // pair only to itself and the full view.
    const int players =
        std::clamp(std::max(w.PlayerCount, s.RosterPlayerCount), 0, kMaxHumanPlayers);
    for (int i = 0; i < players; ++i) {
        out.insert(
            out.end(),
            {at(w.PlayerCreditsAR, i), at(w.PlayerScrapAR, i), at(w.PlayerRaceIDAR, i),
             at(w.PlayerEraAR, i), text(w.PlayerNameAR[size_t(i)]), at(s.PlayerIdentityKindAR, i),
             at(w.PlayerPaletteAR, i), at(w.PlayerTrimAR, i), at(w.PlayerHighlightAR, i)});
        if (!seated || i == vs)
            out.insert(out.end(), {at(s.ConnectedAR, i), at(s.SubmittedAR, i),
                                   at(s.PlayerOpaqueHighAR, i), at(s.PlayerOpaqueLowAR, i)});
    }
    if (!seated) return;
    out.insert(out.end(), {at(s.PlayerGMIntelAR, vs), at(s.ResultCountAR, vs),
                           at(s.DefenseResultCountAR, vs), at(s.ResultTurnAR, vs),
                           at(s.PlayerTurnOrderAR, vs), at(s.NPCOriginalHomeStarAR, vs),
                           at(w.PlayerPeakKnownAR, vs), at(w.PlayerPeakStarsAR, vs)});
    for (int era = 1; era <= kEraCount; ++era) {
        const int slot = humanCustomDesignSlot(viewer, era);
        if (slot < 0) continue;
        out.insert(out.end(),
                   {at(w.HumanCustomDefinedAR, slot), at(w.HumanCustomLockedAR, slot),
                    at(w.HumanCustomLegacyAR, slot), at(w.HumanCustomSubmittedTurnAR, slot)});
        for (int k = 0; k < 5; ++k) out.push_back(uint64_t(w.HumanCustomStatAR.get(slot, k, 0)));
    }
}
