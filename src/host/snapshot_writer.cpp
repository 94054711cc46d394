/*
 * Works out what one viewer may see of the host's world and turns it into message bytes.
 * scr_NetworkSnapshot takes a spare record, has snapshotViewOf fill it, encodes it and then puts
 * the record back for the next build. snapshotViewOf settles who is looking once, in a Viewer, and
 * the fill helpers write zeros or neutral values for whatever that viewer may not see. Records
 * come back with old contents, so every field has to be written on each build. snapshotSmallInputs
 * lists numbers the same view reads, so a change to what the helpers read has to be matched there
 * or by the cache's version.
 */
#include "host/snapshot_writer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game.h"
#include "host/server_work.h"
#include "host/snapshot_cache.h"
#include "net/snapshot_message.h"
#include "sim/concealment.h"
#include "sim/intel.h"
#include "sim/race_traits.h"
#include "sim/ship_stats.h"
#include "sim/turn_replay_writer.h"
#include "text/text.h"

namespace {

// Negative numbers become 0 instead of wrapping, so a -1 does not turn into 4294967295 on the
// wire.
uint32_t u32Of(int v) {
    return v > 0 ? uint32_t(v) : 0u;
}
// The test is written as !(v > 0) so that NaN also gives 0. Values past the 32-bit range stop at
// the largest one, and the rest round to nearest: 2.5 gives 3.
uint32_t u32Of(double v) {
    if (!(v > 0)) return 0;
    return v >= 4294967295.0 ? 4294967295u : uint32_t(std::llround(v));
}

// Player ids count from 1 and the array from 0. An id of 0 or one past the human seats has race 0,
// which callers take as no race.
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
    // With mode 2 a human reads as "Race / Name (Human)", with mode 1 as "Race (Human)", and with
    // other modes as the race alone. An NPC never has its own name added, only the kind.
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
void wireName(const std::string& name, std::string& out) {
    // Clearing instead of replacing the string keeps its storage, which is what the spare records
    // are kept for.
    out.clear();
    // Read as unsigned char so that bytes of 128 and up fail the upper bound and are dropped. The
    // limit counts characters kept, not characters read, so dropped bytes use up none of it.
    for (unsigned char c : name) {
        if (out.size() == kSnapMaxPlayerName) break;
        if (c >= 32 && c <= 126) out += char(c);
    }
}

// Who is looking: what every record's visibility rule asks of the viewer.
struct Viewer {
    int id = 0;
    // Stays -1 for viewer 0, so each read indexed by it has to come after a test of gm or seated.
    int slot = -1;  // the viewer's seat index, only read when seated
    // gm is true for viewer 0 and also for a seat given GM intel, so gm does not imply unseated.
    // Such a seat sees the whole map but still gets opponents' records in their opponent form.
    bool seated = false, gm = false, running = false, restored = false;
};

// Has three cases: the lobby, the viewer's own seat or the full view in a running game, and an
// opponent in a running game. The values set first are what the lobby sends for credits, scrap and
// era, since it does not read the world's.
void fillPlayer(Game& g, const Viewer& v, int slot, SnapshotPlayer& p) {
    const obj_WorldState& w = g.WorldState;
    const obj_ServerController& s = g.ServerController;
    const size_t i = size_t(slot);
    const int pid = slot + 1;
    const bool own = v.seated && pid == v.id;
    p.credits = 30;
    p.scrap = 0;
    p.race = 0;
    p.era = 1;
    p.connected = s.ConnectedAR[i];
    p.ready = 0;
    p.opaqueHigh = s.PlayerOpaqueHighAR[i];
    p.opaqueLow = s.PlayerOpaqueLowAR[i];
    std::string name;
    if (!v.running) {
        p.ready = s.LobbyReadyAR[i];
        name = s.PlayerNameAR[i];
        if (own) {
            // A restored campaign already has its races in the world; a new one has only the lobby
            // choice. Either way a race the tables do not know is sent as 1.
            const int chosen = v.restored ? w.PlayerRaceIDAR[i] : s.LobbyRaceIDAR[i];
            p.race = scr_RaceIndexFromID(g, chosen) >= 0 ? u32Of(chosen) : 1u;
        } else if (v.seated) {
            // Another seat's opaque pair is cleared for a seated viewer in the lobby too; only its
            // owner and viewer 0 receive it.
            p.opaqueHigh = p.opaqueLow = 0;
            // Unless mode 2 allows names, the seat in slot 2 is shown as "Player 3".
            if (s.OpponentVisibilityMode != 2) name = scr_TextFormat(g, "Player {0}", pid);
        }
    } else if (own || !v.seated) {
        p.credits = u32Of(w.PlayerCreditsAR[i]);
        p.scrap = u32Of(w.PlayerScrapAR[i]);
        p.race = u32Of(w.PlayerRaceIDAR[i]);
        p.era = u32Of(w.PlayerEraAR[i]);
        p.ready = s.SubmittedAR[i];
        name = w.PlayerNameAR[i];
    } else {
        // Credits and scrap of an opponent go only to a seat with GM intel; race and era go to
        // every seat.
        p.credits = v.gm ? u32Of(w.PlayerCreditsAR[i]) : 0u;
        p.scrap = v.gm ? u32Of(w.PlayerScrapAR[i]) : 0u;
        p.race = u32Of(w.PlayerRaceIDAR[i]);
        p.era = u32Of(w.PlayerEraAR[i]);
        // Connected is always 1 here and ready keeps its 0, so a seat cannot tell from the
        // snapshot whether an opponent is online or has submitted. snapshotSmallInputs relies on
        // this when it leaves those flags out for other seats.
        p.connected = 1;
        p.opaqueHigh = p.opaqueLow = 0;
        name = opponentName(g, pid);
    }
    wireName(name, p.name);
}

// A fleet of another player's race that can run silent is withheld whole when every type
// present is concealed on the map: one type that shows gives the whole fleet away.
bool fleetRunsSilent(const Game& g, int star, int unitOwner) {
    const obj_WorldState& w = g.WorldState;
    if (!raceShipsMayHideOnMap(raceOf(w, unitOwner))) return false;
    // Only types with ships present are asked about, so a fleet with no counted ships also passes
    // as silent once its race may hide.
    for (int t = 0; t < w.ShipTypeCount; ++t)
        if (w.StarShipCountAR.get(star, t, 0) > 0 &&
            (scr_EntityConcealmentMask(g, kEntityShipType, t, unitOwner, 0) & kConcealMap) == 0)
            return false;
    return true;
}

// Another player's structures that are low profile at its era are withheld on the map.
bool ownerHidesStructures(const obj_WorldState& w, const Viewer& v, int owner) {
    if (v.gm || owner <= 0 || owner == v.id) return false;
    // A nonzero race proves that the owner is within the human seats, which makes owner - 1 a
    // valid index for the era.
    const int race = raceOf(w, owner);
    return race != 0 && raceStructuresLowProfile(race, w.PlayerEraAR[size_t(owner - 1)]);
}

// One star as the viewer may see it: fog of war over the star and its routes, concealment
// over its fleet and structures.
void fillStar(Game& g, const Viewer& v, int starCount, int star, SnapshotData& d) {
    const obj_WorldState& w = g.WorldState;
    const obj_ServerController& s = g.ServerController;
    const size_t i = size_t(star);
    const size_t S = d.shipTypes, T = d.structureTypes;
    // gm is tested first because viewer 0 has slot -1, which must not reach the grids. The same
    // order protects the reads below.
    const bool routesKnown = v.gm || s.PlayerKnownConnectionsAR.get(v.slot, star, false);
    const bool intel = v.gm || scr_PlayerStarVisibility(g, v.id, star) == kStarSeenNow;
    // A star in view is known, even before the intel pass has recorded it (an owned star
    // right after a capture): every reader refuses a star seen but not known.
    const bool known = intel || s.PlayerKnownStarAR.get(v.slot, star, false);
    const int owner = w.StarOwnerAR[i];
    const int unitOwner = w.StarUnitOwnerAR[i];
    // The viewer's own fleet and an unowned one are never withheld for silence, and the
    // concealment masks are worked out only for a star in view.
    const bool lowProfile =
        !v.gm && intel && unitOwner > 0 && unitOwner != v.id && fleetRunsSilent(g, star, unitOwner);
    const bool fleetShown = intel && !lowProfile;

    std::array<uint32_t, kSnapStarFields>& st = d.stars[i];
    // Ids on the wire count from 1, leaving 0 free to mean none.
    st[kSnapStarId] = u32Of(star + 1);
    // The fields open up in three steps: a known star gives position and income, one in view adds
    // its owner, and a shown fleet adds units, their owner and ship type. A star known but out of
    // view thus sends its position with owner 0 and units 0.
    st[kSnapStarKnown] = known;
    st[kSnapStarRoutesKnown] = routesKnown;
    st[kSnapStarIntel] = intel;
    st[kSnapStarX] = known ? u32Of(w.StarXAR[i]) : 0u;
    st[kSnapStarY] = known ? u32Of(w.StarYAR[i]) : 0u;
    st[kSnapStarIncome] = known ? u32Of(w.StarIncomeAR[i]) : 0u;
    st[kSnapStarOwner] = intel ? u32Of(owner) : 0u;
    st[kSnapStarUnits] = fleetShown ? u32Of(w.StarUnitsAR[i]) : 0u;
    st[kSnapStarUnitOwner] = fleetShown ? u32Of(unitOwner) : 0u;
    st[kSnapStarShipType] = fleetShown ? u32Of(w.StarShipTypeIDAR[i]) : 0u;

    // Counts lie star after star in one flat array: with 10 ship types, star 3 begins at 30. The
    // array must already be sized for all stars, since the writes go through a bare pointer.
    uint32_t* counts = d.shipCounts.data() + i * S;
    // Zeros are written for a hidden fleet too, because resizing a reused array leaves the counts
    // of an earlier viewer in place.
    for (size_t t = 0; t < S; ++t)
        counts[t] = fleetShown ? u32Of(w.StarShipCountAR.get(star, int(t), 0)) : 0u;
    uint8_t* structures = d.structures.data() + i * T;
    const bool hiding = ownerHidesStructures(w, v, owner);
    for (size_t t = 0; t < T; ++t) {
        const int k = int(t);
        // A structure marked hidden shows only to the GM view and its owner. The low profile test
        // after it can only take away, and the final line still asks for intel.
        bool shows = v.gm || (owner == v.id && v.seated) || !w.StructureHiddenAR[t];
        if (shows && hiding &&
            (scr_EntityConcealmentMask(g, kEntityStructure, k, owner, 0) & kConcealMap) != 0)
            shows = false;
        structures[t] = intel && shows && w.StarStructureAR.get(star, k, false) ? 1 : 0;
    }

    // A route shows from both ends when either end's routes are known, so the client's route
    // list stays symmetric.
    std::vector<int>& links = d.links[i];
    links.clear();
    // Links outside the stars being sent, and links of a star to itself, are dropped. If only star
    // 4's routes are known, its link to star 7 is still listed under both stars.
    for (int n : w.ConnectionAR[i])
        if (n >= 0 && n < starCount && n != star &&
            (routesKnown || (v.seated && s.PlayerKnownConnectionsAR.get(v.slot, n, false))))
            links.push_back(n);
}

void fillRow(const ResultRow& fields, const ConstFleetGrids& fleets, const std::string& text,
             int slot, SnapshotRow& row) {
    row.fields = fields;
    // The caller must have sized the fleet to four numbers per ship type, as the count is derived
    // from it: 40 numbers mean 10 types. Each type holds attacker start, attacker left, defender
    // start and defender left, in that order.
    const int types = int(row.fleet.size() / 4);
    uint32_t* at = row.fleet.data();
    for (int t = 0; t < types; ++t) {
        *at++ = u32Of(fleets.attackerStart.get(slot, t, 0));
        *at++ = u32Of(fleets.attackerLeft.get(slot, t, 0));
        *at++ = u32Of(fleets.defenderStart.get(slot, t, 0));
        *at++ = u32Of(fleets.defenderLeft.get(slot, t, 0));
    }
    // Resolution keeps texts within the cap; a longer one is cut as resolution would cut it.
    if (text.size() > kSnapMaxReplayText)
        row.text = replayTextCap(text, kSnapMaxReplayText);
    else
        row.text = text;
}

void fillDesign(Game& g, int viewer, int era, SnapshotDesign& des) {
    const obj_WorldState& w = g.WorldState;
    // Reset first so that the early return for a missing or undefined design leaves nothing from
    // the record's last use.
    des = SnapshotDesign{};
    const int slot = humanCustomDesignSlot(viewer, era);
    if (slot < 0 || !w.HumanCustomDefinedAR[size_t(slot)]) return;
    const size_t i = size_t(slot);
    des.defined = true;
    des.locked = w.HumanCustomLockedAR[i];
    des.legacy = w.HumanCustomLegacyAR[i];
    const int submitted = w.HumanCustomSubmittedTurnAR[i];
    des.submittedTurn = u32Of(submitted);
    // The price is published only once the round of submission has passed.
    if (des.legacy || w.TurnNumber > submitted) {
        // A design submitted in turn 4 keeps its default cost through turn 4 and gets the real one
        // from turn 5, while a legacy design gets it at once. Without a matching ship row the cost
        // also stays at its default.
        const int row = customShipRow(w, era);
        if (row >= 0) des.cost = u32Of(scr_WorldShipCost(g, viewer, row));
    }
    for (int k = 0; k < 5; ++k) des.values[size_t(k)] = u32Of(w.HumanCustomStatAR.get(slot, k, 0));
}

// Records of finished builds are kept on the snapshot cache for their storage; a build
// dropped half way simply frees its own. Two cover a build in a job beside one of the frame
// loop's broadcast.
constexpr size_t kSpareRecords = 2;
// The record handed out may still hold another viewer's finished view. It is not cleared here, so
// the build has to overwrite or reset everything it sends.
std::unique_ptr<SnapshotData> takeSpareRecord(Game& g) {
    std::vector<std::unique_ptr<SnapshotData>>& spare = g.global.Snapshots.spareRecords;
    if (spare.empty()) return std::make_unique<SnapshotData>();
    std::unique_ptr<SnapshotData> d = std::move(spare.back());
    spare.pop_back();
    return d;
}
void giveBackRecord(Game& g, std::unique_ptr<SnapshotData> d) {
    std::vector<std::unique_ptr<SnapshotData>>& spare = g.global.Snapshots.spareRecords;
    // When the spares are full, the record is freed as d goes out of scope.
    if (spare.size() < kSpareRecords) spare.push_back(std::move(d));
}

}  // namespace

// The caller keeps d alive and to itself until this finishes, since the coroutine holds only a
// reference to it across its waits.
Resumable<bool> snapshotViewOf(Game& g, int viewer, SnapshotData& d) {
    const obj_WorldState& w = g.WorldState;
    const obj_ServerController& s = g.ServerController;
    if (viewer < 0 || viewer > int(kSnapMaxViewer)) co_return false;

    Viewer v;
    v.id = viewer;
    v.running = s.SessionPhase == 1;
    v.seated = viewer > 0;
    v.slot = viewer - 1;
    // The seated test comes first so that viewer 0, with slot -1, never indexes the array.
    v.gm = !v.seated || s.PlayerGMIntelAR[size_t(v.slot)];
    v.restored = s.LoadedCampaign;
    const bool running = v.running, seated = v.seated;
    const int vs = v.slot;

    // Fixed part.
    d.viewer = u32Of(viewer);
    d.campaignHigh = s.CampaignIDHigh;
    d.campaignLow = s.CampaignIDLow;
    d.phase = u32Of(s.SessionPhase);
    d.outcome = 0;
    // The winner flag does not depend on the phase, while the peak values below are sent only in a
    // running game.
    if (seated && s.CampaignTerminal && s.CampaignTerminalReason == 4 &&
        s.CampaignWinnerPlayerID == viewer)
        d.outcome |= kSnapOutcomeWinner;
    if (seated && running) {
        if (w.PlayerPeakKnownAR[size_t(vs)]) d.outcome |= kSnapOutcomePeakKnown;
        // The mask keeps the peak count inside its own bits, so it cannot set the winner or known
        // flag sharing this word.
        d.outcome |= u32Of(w.PlayerPeakStarsAR[size_t(vs)]) & kSnapOutcomePeakMask;
    }
    // A lobby sends no stars at all. In a running game the count is held to the size of the star
    // array, which keeps the loops below in range.
    const int starCount = running ? std::clamp(w.StarCount, 0, int(w.StarIDAR.size())) : 0;
    int playerCount = running      ? w.PlayerCount
                      : v.restored ? s.RosterPlayerCount
                                   : s.NextPlayerID - 1;
    // In the lobby of a new galaxy the count comes from the next id to give out: 4 means three
    // seats. The clamp keeps slots within the human seats whichever source was used.
    playerCount = std::clamp(playerCount, 0, kMaxHumanPlayers);
    d.turn = u32Of(w.TurnNumber);
    d.starCount = u32Of(starCount);
    d.movementRange = u32Of(w.UnitMovementRange);
    // Cast directly instead of through u32Of, which would turn a negative seed into 0.
    d.seed = uint32_t(w.ScenarioSeed);
    d.resultTurn = seated ? u32Of(s.ResultTurnAR[size_t(vs)]) : 0u;
    d.turnOrderPosition = running && seated ? u32Of(s.PlayerTurnOrderAR[size_t(vs)]) : 0u;
    d.turnOrderCount = running ? u32Of(s.TurnOrderCount) : 0u;
    d.side = 0;
    d.shipTypes = u32Of(w.ShipTypeCount);
    d.structureTypes = u32Of(w.StructureTypeCount);
    // A galaxy name that fails the message's own check is replaced by a stamp derived from the
    // campaign id.
    d.galaxyName = snapshotGalaxyNameValid(s.GalaxyName)
                       ? s.GalaxyName
                       : snapshotCreationDayStamp(s.CampaignIDHigh);

    d.players.resize(size_t(playerCount));
    for (int slot = 0; slot < playerCount; ++slot) {
        // The budget is awaited before each item here and in the loops below, giving a long build
        // places to pause.
        co_await scr_ServerWorkBudget(g);
        fillPlayer(g, v, slot, d.players[size_t(slot)]);
    }

    const size_t stars = size_t(starCount);
    d.stars.resize(stars);
    // The grids must be sized from the type counts set above before fillStar runs, as it computes
    // its places from those same counts.
    d.shipCounts.resize(stars * d.shipTypes);
    d.structures.resize(stars * d.structureTypes);
    d.links.resize(stars);
    for (int star = 0; star < starCount; ++star) {
        co_await scr_ServerWorkBudget(g);
        fillStar(g, v, starCount, star, d);
    }

    // Result rows: the viewer's own, then its defence reports.
    const int ownRows = running && seated ? roundStoreRows(s, vs, s.ResultCountAR[size_t(vs)]) : 0;
    const int defenceRows =
        running && seated ? roundStoreRows(s, vs, s.DefenseResultCountAR[size_t(vs)]) : 0;
    d.rows.resize(size_t(ownRows + defenceRows));
    for (int r = 0; r < ownRows + defenceRows; ++r) {
        co_await scr_ServerWorkBudget(g);
        // With 3 own rows and 2 defence reports, r = 3 is defence row 0. Both kinds use the same
        // slot mapping but read from separate stores.
        const bool own = r < ownRows;
        const int slot = roundStoreSlot(s, vs, own ? r : r - ownRows);
        SnapshotRow& row = d.rows[size_t(r)];
        // Sized before fillRow, which takes the number of ship types from this length.
        row.fleet.resize(4 * size_t(d.shipTypes));
        if (own)
            fillRow(s.NetworkResultAR[size_t(slot)], s.resultFleets(),
                    s.NetworkCombatReplayTextAR[size_t(slot)], slot, row);
        else
            fillRow(s.NetworkDefenseResultAR[size_t(slot)], s.defenseFleets(),
                    s.NetworkDefenseReplayTextAR[size_t(slot)], slot, row);
    }

    // Colours: the roster's in the lobby of a new galaxy, else the world's.
    const bool rosterColours = !running && !v.restored;
    const std::vector<int>& palette = rosterColours ? s.PlayerPaletteAR : w.PlayerPaletteAR;
    const std::vector<int>& trim = rosterColours ? s.PlayerTrimAR : w.PlayerTrimAR;
    const std::vector<int>& highlight = rosterColours ? s.PlayerHighlightAR : w.PlayerHighlightAR;
    d.hasColours = true;
    d.colours.resize(size_t(playerCount));
    for (int slot = 0; slot < playerCount; ++slot) {
        co_await scr_ServerWorkBudget(g);
        const size_t i = size_t(slot);
        d.colours[i] = {u32Of(palette[i]), u32Of(trim[i]), u32Of(highlight[i])};
    }

    // Adding 1 turns the star's index into its wire id: 11 is sent as 12, and -1 for no star as 0.
    d.homeStarId = seated && running ? u32Of(s.NPCOriginalHomeStarAR[size_t(vs)] + 1) : 0u;
    d.turnTimeLimitDays = u32Of(s.TurnTimeLimitDays);
    d.npcsEnabled = s.NPCsEnabled ? 1u : 0u;
    d.visibilityMode = u32Of(s.OpponentVisibilityMode);
    d.galaxySize = u32Of(s.GameSectorWidth);

    d.designsEnabled = w.HumanCustomEnabled;
    // Every era is written, with an empty design for viewer 0 or in the lobby, so a reused record
    // cannot carry over another seat's designs.
    for (int era = 1; era <= kEraCount; ++era) {
        SnapshotDesign& des = d.designs[size_t(era - 1)];
        if (seated && running)
            fillDesign(g, viewer, era, des);
        else
            des = SnapshotDesign{};
    }
    co_return true;
}

Resumable<ByteBuffer> scr_NetworkSnapshot(Game& g, int viewer) {
    std::unique_ptr<SnapshotData> d = takeSpareRecord(g);
    // On refusal the record is not put back among the spares; it is freed with this coroutine.
    if (!co_await snapshotViewOf(g, viewer, *d))
        co_return snapshotRefusedBytes(g.ServerController.BuildID);
    ByteBuffer bytes = co_await snapshotEncode(*d, g.ServerController.BuildID);
    // Given back only after encoding has finished, because the encoder reads the record and
    // another build could take it as soon as it is among the spares.
    giveBackRecord(g, std::move(d));
    co_return bytes;
}

void snapshotSmallInputs(Game& g, int viewer, std::vector<uint64_t>& out, size_t* ownSubmittedAt) {
    const obj_WorldState& w = g.WorldState;
    const obj_ServerController& s = g.ServerController;
    const obj_SimulationController& sim = g.SimulationController;
    out.clear();
    // The largest size_t stands for no flag, and remains when the viewer is unseated or its seat
    // lies beyond the players listed below.
    if (ownSubmittedAt) *ownSubmittedAt = size_t(-1);
    // Equal texts give equal hashes only within one run of the program, so these numbers are for
    // comparing in memory and not for storing.
    auto text = [](std::string_view t) { return uint64_t(std::hash<std::string_view>{}(t)); };
    // A place outside the array gives all ones instead of a read past its end.
    auto at = [](const auto& v, int i) -> uint64_t {
        return i >= 0 && size_t(i) < v.size() ? uint64_t(int64_t(v[size_t(i)])) : ~uint64_t(0);
    };
    const bool seated = viewer > 0;
    const int vs = viewer - 1;
    // The order is fixed, so two lists for one viewer can be compared place by place. The three
    // translated texts are included because opponentName puts them into names, and a change of
    // language would alter the snapshot.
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
    // The larger of the world's and the roster's player counts is used, held to the human seats,
    // so neither source's players are left out.
    for (int i = 0; i < players; ++i) {
        out.insert(
            out.end(),
            {at(w.PlayerCreditsAR, i), at(w.PlayerScrapAR, i), at(w.PlayerRaceIDAR, i),
             at(w.PlayerEraAR, i), text(w.PlayerNameAR[size_t(i)]), at(s.PlayerIdentityKindAR, i),
             at(w.PlayerPaletteAR, i), at(w.PlayerTrimAR, i), at(w.PlayerHighlightAR, i)});
        // The connection flag is appended next, at out.size(), and the submission flag right after
        // it. If the list holds 42 numbers, the submission flag lands at 42 + 1 = 43; reordering
        // the insert below has to move this too.
        if (seated && i == vs && ownSubmittedAt) *ownSubmittedAt = out.size() + 1;
        // Another seat's submission or connection is left out of a seated viewer's list, so it
        // does not make that viewer's kept snapshot look outdated.
        if (!seated || i == vs)
            out.insert(out.end(), {at(s.ConnectedAR, i), at(s.SubmittedAR, i),
                                   at(s.PlayerOpaqueHighAR, i), at(s.PlayerOpaqueLowAR, i)});
    }
    // Everything after this is indexed by the viewer's seat, which is -1 for viewer 0.
    if (!seated) return;
    out.insert(out.end(), {at(s.PlayerGMIntelAR, vs), at(s.ResultCountAR, vs),
                           at(s.DefenseResultCountAR, vs), at(s.ResultTurnAR, vs),
                           at(s.PlayerTurnOrderAR, vs), at(s.NPCOriginalHomeStarAR, vs),
                           at(w.PlayerPeakKnownAR, vs), at(w.PlayerPeakStarsAR, vs)});
    for (int era = 1; era <= kEraCount; ++era) {
        const int slot = humanCustomDesignSlot(viewer, era);
        if (slot < 0) continue;
        // The price is not listed itself. Whether it shows follows from the legacy flag, the
        // submitted turn and the turn number listed above.
        out.insert(out.end(),
                   {at(w.HumanCustomDefinedAR, slot), at(w.HumanCustomLockedAR, slot),
                    at(w.HumanCustomLegacyAR, slot), at(w.HumanCustomSubmittedTurnAR, slot)});
        for (int k = 0; k < 5; ++k) out.push_back(uint64_t(w.HumanCustomStatAR.get(slot, k, 0)));
    }
}
