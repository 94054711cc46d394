#include "client/snapshot_apply.h"

#include <algorithm>
#include <utility>

#include "client/camera_controller.h"
#include "client/campaign_cache.h"
#include "client/order_draft.h"
#include "client/result_rows.h"
#include "client/turn_report.h"
#include "game.h"
#include "net/snapshot_layout.h"
#include "platform/byte_buffer.h"
#include "sim/ship_stats.h"
#include "text/text.h"

namespace {

bool isShipType(const RuleTables& t, uint32_t id) {
    return id >= 1 && id <= uint32_t(t.ShipTypeCount) && shipIndexFromLibrary(t, int(id)) >= 0;
}
bool isRace(const RuleTables& t, uint32_t id) {
    return id >= 1 && id <= 1000000 && scr_RaceIndexFromLibrary(t, int(id)) >= 0;
}

bool rowFieldsValid(const ResultRow& f, const RuleTables& t, uint32_t n) {
    const uint32_t code = f[kResultCode];
    const bool purchaseCode = code >= 18 && code <= 31;
    const uint32_t structureTypes = uint32_t(t.StructureTypeCount);
    if (f[0] > n || f[1] > n || f[2] > kSnapMaxShips) return false;
    if (f[3] < 1 || f[3] > kSnapMaxCredits || code > kCodeDefenseReport) return false;
    if (purchaseCode ? f[5] > kSnapMaxCredits : (f[5] != 0 && !isShipType(t, f[5]))) return false;
    if (f[6] > kSnapMaxShips || f[8] > kSnapMaxShips || f[9] > kSnapMaxShips) return false;
    if (f[7] > kSnapMaxShips || (f[7] != 0 && !isShipType(t, f[7]))) return false;
    if (f[10] > 256 || f[11] > kSnapMaxCredits || f[31] > kSnapMaxCredits) return false;
    const uint32_t item = f[12];
    if (item > kSnapMaxCredits) return false;
    if (item != 0 && !isShipType(t, item)) {
        const bool eraItem = item >= 1002 && item <= 1005;
        const bool structureItem = item >= 2001 && item <= 2000 + structureTypes;
        if (!(code >= 18 && code <= 23 && (eraItem || structureItem))) return false;
    }
    if (f[13] > kSnapMaxShips || f[14] > 16) return false;
    for (int k = 15; k <= 25; ++k)
        if (f[size_t(k)] > n) return false;
    if (f[28] > n || f[29] > n || f[30] > n) return false;
    if (structureTypes < 32) {
        const uint32_t maskLimit = 1u << structureTypes;
        if (f[26] >= maskLimit || f[27] >= maskLimit) return false;
    }
    // The row's kind, told by field 3, fixes which star fields it may use.
    const uint32_t arrival = f[3];
    if (arrival >= 3001 && arrival <= 3005) return f[0] == 0 && f[1] == 0 && code == kCodeDesign;
    if (arrival >= 1002 && arrival <= 1005) return f[0] == 0 && f[1] == 0 && purchaseCode;
    return f[0] >= 1 && f[1] >= 1;
}

uint32_t isqrt(uint32_t v) {
    uint32_t r = 0;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

}  // namespace

bool snapshotDecode(const uint8_t* data, size_t size, const RuleTables& tables, SnapshotData& out) {
    if (data == nullptr) return false;
    const size_t S = size_t(std::max(0, tables.ShipTypeCount));
    const size_t T = size_t(std::max(0, tables.StructureTypeCount));

    // The design trailer is recognised by its tag at its fixed place from the end.
    const ByteReader whole(data, size);
    uint32_t trailerTag = 0;
    const bool trailer = size >= kSnapDesignSize &&
                         whole.peekU32(size - kSnapDesignSize, trailerTag) &&
                         trailerTag == kSnapshotDesignTag;
    const size_t bodyEnd = trailer ? size - kSnapDesignSize : size;
    if (size < kSnapshotFixedSize || bodyEnd < kSnapshotFixedSize) return false;

    SnapshotData d;
    uint32_t marker = 0, players = 0, rows = 0;
    ByteReader r(data, bodyEnd);
    const std::pair<size_t, uint32_t*> fixedFields[] = {
        {kSnapOffViewer, &d.viewer},
        {kSnapOffCampaignHigh, &d.campaignHigh},
        {kSnapOffCampaignLow, &d.campaignLow},
        {kSnapOffPhase, &d.phase},
        {kSnapOffNameMarker, &marker},
        {kSnapOffOutcome, &d.outcome},
        {kSnapOffTurn, &d.turn},
        {kSnapOffStarCount, &d.starCount},
        {kSnapOffMovementRange, &d.movementRange},
        {kSnapOffSeed, &d.seed},
        {kSnapOffPlayerCount, &players},
        {kSnapOffResultTurn, &d.resultTurn},
        {kSnapOffRowCount, &rows},
        {kSnapOffTurnOrderPosition, &d.turnOrderPosition},
        {kSnapOffTurnOrderCount, &d.turnOrderCount},
    };
    for (const auto& [offset, field] : fixedFields)
        if (!r.peekU32(offset, *field)) return false;
    const uint32_t n = d.starCount;
    const bool seated = d.viewer > 0;

    // The star count must make a square galaxy of whole sectors.
    if (n > 0) {
        if (n > kSnapMaxStars || n % 8 != 0) return false;
        const uint32_t sectors = n / 8;
        d.side = isqrt(sectors);
        if (d.side < 1 || d.side > 15 || d.side * d.side != sectors) return false;
    }
    const uint32_t worldSize = d.side * kSnapSectorUnits;

    // Without its marker the galaxy is named by its creation day.
    if (!r.seek(kSnapshotFixedSize)) return false;
    if (marker == kSnapshotNameTag) {
        if (!r.readText(d.galaxyName, kSnapMaxGalaxyName) || d.galaxyName.empty()) return false;
    } else {
        d.galaxyName = snapshotCreationDayStamp(d.campaignHigh);
    }

    const uint32_t peak = d.outcome & kSnapOutcomePeakMask;
    if (peak > n) return false;
    if (!seated && (d.outcome & (kSnapOutcomePeakKnown | kSnapOutcomePeakMask)) != 0) return false;
    if (seated && (d.outcome & kSnapOutcomeWinner) != 0 && d.phase != 1) return false;
    if (d.viewer > kSnapMaxViewer || d.phase > 1 || players > kSnapMaxPlayers) return false;
    if (seated && d.viewer > players) return false;
    if (rows > kSnapMaxRows || d.turnOrderCount > players) return false;
    if (d.turnOrderPosition > d.turnOrderCount) return false;
    if (d.movementRange != kSnapMovementRange) return false;
    if (d.phase == 1 && (n < 1 || d.turn < 1 || d.turnOrderCount < 1)) return false;
    if (d.phase == 0 && (d.turnOrderPosition != 0 || d.turnOrderCount != 0)) return false;
    if (!seated && d.turnOrderPosition != 0) return false;

    d.players.resize(players);
    for (SnapshotPlayer& p : d.players) {
        if (!r.readU32(p.credits) || !r.readU32(p.scrap) || !r.readU32(p.race) ||
            !r.readU32(p.era) || !r.readU32(p.connected) || !r.readU32(p.ready) ||
            !r.readU32(p.opaqueHigh) || !r.readU32(p.opaqueLow) ||
            !r.readText(p.name, kSnapMaxPlayerName))
            return false;
        if (p.credits > kSnapMaxCredits || (d.phase == 0 && p.scrap != 0)) return false;
        if (!isRace(tables, p.race) && !(d.phase == 0 && p.race == 0)) return false;
        if (p.era < 1 || p.era > 5 || p.connected > 1 || p.ready > 1) return false;
    }

    // Each star record takes at least 4 x (12 + S + T) bytes, so a count beyond what the body
    // can hold is refused before the arrays are sized.
    const size_t minStar = snapshotStarRecordSize(S, T, 0);
    if (size_t(n) > r.remaining() / minStar) return false;
    d.stars.resize(n);
    d.shipCounts.resize(size_t(n) * S);
    d.structures.resize(size_t(n) * T);
    d.links.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        std::array<uint32_t, 11>& st = d.stars[i];
        for (uint32_t& v : st)
            if (!r.readU32(v)) return false;
        const uint32_t known = st[1], routes = st[2], intel = st[3];
        if (st[0] != i + 1 || known > 1 || routes > known || intel > known) return false;
        if (st[4] > worldSize || st[5] > worldSize || st[6] > kSnapMaxCredits) return false;
        if (st[7] > players || st[8] > kSnapMaxShips || st[9] > players) return false;
        if (st[10] != 0 && !isShipType(tables, st[10])) return false;
        for (size_t t = 0; t < S; ++t) {
            uint32_t& c = d.shipCounts[size_t(i) * S + t];
            if (!r.readU32(c) || c > kSnapMaxShips) return false;
        }
        for (size_t t = 0; t < T; ++t) {
            uint32_t v = 0;
            if (!r.readU32(v) || v > 1) return false;
            d.structures[size_t(i) * T + t] = uint8_t(v);
        }
        uint32_t linkCount = 0;
        if (!r.readU32(linkCount) || linkCount > n - 1 || linkCount > r.remaining() / 4)
            return false;
        std::vector<int>& links = d.links[i];
        links.resize(linkCount);
        for (int& l : links) {
            uint32_t v = 0;
            if (!r.readU32(v) || v >= n || v == i) return false;
            l = int(v);
        }
    }

    // Result rows, sized only once the body can hold them.
    const size_t minRow = snapshotRowRecordSize(S, 0);
    if (size_t(rows) > r.remaining() / minRow) return false;
    d.rows.resize(rows);
    for (SnapshotRow& row : d.rows) {
        for (uint32_t& v : row.fields)
            if (!r.readU32(v)) return false;
        if (!rowFieldsValid(row.fields, tables, n)) return false;
        row.fleet.resize(4 * S);
        for (uint32_t& v : row.fleet)
            if (!r.readU32(v) || v > kSnapMaxShips) return false;
        if (!r.readText(row.text, kSnapMaxReplayText)) return false;
    }

    // The optional sections (colours, home star, options) are told apart by the bytes left.
    const size_t colourSize = snapshotColourSize(players);
    const size_t left = r.remaining();
    if (left == colourSize || left == colourSize + 8 || left == colourSize + 16 ||
        left == colourSize + 20 || left == colourSize + 24 || left == colourSize + 28) {
        uint32_t tag = 0;
        if (!r.readU32(tag) || tag != kSnapshotColourTag) return false;
        d.hasColours = true;
        d.colours.resize(players);
        for (auto& c : d.colours) {
            if (!r.readU32(c[0]) || !r.readU32(c[1]) || !r.readU32(c[2])) return false;
            if (c[0] > kSnapMaxPalette || c[1] > kSnapMaxAccent || c[2] > kSnapMaxAccent)
                return false;
        }
    }
    if (r.remaining() == 8 || r.remaining() == 24 || r.remaining() == 28) {
        uint32_t tag = 0;
        if (!r.readU32(tag) || tag != kSnapshotHomeTag || !r.readU32(d.homeStarId)) return false;
        if (d.homeStarId > n || (!seated && d.homeStarId != 0)) return false;
    }
    if (r.remaining() == kSnapOptionsShortSize || r.remaining() == kSnapOptionsSize) {
        uint32_t tag = 0;
        if (!r.readU32(tag) || tag != kSnapshotOptionsTag || !r.readU32(d.turnTimeLimitDays) ||
            !r.readU32(d.npcsEnabled) || !r.readU32(d.visibilityMode))
            return false;
        if (d.turnTimeLimitDays < 1 || d.turnTimeLimitDays > 7 || d.npcsEnabled > 1 ||
            d.visibilityMode > 2)
            return false;
        if (r.remaining() == 4) {
            if (!r.readU32(d.galaxySize) || d.galaxySize < 3 || d.galaxySize > 15) return false;
        }
    }
    if (r.remaining() != 0) return false;

    if (trailer) {
        ByteReader tr(data + bodyEnd, kSnapDesignSize);
        uint32_t enabled = 0;
        if (!tr.skip(4) || !tr.readU32(enabled) || enabled > 1) return false;
        d.designsEnabled = enabled == 1;
        for (int era = 1; era <= 5; ++era) {
            uint32_t v[kSnapDesignNumbers];
            for (uint32_t& x : v)
                if (!tr.readU32(x)) return false;
            const uint32_t defined = v[0], locked = v[1], legacy = v[2];
            if (defined > 1 || locked > defined || legacy > locked) return false;
            if (v[3] > d.turn || v[4] > kSnapMaxCredits) return false;
            SnapshotDesign& des = d.designs[size_t(era - 1)];
            des.defined = defined == 1;
            des.locked = locked == 1;
            des.legacy = legacy == 1;
            des.submittedTurn = v[3];
            des.cost = v[4];
            for (int k = 0; k < 5; ++k) des.values[size_t(k)] = v[5 + k];
            if (!des.defined) {
                if (v[3] != 0 || v[4] != 0 || v[5] || v[6] || v[7] || v[8] || v[9]) return false;
                continue;
            }
            if (!des.legacy) {
                ShipDesign values{};
                for (int k = 0; k < 5; ++k) {
                    if (des.values[size_t(k)] > 1000) return false;
                    values[size_t(k)] = int(des.values[size_t(k)]);
                }
                if (!scr_HumanCustomDesignLegal(era, values)) return false;
                // A price shows only once the round of submission has passed.
                if (des.cost > 0 && d.turn <= des.submittedTurn) return false;
            }
        }
    }
    out = std::move(d);
    return true;
}

namespace {

template <class T>
void growTo(std::vector<T>& v, size_t n, const T& fill = T{}) {
    if (v.size() < n) v.resize(n, fill);
}

// The mirror's star arrays grow to the snapshot's star count and never shrink.
void applyStars(Game& g, SnapshotData& d) {
    obj_ClientController& c = g.ClientController;
    const size_t n = d.starCount;
    const int S = std::max(0, c.ShipTypeCount);
    const int T = std::max(0, c.StructureTypeCount);
    growTo(c.StarIDAR, n);
    growTo(c.StarKnownAR, n, false);
    growTo(c.StarConnectionsKnownAR, n, false);
    growTo(c.StarIntelAR, n, false);
    growTo(c.StarNameAR, n);
    growTo(c.StarXAR, n);
    growTo(c.StarYAR, n);
    growTo(c.StarIncomeAR, n);
    growTo(c.StarOwnerAR, n);
    growTo(c.StarUnitsAR, n);
    growTo(c.StarUnitOwnerAR, n);
    growTo(c.StarShipTypeIDAR, n);
    growTo(c.ConnectionCountAR, n);
    growTo(c.ConnectionAR, n);
    c.StarShipCountAR.growKeep(int(n), S);
    c.StarStructureAR.growKeep(int(n), T);
    c.StarStructurePendingAR.growKeep(int(n), T);
    c.StarStructurePendingOwnerAR.growKeep(int(n), T);
    for (size_t i = 0; i < n; ++i) {
        const auto& st = d.stars[i];
        const int star = int(i);
        c.StarIDAR[i] = int(st[0]);
        c.StarKnownAR[i] = st[1] != 0;
        c.StarConnectionsKnownAR[i] = st[2] != 0;
        c.StarIntelAR[i] = st[3] != 0;
        c.StarNameAR[i] = scr_TextFormat(g, "Star {0}", scr_FormatStarLocation(double(st[0])));
        c.StarXAR[i] = st[4];
        c.StarYAR[i] = st[5];
        c.StarIncomeAR[i] = int(st[6]);
        c.StarOwnerAR[i] = int(st[7]);
        c.StarUnitsAR[i] = int(st[8]);
        c.StarUnitOwnerAR[i] = int(st[9]);
        c.StarShipTypeIDAR[i] = int(st[10]);
        for (int t = 0; t < S; ++t)
            c.StarShipCountAR(star, t) = int(d.shipCounts[i * size_t(S) + size_t(t)]);
        for (int t = 0; t < T; ++t) {
            c.StarStructureAR(star, t) = d.structures[i * size_t(T) + size_t(t)] != 0;
            c.StarStructurePendingAR(star, t) = false;
            c.StarStructurePendingOwnerAR(star, t) = 0;
        }
        c.ConnectionCountAR[i] = int(d.links[i].size());
        c.ConnectionAR[i] = std::move(d.links[i]);
    }
}

// The seat's files an applied snapshot leaves to write, and what the steps after them read.
struct ApplyFiles {
    bool turnLog = false, cache = false;
    bool running = false, seated = false, turnChanged = false;
};

enum class Applied { Refused, Kept, Done };

// Everything of an apply up to the seat's files: the checks, the mirror and the status line.
Applied applySnapshotMirror(Game& g, const uint8_t* data, size_t size, ApplyFiles& files) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    SnapshotData d;
    if (!snapshotDecode(data, size, c, d)) return Applied::Refused;
    const bool seated = d.viewer > 0;

    // An upload after reconnect only goes on against the same campaign, not behind it.
    if (s.UploadAfterReconnect) {
        if (d.campaignHigh != s.ReconnectCampaignHigh || d.campaignLow != s.ReconnectCampaignLow ||
            int64_t(d.turn) < s.ReconnectTurn) {
            s.UploadAfterReconnect = false;
            s.NetworkMode = 4;
            s.ClientSocket = -1;
            s.ClientConnectionReady = false;
            c.SubmissionPending = false;
            return Applied::Refused;
        }
        if (d.phase == 1 && int64_t(d.turn) > s.ReconnectTurn) {
            if (!(s.ReconnectDispositionKnown && s.ReconnectPriorAccepted))
                s.ReconnectMissedTurn = s.ReconnectTurn;
            s.UploadAfterReconnect = false;
        }
    }
    // The report on screen stays; the newest snapshot waits until the player leaves it.
    if (c.ViewingHistoricalLog && c.TurnLogOpen) {
        c.KeptSnapshot.assign(data, data + size);
        return Applied::Kept;
    }

    const int previousPhase = c.SessionPhase;
    const int turn = int(d.turn);
    const bool turnChanged = turn != c.TurnNumber;
    const bool carried = s.ReconnectMissedTurn > 0;
    const bool running = d.phase == 1;
    const bool centre = running && seated &&
                        (previousPhase != 1 || c.LocalPlayerID != int(d.viewer) ||
                         c.CampaignIDHigh != d.campaignHigh || c.CampaignIDLow != d.campaignLow);

    c.LocalPlayerID = int(d.viewer);
    c.VictoryOpen = seated && (d.outcome & kSnapOutcomeWinner) != 0;
    c.VictoryReportOpen = false;
    c.VictoryRound = c.VictoryOpen ? std::max(1, turn - 1) : 0;
    c.VictoryPeakKnown = (d.outcome & kSnapOutcomePeakKnown) != 0;
    c.VictoryPeakStars = int(d.outcome & kSnapOutcomePeakMask);
    c.LocalHomeworldStarID = int(d.homeStarId);
    c.CampaignIDHigh = d.campaignHigh;
    c.CampaignIDLow = d.campaignLow;

    // The session options are kept on the program's own server controller.
    s.GalaxyName = d.galaxyName;
    s.TurnTimeLimitDays = int(d.turnTimeLimitDays);
    s.NPCsEnabled = d.npcsEnabled != 0;
    s.OpponentVisibilityMode = int(d.visibilityMode);
    if (!running) {
        const int side = int(d.galaxySize);
        s.GameSectorWidth = s.GameSectorHeight = side;
        s.GameSectorCount = side * side;
        s.NetworkSeatCapacity = (s.GameSectorCount + 1) / 2;
    }

    c.SessionPhase = int(d.phase);
    if (running) c.ColorSelectOpen = false;
    // A new turn drops the last one's planning state; a draft carried over a missed turn stays.
    if (turnChanged) {
        if (carried) {
            c.PendingTurn = turn;
        } else {
            c.PendingCount = 0;
        }
        c.ChoosingTarget = false;
        c.PlanningInspectStarID = 0;
        c.PurchaseMenuOpen = c.MoveShipMenuOpen = c.TurnLogOpen = c.MoveKindDraft = false;
        c.ReviewIndex = c.TurnLogCategory = c.PendingCategory = 0;
        c.PendingSelectedAR.fill(-1);
        c.TurnLogSelectedAR.fill(-1);
        c.PendingScrollAR.fill(0);
        c.TurnLogScrollAR.fill(0);
        c.SubmissionPending = false;
    }
    c.ControlReleaseUncertain = false;

    c.StarCount = int(d.starCount);
    c.TurnNumber = turn;
    c.ScenarioSeed = d.seed;
    c.UnitMovementRange = int(d.movementRange);
    c.PlayerCount = int(d.players.size());
    c.HumanCustomEnabled = d.designsEnabled;
    for (size_t e = 0; e < d.designs.size(); ++e) {
        const SnapshotDesign& des = d.designs[e];
        c.HumanCustomDefinedAR[e] = des.defined;
        c.HumanCustomLockedAR[e] = des.locked;
        c.HumanCustomLegacyAR[e] = des.legacy;
        c.HumanCustomSubmittedTurnAR[e] = int(des.submittedTurn);
        c.HumanCustomCostAR[e] = int(des.cost);
        for (int k = 0; k < 5; ++k) c.HumanCustomStatAR(int(e), k) = int(des.values[size_t(k)]);
    }
    if (d.starCount > 0) {
        const int sectors = int(d.side * d.side);
        s.GameSectorWidth = s.GameSectorHeight = int(d.side);
        s.GameSectorCount = sectors;
        s.NetworkSeatCapacity = std::max(1, (sectors + 1) / 2);
        g.CameraController.WorldWidth = g.CameraController.WorldHeight =
            double(d.side * kSnapSectorUnits);
    }

    // A seat that drops out of the turn order has been eliminated.
    if (running && seated && c.CurrentTurnOrder > 0 && d.turnOrderPosition == 0)
        c.EliminationReturnPending = true;
    c.CurrentTurnOrder = int(d.turnOrderPosition);
    c.CurrentTurnOrderCount = int(d.turnOrderCount);

    for (size_t i = 0; i < d.players.size(); ++i) {
        const SnapshotPlayer& p = d.players[i];
        c.PlayerCreditsAR[i] = int(p.credits);
        c.PlayerScrapAR[i] = int(std::min<uint32_t>(p.scrap, 2147483647u));
        if (d.hasColours) {
            c.PlayerPaletteAR[i] = int(d.colours[i][0]);
            c.PlayerTrimAR[i] = int(d.colours[i][1]);
            c.PlayerHighlightAR[i] = int(d.colours[i][2]);
        } else {
            c.PlayerPaletteAR[i] = int(i + 1);
            c.PlayerTrimAR[i] = c.PlayerHighlightAR[i] = 0;
        }
        c.PlayerRaceIDAR[i] = int(p.race);
        c.PlayerEraAR[i] = int(p.era);
        c.ConnectedAR[i] = p.connected != 0;
        c.SubmittedAR[i] = p.ready != 0;
        c.PlayerOpaqueHighAR[i] = p.opaqueHigh;
        c.PlayerOpaqueLowAR[i] = p.opaqueLow;
        c.PlayerNameAR[i] = p.name.empty() ? std::string(scr_Text(g, "Joining...")) : p.name;
    }
    if (seated) {
        const size_t own = d.viewer - 1;
        c.SubmittedTurn = d.players[own].ready != 0;
        c.LocalPlayerName = c.PlayerNameAR[own];
        if (!running) c.LobbyRaceID = int(d.players[own].race);
    } else {
        c.SubmittedTurn = false;
    }
    if (c.SubmittedTurn) c.SubmissionPending = false;
    if (c.UndoSubmissionPending && !c.SubmittedTurn) {
        c.SubmissionPending = c.UndoSubmissionPending = false;
        c.OrderStatus = scr_Text(g, "Submission withdrawn. Orders are editable again.");
    }

    applyStars(g, d);
    if (centre) scr_ClientCenterOpeningStar(g);
    c.ResultCount = int(d.rows.size());
    c.ResultTurn = int(d.resultTurn);
    for (size_t i = 0; i < d.rows.size(); ++i) clientResultRowSet(g, int(i), d.rows[i]);

    // A new turn with results opens the turn log on its first category.
    if (turnChanged && !d.rows.empty()) {
        c.TurnLogOpen = true;
        c.TurnLogCategory = 0;
    }

    // The status line: each later rule replaces an earlier one.
    if (turnChanged) c.OrderStatus = scr_Text(g, "Plan moves; Enter submits (empty queue = pass).");
    if (c.SubmittedTurn) c.OrderStatus = scr_Text(g, "Submitted. Waiting for the other players.");
    if (!running)
        c.OrderStatus = s.UploadAfterReconnect
                            ? scr_Text(g,
                                       "Rejoined saved campaign. Waiting for host F7; queued "
                                       "orders will upload when play resumes.")
                            : scr_Text(g, "Lobby: wait for everyone, then host presses F7.");
    if (s.ReconnectMissedTurn > 0) {
        c.OrderStatus = scr_TextFormat(
            g, "Turn {0} was missed. Its orders were copied into Turn {1} for review.",
            s.ReconnectMissedTurn, turn);
        s.ReconnectMissedTurn = 0;
    } else if (turnChanged && s.ReconnectDispositionKnown && s.ReconnectPriorAccepted) {
        c.OrderStatus = scr_TextFormat(g, "Turn {0} orders were processed. Updated to Turn {1}.",
                                       s.ReconnectTurn, turn);
    }

    // The seat's files: the round's report and the cache for offline planning.
    files.turnLog = running && d.resultTurn > 0;
    files.cache = running && seated && s.NetworkMode != 4;
    files.running = running;
    files.seated = seated;
    files.turnChanged = turnChanged;
    return Applied::Done;
}

// After the seat's files: the draft a connected client left behind for this new turn.
void applySnapshotEnd(Game& g, const ApplyFiles& f) {
    obj_ClientController& c = g.ClientController;
    if (f.running && f.seated && g.ServerController.NetworkMode == 2 && f.turnChanged &&
        c.PendingCount == 0 && !c.SubmittedTurn && scr_ClientLoadDraft(g))
        c.OrderStatus = scr_TextFormat(
            g, "Restored {0} local draft orders. Review before submitting.", c.PendingCount);
    if (!f.seated && f.running)
        c.OrderStatus = scr_Text(g, "Dedicated host view: waiting for participating players.");
}

}  // namespace

bool scr_NetworkApplySnapshot(Game& g, const uint8_t* data, size_t size) {
    ApplyFiles files;
    const Applied applied = applySnapshotMirror(g, data, size, files);
    if (applied != Applied::Done) return applied == Applied::Kept;
    if (files.turnLog) scr_ClientSaveTurnLog(g);
    if (files.cache) scr_ClientSaveCampaignCache(g, data, size);
    applySnapshotEnd(g, files);
    return true;
}

Resumable<bool> clientApplySnapshotInPieces(Game& g, std::shared_ptr<const ByteBuffer> bytes) {
    // The mirror and the turn report each take a millisecond or more in one piece: a slice
    // that has less left than they took the last time ends before them.
    static StepCost mirrorCost, turnLogCost;
    if (!bytes) co_return false;
    ApplyFiles files;
    co_await serverWorkRoomFor(g, mirrorCost);
    const Applied applied = applySnapshotMirror(g, bytes->bytes().data(), bytes->size(), files);
    if (applied != Applied::Done) co_return applied == Applied::Kept;
    // The mirror is whole here, so a slice may end before each file.
    if (files.turnLog) {
        co_await serverWorkRoomFor(g, turnLogCost);
        (void)co_await clientSaveTurnLogInPieces(g);
    }
    co_await serverWorkBudgetEach(g);
    if (files.cache) (void)co_await clientSaveCampaignCacheInPieces(g, bytes);
    applySnapshotEnd(g, files);
    co_return true;
}

bool clientEndHistoricalView(Game& g) {
    obj_ClientController& c = g.ClientController;
    c.ViewingHistoricalLog = false;
    if (c.KeptSnapshot.empty()) return false;
    const std::vector<uint8_t> kept = std::move(c.KeptSnapshot);
    c.KeptSnapshot.clear();
    return scr_NetworkApplySnapshot(g, kept.data(), kept.size());
}
