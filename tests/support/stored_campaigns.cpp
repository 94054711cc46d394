/*
 * Fills a data root with ready-made directory campaigns. One Generator, with a single platform and
 * Game, serves the whole run: storeOne sets the clock, turns a plan into a setup and has
 * storeDirectoryCampaign generate, save and publish it. The campaign stays loaded while
 * scriptedPolicyOrders reads its world and the orders are written to the inbox, and is then
 * unloaded for the next. Errors travel up as text, an empty string meaning success, and the first
 * one ends the run.
 */
#include "support/stored_campaigns.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "app/application.h"
#include "directory/directory_host.h"
#include "directory/lobby_commands.h"
#include "game.h"
#include "host/galaxy_generate.h"
#include "host/galaxy_startup_state.h"
#include "host/new_campaign.h"
#include "host/round_publication.h"
#include "net/orders_message.h"
#include "net/seat_ids.h"
#include "platform/test_platform.h"
#include "storage/data_root.h"
#include "storage/seat_files.h"
#include "support/order_policy.h"

namespace {

constexpr int kSectors = 5, kSeatCapacity = 4, kServiceAccountKind = 3;

// A directory Game writing into `dataRoot`; the clock is set per campaign.
struct Generator {
    explicit Generator(const std::string& dataRoot) {
        platform.env_.set("QUORVANE_DATA_ROOT", dataRoot);
        scr_ApplicationCreate(g);
        g.ServerController.NetworkMode = 1;
        g.ServerController.DirectoryHostActive = true;
    }
    // The platform stands before the Game because members are built in this order and the Game
    // takes a reference to it.
    TestPlatform platform;
    Game g{platform};
};

std::string storeOne(Generator& gen, const StoredCampaignPlan& plan, double publishedAt) {
    Game& g = gen.g;
    obj_ServerController& s = g.ServerController;
    // The clock moves before anything is stored. A late campaign is stored at now - 3 with a turn
    // limit of one day, so its first round has run out by `now`.
    gen.platform.clock_.setDateTime(publishedAt);
    DirectoryCampaignSetup setup;
    setup.sectors = kSectors;
    setup.high = plan.high;
    setup.low = plan.low;
    setup.seed = plan.seed;
    setup.kinds.assign(size_t(plan.humans), kServiceAccountKind);
    setup.capacity = plan.seats;
    setup.npcs = plan.seats > plan.humans;
    // Ten identities per campaign keep the seats apart: campaign 1000 starts at 10000 and campaign
    // 1001 at 10010, while a plan has at most three humans.
    setup.identityBase = plan.high * 10;
    std::vector<uint32_t> opaqueHigh, opaqueLow;
    const std::string error = storeDirectoryCampaign(g, setup, opaqueHigh, opaqueLow);
    if (!error.empty()) return error;
    FileSystem& fs = g.platform.files();
    for (int p = 0; p < plan.submitted; ++p) {
        OrdersMessage m;
        m.header.buildId = s.BuildID;
        m.campaignHigh = plan.high;
        m.campaignLow = plan.low;
        m.round = uint32_t(g.WorldState.TurnNumber);
        m.rows = scriptedPolicyOrders(g, p);
        const std::vector<uint8_t> bytes = ordersMessageBytes(m);
        // An empty path must be caught before its folder is cut off at the last slash, and the
        // folder must exist before the file is written.
        const std::string path = saveInboxPath(g, p, g.WorldState.TurnNumber);
        if (bytes.empty() || path.empty() || !fs.makeDirs(path.substr(0, path.rfind('/'))) ||
            !fs.writeAll(path, std::string(bytes.begin(), bytes.end())))
            return "the orders of seat " + std::to_string(p + 1) + " were not stored";
    }
    // This must wait until the loop above has read the loaded world and its turn number.
    scr_ServerDirectoryUnload(g);
    return {};
}

}  // namespace

std::string storeDirectoryCampaign(Game& g, const DirectoryCampaignSetup& setup,
                                   std::vector<uint32_t>& opaqueHigh,
                                   std::vector<uint32_t>& opaqueLow) {
    obj_ServerController& s = g.ServerController;
    const int humans = int(setup.kinds.size());
    s.GameSectorWidth = s.GameSectorHeight = setup.sectors;
    s.GameSectorCount = setup.sectors * setup.sectors;
    s.NetworkSeatCapacity = setup.capacity;
    s.NPCsEnabled = setup.npcs;
    s.HostParticipates = false;
    s.HostPlayerSlot = -1;
    s.LocalPlayerID = 0;
    s.SessionPhase = 0;
    // Nothing of a previous campaign's seats may carry over to this one's NPCs.
    auto seatIdentities = [&] {
        for (size_t k = 0; k < s.PlayerIdentityKindAR.size(); ++k) {
            const bool human = k < size_t(humans);
            s.ConnectedAR[k] = human;
            s.PlayerIdentityKindAR[k] = human ? setup.kinds[k] : 0;
            s.PlayerIdentityHighAR[k] = human ? setup.identityBase + uint32_t(k) : 0;
            s.PlayerIdentityLowAR[k] = 0;
            s.PlayerOpaqueHighAR[k] = s.PlayerOpaqueLowAR[k] = 0;
            s.PlayerNameAR[k] = human ? "Seat" + std::to_string(k + 1) : std::string();
        }
    };
    seatIdentities();
    s.RosterPlayerCount = s.HumanPlayerCount = humans;
    std::optional<GalaxyAttempt> made = scr_GalaxyGenerate(g, setup.sectors, setup.seed);
    if (!made) return "the galaxy was not generated";
    GalaxyStartupState& startup = g.global.GalaxyStartup;
    startup.active = startup.committing = true;
    startup.seed = setup.seed;
    startup.topology = std::make_shared<GalaxyAttempt>(std::move(*made));
    const bool set = scr_NetworkGenerate(g).run();
    // Reset before the result is tested, so a failed setup does not leave the startup state active
    // or holding the galaxy either.
    startup = GalaxyStartupState{};
    if (!set) return "the campaign was not set up: " + g.ClientController.OrderStatus;
    // The second call overwrites whatever generation left in the seat arrays. It also zeroes the
    // opaque ids, so it has to come before they are assigned.
    seatIdentities();
    opaqueHigh.clear();
    opaqueLow.clear();
    for (int p = 0; p < humans; ++p) {
        scr_AssignOpaquePlayerID(g, p);
        opaqueHigh.push_back(s.PlayerOpaqueHighAR[size_t(p)]);
        opaqueLow.push_back(s.PlayerOpaqueLowAR[size_t(p)]);
    }
    s.TurnDeadlineTurn = 0;
    s.TurnDeadlineDateTime = 0;
    s.TurnTimeLimitDays = 1;
    s.SessionPhase = 1;
    s.GalaxyName = "Rim";
    if (!scr_SaveBeginCampaign(g, setup.high, setup.low).run())
        return "the campaign was not begun: " + s.SaveLastError;
    if (!scr_NetworkPublishRound(g, false).run())
        return "the first round was not published: " + s.SaveLastError;
    return {};
}

// Index 0 gives campaign 1000/1 with 2 humans, 3 seats, 2 submitted and time left; index 1 gives
// 1001/2 with 3 humans, 4 seats, 3 submitted and the deadline passed; index 2 gives 1002/3 with 2
// humans, 4 seats, 1 submitted and the deadline passed. Index 5 would reach 5 seats and is cut to
// kSeatCapacity.
StoredCampaignPlan storedCampaignPlan(int index) {
    StoredCampaignPlan plan;
    plan.high = uint32_t(1000 + index);
    plan.low = uint32_t(1 + index % 7);
    plan.humans = 2 + index % 2;
    plan.seats = std::min(kSeatCapacity, plan.humans + 1 + index % 3 / 2);
    // Every third campaign waits for nobody; the others are past their time, one of them
    // with every order in and the rest with their last human missing.
    plan.deadlinePassed = index % 3 != 0;
    plan.submitted = index % 3 == 1 ? plan.humans : plan.humans - (index % 3 == 2);
    plan.seed = int(plan.high * 31 + plan.low);
    return plan;
}

std::vector<OrderRow> scriptedPolicyOrders(const Game& g, int seat) {
    const obj_WorldState& w = g.WorldState;
    // Seats count from 0 here, but owners in the world count from 1.
    const int me = seat + 1;
    std::vector<OrderRow> rows;
    int home = -1;
    for (int i = 0; i < w.StarCount && rows.size() < 16; ++i) {
        const size_t k = size_t(i);
        if (w.StarUnitOwnerAR[k] != me || w.StarUnitsAR[k] < 2) continue;
        if (home < 0 && w.StarOwnerAR[k] == me) home = i;
        const int type = w.StarShipTypeIDAR[k];
        const int row = shipIndexFromLibrary(w, type);
        // Two ships of the type are required so that one stays behind when the other leaves.
        if (row < 0 || w.StarShipCountAR(i, row) < 2 || w.ConnectionAR[k].empty()) continue;
        const int to = w.ConnectionAR[k].front();
        const bool attack = w.StarOwnerAR[size_t(to)] != me;
        // From a star the seat's units hold but the seat does not own, an attack may go out but
        // not a move to one of its own stars.
        if (!attack && w.StarOwnerAR[k] != me) continue;
        rows.push_back(policyMoveRow(i, to, type, attack));
    }
    // Without a home there is nowhere to buy, but the moves gathered so far still count.
    if (home < 0) return rows;
    const int era = w.PlayerEraAR[size_t(seat)];
    for (int t = 0; t < w.ShipTypeCount; ++t) {
        const size_t k = size_t(t);
        if (w.ShipEraAR[k] != era || w.ShipCostAR[k] <= 0 || w.ShipModelAR[k] == "CS") continue;
        rows.push_back(policyPurchaseRow(home, w.ShipTypeIDAR[k]));
        break;
    }
    return rows;
}

std::string storedCampaignsGenerate(const std::string& dataRoot, int count, double now) {
    Generator gen(dataRoot);
    if (!gen.g.ServerController.SaveReady) return gen.g.ServerController.SaveLastError;
    for (int i = 0; i < count; ++i) {
        const StoredCampaignPlan plan = storedCampaignPlan(i);
        const std::string error = storeOne(gen, plan, plan.deadlinePassed ? now - 3 : now);
        if (!error.empty()) return "campaign " + std::to_string(i) + ": " + error;
    }
    return {};
}

std::string storedCampaignFolder(const std::string& dataRoot, const StoredCampaignPlan& plan) {
    return pathJoin(pathJoin(dataRoot, "Hosted Games"),
                    saveCampaignFolderName(plan.high, plan.low));
}
