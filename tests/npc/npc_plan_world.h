// NPC planner test world: the view test world plus the planning set-up, the seat's written
// rows, and the check that a plan passes the host's order acceptance and resolves.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "host/order_acceptance.h"
#include "host/player_resolution.h"
#include "net/orders_message.h"
#include "npc/npc_plan_state.h"
#include "npc/npc_planner.h"
#include "npc/npc_recon.h"
#include "npc/npc_threat.h"
#include "npc_view_world.h"
#include "sim/purchases.h"
#include "storage/data_root.h"

namespace npc_world {

struct PlanWorld : ViewWorld {
    int campaigns = 0;

    // A line of stars 0-1-...-(n-1); seat 1 (race 5, home 0) and seat 2 (race 6).
    void line(int n) {
        build(n);
        seat(5, 0, 1, 0);
        seat(6);
        for (int s = 0; s + 1 < n; ++s) link(s, s + 1);
    }
    bool view(int p) {
        return perceive(p) && scr_NPCCrawlPower(g).run() && scr_NPCCrawlReachability(g).run();
    }
    // The view and a fresh plan state, for calling one planning step directly.
    bool viewForSteps(int p) {
        if (!view(p)) return false;
        npcReconBegin(g);
        npcPlanShipsBegin(c);
        return true;
    }
    bool plan(int p) {
        roundStoresSize(server, w.PlayerCount);
        return view(p) && scr_NPCPhase2Plan(g, p, w.TurnNumber).run();
    }
    std::vector<OrderRow> rows(int p) const {
        std::vector<OrderRow> out;
        for (int i = 0; i < server.OrderCountAR[size_t(p - 1)]; ++i)
            out.push_back(server.NetworkOrderAR[size_t((p - 1) * kMaxOrderRows + i)]);
        return out;
    }
    static std::vector<OrderRow> attacks(const std::vector<OrderRow>& all) {
        std::vector<OrderRow> out;
        for (const OrderRow& r : all)
            if (orderIsCombatMove(r)) out.push_back(r);
        return out;
    }
    static std::vector<OrderRow> purchases(const std::vector<OrderRow>& all) {
        std::vector<OrderRow> out;
        for (const OrderRow& r : all)
            if (orderIsPurchase(r)) out.push_back(r);
        return out;
    }

    // The seat's written plan goes through the host's whole acceptance of an orders message
    // (as if the seat were a human's), then resolves with no purchase short of resources.
    void expectAcceptedAndResolved(int p) {
        const std::vector<OrderRow> plan = rows(p);
        ASSERT_LE(plan.size(), size_t(kMaxOrderRows));
        std::set<uint32_t> groups;
        uint32_t lastGroup = 0;
        for (const OrderRow& r : plan) {
            if (!orderIsCombatMove(r)) continue;
            if (r[kOrderGroup] != lastGroup) {
                EXPECT_TRUE(groups.insert(r[kOrderGroup]).second);
            }
            lastGroup = r[kOrderGroup];
        }
        server.NetworkMode = 1;
        scr_SaveInit(g);
        // A campaign of its own for every check, so that its inbox is fresh.
        ASSERT_TRUE(scr_SaveBeginCampaign(g, 20000 + ++campaigns, 77).run());
        server.SessionPhase = 1;
        server.RosterPlayerCount = w.PlayerCount;
        roundStoresSize(server, w.PlayerCount);
        for (int q = 0; q < w.PlayerCount; ++q) server.NPCPlanTurnAR[size_t(q)] = w.TurnNumber;
        const int kind = server.PlayerIdentityKindAR[size_t(p - 1)];
        server.PlayerIdentityKindAR[size_t(p - 1)] = 1;
        server.TurnPlayerAR[size_t(p - 1)] = true;
        server.SubmittedAR[size_t(p - 1)] = false;
        server.InboxImportMode = true;
        OrdersMessage m;
        m.campaignHigh = server.CampaignIDHigh;
        m.campaignLow = server.CampaignIDLow;
        m.round = uint32_t(w.TurnNumber);
        m.rows = plan;
        ASSERT_TRUE(scr_NetworkAcceptTurn(g, p, ordersMessageBytes(m)).run())
            << (platform.log_.lines.empty() ? "" : platform.log_.lines.back());
        server.PlayerIdentityKindAR[size_t(p - 1)] = kind;
        server.CurrentResolvingPlayerID = p;
        ASSERT_TRUE(scr_NetworkResolvePlayer(g, p - 1, w.TurnNumber).run());
        server.CurrentResolvingPlayerID = 0;
        const uint32_t shortOf = purchaseResultCode(PurchaseReason::NotEnoughResources);
        for (size_t i = 0; i < plan.size(); ++i)
            if (orderIsPurchase(plan[i])) {
                EXPECT_NE(server.NetworkResultAR[size_t((p - 1) * kMaxOrderRows) + i][kResultCode],
                          shortOf)
                    << "row " << i;
            }
    }
};

}  // namespace npc_world
