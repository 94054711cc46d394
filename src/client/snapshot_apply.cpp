#include "client/snapshot_apply.h"

#include <algorithm>
#include <utility>

#include "client/camera_controller.h"
#include "client/campaign_cache.h"
#include "client/client_panels.h"
#include "client/connection_crossings.h"
#include "client/order_draft.h"
#include "client/order_queue.h"
#include "client/orders_report.h"
#include "client/result_log_groups.h"
#include "client/result_rows.h"
#include "client/turn_report.h"
#include "client/turn_report_texts.h"
#include "game.h"
#include "net/network_dispatcher.h"
#include "net/snapshot_message.h"
#include "platform/byte_buffer.h"
#include "text/text.h"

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

// An upload after reconnect only goes on against the same campaign, not behind it; false
// when this snapshot ends it (the client goes offline).
bool reconnectUploadContinues(Game& g, const SnapshotData& d) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    if (!s.UploadAfterReconnect) return true;
    if (d.campaignHigh != s.ReconnectCampaignHigh || d.campaignLow != s.ReconnectCampaignLow ||
        int64_t(d.turn) < s.ReconnectTurn) {
        s.UploadAfterReconnect = false;
        s.NetworkMode = 4;
        // Closed, with its transport record, not only forgotten.
        networkDropConnection(g, s.ClientSocket);
        s.ClientSocket = -1;
        s.ClientConnectionReady = false;
        c.SubmissionPending = false;
        return false;
    }
    if (d.phase == 1 && int64_t(d.turn) > s.ReconnectTurn) {
        if (!(s.ReconnectDispositionKnown && s.ReconnectPriorAccepted))
            s.ReconnectMissedTurn = s.ReconnectTurn;
        s.UploadAfterReconnect = false;
    }
    return true;
}

// The viewer's seat, the campaign, its outcome and the session options.
void applySessionHeader(Game& g, const SnapshotData& d) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    const bool seated = d.viewer > 0;
    const int turn = int(d.turn);
    const bool running = d.phase == 1;
    c.LocalPlayerID = int(d.viewer);
    // A guest that joined from the title's menus has its seat now: its lobby and map are the
    // galaxy's own screens, no longer title panels over the title art.
    if (seated && g.global.StartupTitleHierarchyActive) {
        g.global.StartupTitleHierarchyActive = false;
        c.ScreenRevision.bump();
    }
    c.VictoryOpen = seated && (d.outcome & kSnapOutcomeWinner) != 0;
    clientPanelClose(c, ClientPanel::VictoryReport);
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
}

// A new turn drops the last one's planning state; a draft carried over a missed turn stays.
// Either way the queue is now the new turn's: an empty one is that turn's pass, and a
// reconnect uploads it for that turn, not as the orders of a turn the host has left.
void dropLastTurnPlanning(obj_ClientController& c, int turn, bool carried) {
    if (!carried) c.PendingCount = 0;
    c.PendingTurn = turn;
    // The manual route goes with the target choice: left set, every map click would keep
    // feeding a route nothing can finish.
    clientEndTargetChoice(c);
    c.PlanningInspectStarID = 0;
    clientPanelClose(c, ClientPanel::PurchaseMenu);
    clientPanelClose(c, ClientPanel::MoveShipMenu);
    clientPanelClose(c, ClientPanel::TurnLog);
    c.MoveKindDraft = false;
    c.ReviewIndex = c.TurnLogCategory = c.PendingCategory = 0;
    c.PendingSelectedAR.fill(-1);
    c.TurnLogSelectedAR.fill(-1);
    c.PendingScrollAR.fill(0);
    c.TurnLogScrollAR.fill(0);
    c.SubmissionPending = false;
}

// The galaxy's size, its turn, the ship designs and the turn order.
void applyGalaxyAndTurn(Game& g, const SnapshotData& d) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    c.StarCount = int(d.starCount);
    c.TurnNumber = int(d.turn);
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
    if (d.phase == 1 && d.viewer > 0 && c.CurrentTurnOrder > 0 && d.turnOrderPosition == 0)
        c.EliminationReturnPending = true;
    c.CurrentTurnOrder = int(d.turnOrderPosition);
    c.CurrentTurnOrderCount = int(d.turnOrderCount);
}

// Every player's row, then the viewer's own submission state.
void applyPlayers(Game& g, const SnapshotData& d) {
    obj_ClientController& c = g.ClientController;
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
    if (d.viewer > 0) {
        const size_t own = d.viewer - 1;
        c.SubmittedTurn = d.players[own].ready != 0;
        c.LocalPlayerName = c.PlayerNameAR[own];
        if (d.phase != 1) c.LobbyRaceID = int(d.players[own].race);
    } else {
        c.SubmittedTurn = false;
    }
    if (c.SubmittedTurn) c.SubmissionPending = false;
    if (c.UndoSubmissionPending && !c.SubmittedTurn) {
        c.SubmissionPending = c.UndoSubmissionPending = false;
        c.OrderStatus = scr_Text(g, "Submission withdrawn. Orders are editable again.");
    }
}

// The status line: each later rule replaces an earlier one. A resumed campaign leaves its
// lobby on the turn the lobby already showed: the lobby's hint must go then too.
void applyStatusLine(Game& g, int turn, bool running, bool turnChanged, bool leftLobby) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    if (turnChanged || leftLobby)
        c.OrderStatus = scr_Text(g, "Plan moves; Enter submits (empty queue = pass).");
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
}

// Everything of an apply up to the seat's files: the checks, the mirror and the status line.
Applied applySnapshotMirror(Game& g, const uint8_t* data, size_t size, ApplyFiles& files) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    SnapshotData d;
    if (!snapshotDecode(data, size, c, d)) return Applied::Refused;
    if (!reconnectUploadContinues(g, d)) return Applied::Refused;
    // The report on screen stays; the newest snapshot waits until the player leaves it.
    if (c.ViewingHistoricalLog && c.TurnLogOpen) {
        c.KeptSnapshot.assign(data, data + size);
        return Applied::Kept;
    }

    const bool seated = d.viewer > 0;
    const int previousPhase = c.SessionPhase;
    const int turn = int(d.turn);
    const bool turnChanged = turn != c.TurnNumber;
    const bool carried = s.ReconnectMissedTurn > 0;
    const bool running = d.phase == 1;
    const bool centre = running && seated &&
                        (previousPhase != 1 || c.LocalPlayerID != int(d.viewer) ||
                         c.CampaignIDHigh != d.campaignHigh || c.CampaignIDLow != d.campaignLow);

    applySessionHeader(g, d);
    c.SessionPhase = int(d.phase);
    if (running) clientPanelClose(c, ClientPanel::ColorSelect);
    if (turnChanged) dropLastTurnPlanning(c, turn, carried);
    c.ControlReleaseUncertain = false;
    applyGalaxyAndTurn(g, d);
    applyPlayers(g, d);

    applyStars(g, d);
    (void)scr_RebuildConnectionCrossings(g);
    if (centre) scr_ClientCenterOpeningStar(g);
    c.ResultCount = int(d.rows.size());
    c.ResultTurn = int(d.resultTurn);
    for (size_t i = 0; i < d.rows.size(); ++i) clientResultRowSet(g, int(i), d.rows[i]);
    clientFormatCombatOutcomes(g, false);
    scr_RebuildResultLogGroups(g);

    // A new turn with results opens the turn log on its first category, on that category's
    // first row: an empty category reviews no row rather than row 0 of another one.
    if (turnChanged && !d.rows.empty()) {
        clientPanelOpen(c, ClientPanel::TurnLog);
        c.TurnLogCategory = 0;
        scr_CategorizedOrderSelection(g, 1, 99);
    }
    applyStatusLine(g, turn, running, turnChanged, running && previousPhase == 0);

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

// The host's own seat already shows these bytes, and nothing of the seat that the apply
// would set again has changed since (a pending request is answered by an apply, so it waits
// for one). Only a running game's views are big enough to matter.
bool ownViewAlreadyApplied(Game& g, const ByteBuffer& bytes) {
    const obj_ClientController& c = g.ClientController;
    const obj_ClientController::AppliedOwnView& last = c.LastOwnView;
    if (!last.bytes || (c.ViewingHistoricalLog && c.TurnLogOpen) || c.SubmissionPending ||
        c.UndoSubmissionPending || c.SessionPhase != 1 || c.LocalPlayerID != last.viewer ||
        c.SubmittedTurn != last.submitted || g.ServerController.NetworkMode != last.networkMode)
        return false;
    return last.bytes.get() == &bytes || last.bytes->bytes() == bytes.bytes();
}

}  // namespace

bool scr_NetworkApplySnapshot(Game& g, const uint8_t* data, size_t size) {
    // Whatever this applies is not the view the host's own seat remembers.
    g.ClientController.LastOwnView = {};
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
    if (ownViewAlreadyApplied(g, *bytes)) {
        ++g.ClientController.OwnViewSkips;
        co_return true;
    }
    g.ClientController.LastOwnView = {};
    ApplyFiles files;
    co_await serverWorkRoomFor(g, mirrorCost);
    const Applied applied = applySnapshotMirror(g, bytes->bytes().data(), bytes->size(), files);
    if (applied != Applied::Done) co_return applied == Applied::Kept;
    // The mirror is whole here, so a slice may end before each file.
    bool stored = true;
    if (files.turnLog) {
        co_await serverWorkRoomFor(g, turnLogCost);
        stored = co_await clientSaveTurnLogInPieces(g);
    }
    co_await serverWorkBudgetEach(g);
    if (files.cache) stored = co_await clientSaveCampaignCacheInPieces(g, bytes) && stored;
    applySnapshotEnd(g, files);
    // A file that was not stored is tried again by the next broadcast, even of the same view.
    obj_ClientController& c = g.ClientController;
    if (stored)
        c.LastOwnView = {bytes, c.LocalPlayerID, c.SubmittedTurn, g.ServerController.NetworkMode};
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
