// Every turn the client drafts through its commands passes the host's acceptance unchanged:
// random legal turns on generated galaxies of 3 x 3 to 10 x 10 sectors, a host Game and a
// client Game in one process, the client's mirror coming from the host's snapshot. Random
// illegal attempts are refused by the client, with its status text, before anything is sent.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "client/client_command.h"
#include "client/order_queue.h"
#include "client/purchase_draft.h"
#include "client/snapshot_apply.h"
#include "client/star_selection.h"
#include "game.h"
#include "host/galaxy_generate.h"
#include "host/new_campaign.h"
#include "host/order_acceptance.h"
#include "host/server_work.h"
#include "host/snapshot_cache.h"
#include "host/snapshot_writer.h"
#include "net/orders_message.h"
#include "sim/purchases.h"
#include "sim/ship_stats.h"
#include "sim/world_state.h"
#include "storage/data_root.h"
#include "test_support.h"
#include "text/text.h"

namespace {

// A committed n x n campaign of two human seats; seat 1 drafts, seat 2 never submits, so no
// acceptance resolves the round.
struct Host {
    TestPlatform platform;
    Game g{platform};
    bool ok = false;

    Host(int n, int seed) {
        scr_LanguageInit(g);
        worldStateCreate(g);
        scr_InitShipLibrary(g, g.ClientController);
        scr_InitStructureLibrary(g, g.ClientController);
        scr_ServerWorkRegisterAll(g);
        obj_ServerController& s = g.ServerController;
        s.SaveRoot = platform.root() + "/saves";
        s.GameSectorWidth = s.GameSectorHeight = n;
        s.GameSectorCount = n * n;
        s.NetworkSeatCapacity = 50;
        for (int seat = 0; seat < 2; ++seat) {
            s.ConnectedAR[size_t(seat)] = true;
            s.PlayerIdentityKindAR[size_t(seat)] = 1;
            s.PlayerNameAR[size_t(seat)] = "Seat " + std::to_string(seat + 1);
        }
        s.RosterPlayerCount = 2;
        std::optional<GalaxyAttempt> made = scr_GalaxyGenerate(g, n, seed);
        if (!made) return;
        GalaxyStartupState& startup = g.global.GalaxyStartup;
        startup.active = true;
        startup.committing = true;
        startup.seed = seed;
        startup.topology = std::make_shared<GalaxyAttempt>(std::move(*made));
        ok = scr_NetworkGenerate(g).run();
        startup = GalaxyStartupState{};
        s.NetworkMode = 1;
        s.SessionPhase = 1;
        if (s.CampaignRoot.empty()) {
            scr_SaveInit(g);
            ok = ok && scr_SaveBeginCampaign(g, 20000, 77 + n).run();
        }
        for (int seat = 0; seat < 2; ++seat) {
            s.PlayerOpaqueHighAR[size_t(seat)] = uint32_t(11 + seat);
            s.PlayerOpaqueLowAR[size_t(seat)] = uint32_t(21 + seat);
        }
        // The NPC seats' plans are not what this test is about: count them as made.
        for (int p = 0; p < g.WorldState.PlayerCount; ++p)
            if (s.PlayerIdentityKindAR[size_t(p)] <= 0)
                s.NPCPlanTurnAR[size_t(p)] = g.WorldState.TurnNumber;
    }
};

struct Client {
    TestPlatform platform;
    Game g{platform};
    obj_ClientController& c = g.ClientController;
    Client() { scr_ApplicationCreate(g); }
    void cmd(const std::string& verb, double x = 0, double y = 0) {
        scr_ClientCommand(g, verb, x, y);
    }
    void click(int star) {
        double x = 0, y = 0;
        clientStarGuiPosition(g, star - 1, x, y);
        cmd("SelectStar", x, y);
    }
};

// Gives seat 1 a richer position than the start: ships of several types and a Shipyard on
// each of its stars, and a few neighbours of its own.
void grow(Game& h, std::mt19937& rng) {
    obj_WorldState& w = h.WorldState;
    std::vector<int> own;
    for (int i = 0; i < w.StarCount; ++i)
        if (w.StarOwnerAR[size_t(i)] == 1) own.push_back(i);
    for (int i : std::vector<int>(own))
        for (int k = 0; k < w.ConnectionCountAR[size_t(i)]; ++k) {
            const int next = w.ConnectionAR[size_t(i)][size_t(k)];
            if (w.StarOwnerAR[size_t(next)] == 0 && rng() % 2 == 0) {
                w.StarOwnerAR[size_t(next)] = 1;
                own.push_back(next);
            }
        }
    for (int i : own) {
        w.StarStructureAR(i, kStructureShipyard) = true;
        int units = 0;
        for (int type : {1, 2, 3, 5, 9}) {
            const int count = int(rng() % 6);
            w.StarShipCountAR(i, type - 1) = count;
            units += count;
        }
        w.StarUnitsAR[size_t(i)] = units;
        w.StarUnitOwnerAR[size_t(i)] = units > 0 ? 1 : 0;
    }
    w.PlayerEraAR[0] = 1 + int(rng() % 4);
}

std::vector<uint8_t> ordersOf(const Game& host, const obj_ClientController& c) {
    OrdersMessage m;
    m.campaignHigh = host.ServerController.CampaignIDHigh;
    m.campaignLow = host.ServerController.CampaignIDLow;
    m.round = uint32_t(host.WorldState.TurnNumber);
    m.rows.assign(c.PendingOrderAR.begin(), c.PendingOrderAR.begin() + c.PendingCount);
    return ordersMessageBytes(m);
}

// One random drafting step through the commands; the queue grows or the client refuses.
void draftStep(Client& k, std::mt19937& rng) {
    obj_ClientController& c = k.c;
    std::vector<int> own;
    for (int i = 0; i < c.StarCount; ++i)
        if (c.StarOwnerAR[size_t(i)] == c.LocalPlayerID) own.push_back(i + 1);
    if (own.empty()) return;
    const int star = own[rng() % own.size()];
    switch (rng() % 6) {
        case 0:
        case 1: {  // a fleet to a random known star, moving or attacking
            const bool combat = rng() % 2 == 0;
            c.SelectedStarID = star;
            k.cmd(combat ? "BeginCombat" : "BeginMove");
            for (int n = 1 + int(rng() % 4); n > 0; --n) k.cmd("ChooseMoveShip", 1 + rng() % 9);
            k.cmd("ConfirmMoveFleet");
            const int target = 1 + int(rng() % uint32_t(c.StarCount));
            if (rng() % 3 == 0 && c.ChoosingTarget) {
                k.cmd("BeginManualRoute");
                for (int n = int(rng() % 5); n > 0; --n) {
                    const int last = c.RouteEditAR[size_t(c.RouteEditCount)] - 1;
                    const auto& links = c.ConnectionAR[size_t(last)];
                    if (links.empty()) break;
                    scr_ManualRouteStar(k.g, links[rng() % links.size()] + 1);
                }
                k.cmd("CommitManualRoute");
                k.cmd("CommitManualRoute");
            } else {
                k.click(target);
                k.click(target);
            }
            k.cmd("CancelDraft");
            break;
        }
        case 2:  // ships
            c.SelectedStarID = star;
            k.cmd("PurchaseUnit");
            k.cmd("AdjustPurchaseShip", 1 + rng() % 22, 1 + rng() % 30);
            if (rng() % 2) k.cmd("TogglePurchasePayment");
            k.cmd("CommitPurchaseShip", 0);
            k.cmd("CancelDraft");
            break;
        case 3:  // a structure
            c.SelectedStarID = star;
            k.cmd("PurchaseUnit");
            k.cmd("CyclePurchaseCategory", 1);
            k.cmd("ChoosePurchaseStructure", 1 + rng() % 9);
            k.cmd("CancelDraft");
            break;
        case 4:
            k.cmd("PurchaseEra");
            break;
        default: {  // a design, legal or not
            auto& d = k.g.UIController.ShipyardAssignedAR;
            for (int& v : d) v = 1 + int(rng() % 8);
            k.cmd("SubmitShipDesign");
            if (rng() % 2 && c.PendingCount > 0) {
                c.ReviewIndex = int(rng() % uint32_t(c.PendingCount));
                k.cmd(rng() % 2 ? "RemoveOrder" : "CycleRoute");
            }
            break;
        }
    }
}

// Attempts the client must refuse before anything is queued, each with its status text.
void illegalStep(Client& k, std::mt19937& rng) {
    obj_ClientController& c = k.c;
    const int before = c.PendingCount;
    std::vector<int> foreign;
    for (int i = 0; i < c.StarCount; ++i)
        if (c.StarKnownAR[size_t(i)] && c.StarOwnerAR[size_t(i)] != c.LocalPlayerID)
            foreign.push_back(i + 1);
    if (foreign.empty()) return;
    const int star = foreign[rng() % foreign.size()];
    switch (rng() % 3) {
        case 0:
            c.SelectedStarID = star;
            k.cmd("PurchaseUnit");
            EXPECT_EQ(c.OrderStatus, "Purchases require a star you own");
            break;
        case 1: {  // a movement fleet may not end at another's star
            int source = 0;
            for (int i = 0; i < c.StarCount && source == 0; ++i)
                if (c.StarUnitOwnerAR[size_t(i)] == c.LocalPlayerID) source = i + 1;
            if (source == 0) return;
            c.SelectedStarID = source;
            k.cmd("BeginMove");
            EXPECT_TRUE(scr_MoveShipShortcut(k.g, 1));
            k.cmd("ConfirmMoveFleet");
            k.click(star);
            k.click(star);
            EXPECT_EQ(c.OrderStatus,
                      "Move orders must end at a star you own. Use Combat to claim territory.");
            k.cmd("CancelDraft");
            break;
        }
        default: {  // a second era increase
            k.cmd("PurchaseEra");
            if (c.PlayerEraAR[size_t(c.LocalPlayerID - 1)] >= 5) return;
            const int queued = c.PendingCount;
            k.cmd("PurchaseEra");
            EXPECT_EQ(c.OrderStatus, "An Era increase is already queued this turn");
            EXPECT_EQ(c.PendingCount, queued);
            return;
        }
    }
    EXPECT_EQ(c.PendingCount, before);
}

int rowKind(const OrderRow& r) {
    if (orderIsMove(r)) return r[kOrderCombat] == 1 ? 1 : 0;
    if (r[kOrderSource] == 0) return 4;
    return r[kOrderPurchaseCode] >= uint32_t(PurchaseCode::StructureFirst) ? 3 : 2;
}

}  // namespace

TEST(AcceptanceAgreement, DraftedTurnsPassTheHostUnchanged) {
    int turns = 0;
    std::array<int, 5> kinds{};  // movement, combat, ships, structures, era or design
    for (int n = 3; n <= 10; ++n) {
        Host host(n, 1000 + n);
        ASSERT_TRUE(host.ok) << n;
        std::mt19937 rng(uint32_t(77 * n));
        const int perGalaxy = n == 10 ? 1000 - 7 * 125 : 125;
        for (int t = 0; t < perGalaxy; ++t, ++turns) {
            if (t % 25 == 0) {
                grow(host.g, rng);
                snapshotInputsChanged(host.g);  // the test writes the world as a rule would
            }
            Client k;
            const ByteBuffer snap = scr_NetworkSnapshot(host.g, 1).run();
            ASSERT_TRUE(scr_NetworkApplySnapshot(k.g, snap.bytes().data(), snap.size()));
            ASSERT_EQ(k.c.SessionPhase, 1);
            for (int s = int(rng() % 12); s > 0; --s) draftStep(k, rng);
            if (rng() % 4 == 0) illegalStep(k, rng);
            for (int r = 0; r < k.c.PendingCount; ++r)
                ++kinds[size_t(rowKind(k.c.PendingOrderAR[size_t(r)]))];
            const std::vector<uint8_t> sent = ordersOf(host.g, k.c);
            ASSERT_TRUE(scr_NetworkAcceptTurn(host.g, 1, sent).run())
                << "galaxy " << n << " turn " << t << " rows " << k.c.PendingCount << ": "
                << static_cast<RecordingLogger&>(host.platform.log()).lines.back();
            ASSERT_TRUE(scr_NetworkCancelSubmission(
                            host.g, 1, host.g.ServerController.CampaignIDHigh,
                            host.g.ServerController.CampaignIDLow, host.g.WorldState.TurnNumber)
                            .run());
        }
    }
    EXPECT_EQ(turns, 1000);
    // Every kind of row was drafted many times, so the agreement covers them all.
    for (int kind : kinds) EXPECT_GT(kind, 100);
}

// The client shows the host's prices and takes the host's design rule: for every race and era,
// each ship of the era costs on the client what the host charges, and a design the client
// queues is one the host accepts, while one it refuses the host refuses too.
TEST(AcceptanceAgreement, PricesAndDesignsAgreeForEveryRaceAndEra) {
    Host host(3, 1003);
    ASSERT_TRUE(host.ok);
    obj_WorldState& w = host.g.WorldState;
    w.HumanCustomEnabled = true;
    std::mt19937 rng(5);
    for (int race = 1; race <= w.RaceCount; ++race)
        for (int era = 1; era <= 5; ++era) {
            w.PlayerRaceIDAR[0] = w.RaceIDAR[size_t(race - 1)];
            w.PlayerEraAR[0] = era;
            const int slot = humanCustomDesignSlot(1, era);
            w.HumanCustomDefinedAR[size_t(slot)] = true;
            // The era's cheapest legal design: its lowest total, spread evenly, hit points first.
            static constexpr int kLowest[5] = {7, 10, 14, 19, 25};
            ShipDesign published{};
            published.fill(kLowest[era - 1] / 5);
            const int extraOrder[4] = {ShipStatID::HP, ShipStatID::ATK, ShipStatID::DEF,
                                       ShipStatID::MOV};
            for (int e = 0; e < kLowest[era - 1] % 5; ++e) ++published[size_t(extraOrder[e])];
            ASSERT_TRUE(scr_HumanCustomDesignLegal(era, published));
            for (int k = 0; k < 5; ++k) w.HumanCustomStatAR(slot, k) = published[size_t(k)];
            Client k;
            const ByteBuffer snap = scr_NetworkSnapshot(host.g, 1).run();
            ASSERT_TRUE(scr_NetworkApplySnapshot(k.g, snap.bytes().data(), snap.size()))
                << "race " << race << " era " << era;
            for (int row = 0; row < w.ShipTypeCount; ++row)
                if (w.ShipEraAR[size_t(row)] == era) {
                    EXPECT_EQ(scr_ClientCustomPublishedCost(k.g, row),
                              scr_WorldShipCost(host.g, 1, row))
                        << "race " << race << " era " << era << " row " << row;
                }
            for (int attempt = 0; attempt < 6; ++attempt) {
                auto& d = k.g.UIController.ShipyardAssignedAR;
                for (int& v : d) v = 1 + int(rng() % uint32_t(2 + 2 * era));
                k.c.PendingCount = 0;
                k.cmd("SubmitShipDesign");
                OrderRow row{};
                row[kOrderQuantity] = 1;
                row[kOrderPurchaseCode] = uint32_t(3000 + era);
                for (int s = 0; s < 5; ++s)
                    row[size_t(kOrderRouteFirst + s)] = uint32_t(d[size_t(s)]);
                OrdersMessage m;
                m.campaignHigh = host.g.ServerController.CampaignIDHigh;
                m.campaignLow = host.g.ServerController.CampaignIDLow;
                m.round = uint32_t(w.TurnNumber);
                m.rows = {row};
                const bool hostTakes =
                    scr_NetworkAcceptTurn(host.g, 1, ordersMessageBytes(m)).run();
                EXPECT_EQ(k.c.PendingCount == 1, hostTakes) << "race " << race << " era " << era;
                if (hostTakes) {
                    ASSERT_TRUE(scr_NetworkCancelSubmission(host.g, 1, m.campaignHigh,
                                                            m.campaignLow, w.TurnNumber)
                                    .run());
                }
            }
            w.HumanCustomDefinedAR[size_t(slot)] = false;
        }
}
