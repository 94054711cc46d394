#include "host/round_driver.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game.h"
#include "host/order_acceptance.h"
#include "host/round_publication.h"
#include "host/turn_resolution.h"
#include "net/orders_message.h"
#include "net/packet_header.h"
#include "platform/files.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"
#include "text/text.h"

namespace {

bool humanSeat(const obj_ServerController& s, int seat) {
    return seat >= 0 && size_t(seat) < s.PlayerIdentityKindAR.size() &&
           s.PlayerIdentityKindAR[size_t(seat)] > 0;
}

// Import mode lasts exactly as long as the import's frame, so a cancelled job never leaves
// acceptance believing it is importing.
struct ImportModeGuard {
    obj_ServerController& s;
    explicit ImportModeGuard(obj_ServerController& sc) : s(sc) { s.InboxImportMode = true; }
    ~ImportModeGuard() { s.InboxImportMode = false; }
    ImportModeGuard(const ImportModeGuard&) = delete;
    ImportModeGuard& operator=(const ImportModeGuard&) = delete;
};

bool humanTurnPlayersIn(const obj_ServerController& s) {
    const int roster = std::min(s.RosterPlayerCount, kMaxHumanPlayers);
    for (int seat = 0; seat < roster; ++seat)
        if (s.TurnPlayerAR[size_t(seat)] && humanSeat(s, seat) && !s.SubmittedAR[size_t(seat)])
            return false;
    return true;
}

}  // namespace

Resumable<bool> scr_ImportCurrentInbox(Game& g, bool resolveComplete) {
    obj_ServerController& s = g.ServerController;
    if (!scr_NPCPlansReady(g)) {
        (void)co_await scr_NetworkPublishRound(g, !s.NPCBackgroundProcessing);
        if (!scr_NPCPlansReady(g)) co_return false;
    }
    FileSystem& fs = g.platform.files();
    bool failed = false;
    {
        ImportModeGuard importing(s);
        const int roster = std::min(s.RosterPlayerCount, kMaxHumanPlayers);
        for (int seat = 0; seat < roster; ++seat) {
            co_await scr_ServerWorkBudget(g);
            if (!s.TurnPlayerAR[size_t(seat)] || !humanSeat(s, seat) || s.SubmittedAR[size_t(seat)])
                continue;
            const std::string path = saveInboxPath(g, seat, g.WorldState.TurnNumber);
            if (path.empty() || !fs.exists(path)) continue;
            // Acceptance checks the whole message; a file that cannot be read whole is refused.
            const std::optional<std::string> bytes = fs.readAll(path);
            if (!bytes || bytes->size() > kMaxClientMessageSize) {
                failed = true;
                continue;
            }
            // Awaited into a local: g++ 12 mis-builds a co_await inside a condition.
            const bool accepted = co_await scr_NetworkAcceptTurn(
                g, seat + 1, std::vector<uint8_t>(bytes->begin(), bytes->end()));
            if (!accepted) failed = true;
        }
    }
    if (failed) co_return false;
    if (!humanTurnPlayersIn(s)) co_return false;
    if (resolveComplete) {
        (void)co_await scr_SaveMaster(g, "OrdersAddendum");
        (void)co_await scr_NetworkResolveTurn(g);
        (void)co_await scr_SavePlayerDeliveries(g);
    }
    co_return true;
}

namespace {

// Only a publication would plan again after a failed planning, and it needs a resolved round:
// the plain host's check tries again instead, so the round cannot stay shut.
bool planAgain(const Game& g) {
    const obj_ServerController& sc = g.ServerController;
    return !scr_NPCPlansReady(g) && !sc.DirectoryHostActive && !npcPlanningOver(g);
}

bool passTimeCome(Game& g) {
    const obj_ServerController& sc = g.ServerController;
    if (sc.TurnDeadlineTurn != g.WorldState.TurnNumber || sc.TurnDeadlineDateTime <= 0)
        return false;
    return g.platform.clock().dateTimeNow() >= autoPassTime(sc.TurnDeadlineDateTime);
}

bool passable(const obj_ServerController& sc, int seat) {
    return sc.TurnPlayerAR[size_t(seat)] && !sc.SubmittedAR[size_t(seat)] &&
           sc.PlayerIdentityKindAR[size_t(seat)] > 0;
}

}  // namespace

bool networkAutoPassDue(Game& g) {
    if (!hostingRunningRound(g)) return false;
    if (planAgain(g)) return true;
    if (!passTimeCome(g) || !scr_NPCPlansReady(g)) return false;
    for (int seat = 0; seat < kMaxHumanPlayers; ++seat)
        if (passable(g.ServerController, seat)) return true;
    return false;
}

Resumable<bool> scr_NetworkAutoPassExpired(Game& g) {
    obj_ServerController& sc = g.ServerController;
    if (!hostingRunningRound(g)) co_return false;
    if (planAgain(g)) {
        const bool ready = co_await scr_NPCPrepareRound(g);
        // The beginning checkpoint then holds the plans, as a publication's does.
        if (ready) (void)co_await scr_SaveMaster(g, kMasterBeginningState);
        npcReportAuditError(g);
    }
    const int round = g.WorldState.TurnNumber;
    if (!passTimeCome(g)) co_return false;
    if (!scr_NPCPlansReady(g)) co_return false;

    bool passed = false;
    for (int seat = 0; seat < kMaxHumanPlayers; ++seat) {
        co_await scr_ServerWorkBudget(g);
        // The last pass resolves the round; the rest belong to a round that is over.
        if (g.WorldState.TurnNumber != round) break;
        if (!passable(sc, seat)) continue;
        // Byte for byte the pass a client would send: its header carries this build.
        OrdersMessage pass;
        pass.header.buildId = sc.BuildID;
        pass.campaignHigh = sc.CampaignIDHigh;
        pass.campaignLow = sc.CampaignIDLow;
        pass.round = uint32_t(round);
        const bool accepted = co_await scr_NetworkAcceptTurn(g, seat + 1, ordersMessageBytes(pass));
        if (accepted) passed = true;
    }
    if (passed) {
        g.ClientController.OrderStatus = scr_TextFormat(
            g, "Turn {0} time limit expired; pending players were automatically passed.", round);
    }
    co_return passed;
}
