/*
 * Runs a series of pass or fail checks on the live world rather than on a copy. The running
 * campaign is first written to disk and exchanged for a new identity. The world left by a scenario
 * reset then feeds the topology and seat array checks, and a generated galaxy feeds the snapshot
 * checks. One count of passes is carried through both stages. The order matters, because the
 * second galaxy replaces the first and the final broadcast sends it out.
 */
#include "devtools/scale_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "client/order_draft.h"
#include "client/route_planning.h"
#include "client/snapshot_apply.h"
#include "game.h"
#include "host/new_campaign.h"
#include "host/round_publication.h"
#include "host/snapshot_writer.h"
#include "sim/result_row.h"
#include "sim/round_stores.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"
#include "text/text.h"

namespace {

constexpr int kLastSeat = kMaxHumanPlayers - 1;

// The running campaign's draft, checkpoint and logs on disk, then a campaign of its own for
// what replaces it; false (identity unchanged) when either step fails.
bool keepCampaignAndBeginAnother(Game& g) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    // A zero high id counts as no campaign to keep, so nothing is saved. Otherwise the first
    // failed save skips the later ones, and a draft without pending orders counts as kept.
    if (s.CampaignIDHigh != 0) {
        const bool draft = c.PendingCount == 0 || scr_ClientSaveDraft(g);
        const bool master = draft && scr_SaveMaster(g, "BeginningState").run();
        if (!master || !scr_SavePlayerLogs(g).run()) {
            c.OrderStatus =
                scr_Text(g, "Scale check not run: could not keep the current campaign.");
            return false;
        }
    }
    // Held as copies, so that a begin step which fails after changing some of these fields can be
    // undone. All five go back together, which keeps the id paired with its own folder.
    const uint32_t high = s.CampaignIDHigh, low = s.CampaignIDLow;
    const std::string root = s.CampaignRoot, folder = s.CampaignFolderName;
    const bool ready = s.SaveReady;
    if (scr_SaveBeginCampaign(g, 0, 0).run()) return true;
    s.CampaignIDHigh = high;
    s.CampaignIDLow = low;
    s.CampaignRoot = root;
    s.CampaignFolderName = folder;
    s.SaveReady = ready;
    c.OrderStatus = scr_Text(g, "Scale check not run: could not begin a new campaign.");
    return false;
}

// Tests that each link has its reverse and reports the highest link count in `most`. An early
// false leaves `most` covering just the stars visited so far, so it has meaning only with a true
// result.
bool linksSymmetric(const obj_WorldState& w, int& most) {
    most = 0;
    for (int a = 0; a < w.StarCount; ++a) {
        const std::vector<int>& out = w.ConnectionAR[size_t(a)];
        most = std::max(most, w.ConnectionCountAR[size_t(a)]);
        for (int b : out) {
            // The range test has to come first, since b indexes ConnectionAR next.
            if (b < 0 || b >= w.StarCount) return false;
            const std::vector<int>& back = w.ConnectionAR[size_t(b)];
            if (std::find(back.begin(), back.end(), a) == back.end()) return false;
        }
    }
    return true;
}

// Invents one battle for seat 0: 3 attackers of type index 0 with 1 left, against 2 defenders of
// type index 1 with none left. The check on "3 SC1" reads these numbers back from the client's
// text, so the two must change together.
void setDefenceReport(Game& g) {
    obj_ServerController& s = g.ServerController;
    ResultRow row{};
    const uint32_t head[10] = {12, 1, 1, 1, kCodeDefenseReport, 1, 3, 2, 2, 0};
    std::copy(std::begin(head), std::end(head), row.begin());
    s.ResultCountAR[0] = 0;
    s.DefenseResultCountAR[0] = 1;
    s.ResultTurnAR[0] = g.WorldState.TurnNumber;
    s.NetworkDefenseResultAR[0] = row;
    const FleetGrids f = s.defenseFleets();
    for (int t = 0; t < f.attackerStart.cols(); ++t) {
        f.attackerStart(0, t) = t == 0 ? 3 : 0;
        f.attackerLeft(0, t) = t == 0 ? 1 : 0;
        f.defenderStart(0, t) = t == 1 ? 2 : 0;
        f.defenderLeft(0, t) = 0;
    }
}

}  // namespace

bool scr_ScalabilityTests(Game& g) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    obj_WorldState& w = g.WorldState;
    if (!keepCampaignAndBeginAnother(g)) return false;

    int passed = 0;
    scr_ResetTestScenario(g);
    if (w.StarCount == s.GameSectorCount * kStarsPerSector) ++passed;
    int links = 0;
    for (int i = 0; i < w.StarCount; ++i) links += w.ConnectionCountAR[size_t(i)];
    const int W = s.GameSectorWidth, H = s.GameSectorHeight;
    // Ten links inside each sector and one between each pair of adjacent sectors, doubled because
    // both ends count a link. For 3 by 3 sectors that is 2 * (90 + 6 + 6) = 204.
    if (links == 2 * (s.GameSectorCount * 10 + (W - 1) * H + (H - 1) * W)) ++passed;
    int most = 0;
    if (linksSymmetric(w, most) && most < 16) ++passed;
    const std::vector<int> route =
        scr_FindMoveRoute(1, 1, std::min(w.StarCount, 16), w.StarCount, w.ConnectionCountAR,
                          w.ConnectionAR, w.StarOwnerAR, w.StarUnitsAR, RouteMode::Any);
    if (!route.empty() && route[0] > 1 && route[0] <= 16) ++passed;
    const size_t last = size_t(kLastSeat);
    s.ConnectedAR[last] = s.TurnPlayerAR[last] = s.SubmittedAR[last] = true;
    if (s.ConnectedAR[last] && s.TurnPlayerAR[last] && s.SubmittedAR[last]) ++passed;
    s.ConnectedAR[last] = s.TurnPlayerAR[last] = s.SubmittedAR[last] = false;

    for (size_t p = 0; p < size_t(kMaxHumanPlayers); ++p)
        s.ConnectedAR[p] = s.TurnPlayerAR[p] = s.SubmittedAR[p] = false;
    s.ConnectedAR[0] = true;
    s.NextPlayerID = 2;
    s.HumanPlayerCount = s.RosterPlayerCount = 1;
    s.SoloNPCMode = true;
    s.SessionPhase = 1;
    // The generator's message stays on the status line; nothing is published or saved.
    if (!scr_NetworkGenerate(g).run()) return false;

    // Stays false when there is no seat store or the snapshot is refused; the last two checks then
    // fail, and at most 5 can pass.
    bool applied = false;
    if (s.StoreSeatCount >= 1) {
        setDefenceReport(g);
        const ByteBuffer snap = scr_NetworkSnapshot(g, 1).run();
        applied = scr_NetworkApplySnapshot(g, snap.bytes().data(), snap.size());
    }
    // A seat's snapshot carries only the routes it knows: the round trip is compared at the
    // seat's home, whose routes it always knows, rather than at star index 0.
    const int home = c.LocalHomeworldStarID - 1;
    if (applied && c.PlayerCount > 1 && c.PlayerCount <= s.NetworkSeatCapacity && home >= 0 &&
        home < w.StarCount &&
        c.ConnectionCountAR[size_t(home)] == w.ConnectionCountAR[size_t(home)])
        ++passed;
    if (applied && c.ResultDefenseReportAR[0] &&
        c.ResultReasonAR[0].find("3 SC1") != std::string::npos &&
        c.ResultReasonAR[0].find("STAR LOST") != std::string::npos)
        ++passed;
    // The invented battle is withdrawn before the broadcast, which would otherwise carry it as a
    // real report.
    s.DefenseResultCountAR[0] = 0;
    scr_NetworkBroadcast(g).run();
    c.OrderStatus = scr_TextFormat(g, "Future-scale tests: {0}/7 passed", passed);
    return passed == 7;
}
