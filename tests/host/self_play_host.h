// A generated 5 x 5 galaxy whose host seat passes every round and whose NPC seats plan their
// own, run round after round in process, and what such a run did.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "host/galaxy_generate.h"
#include "host/new_campaign.h"
#include "host/order_acceptance.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "net/orders_message.h"
#include "npc/npc_round_driver.h"
#include "sim/rule_tables.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"
#include "test_support.h"
#include "text/text.h"

namespace self_play {

inline constexpr int kSize = 5;
inline constexpr int kSeed = 5150;

// What the NPC seats did over the rounds played.
struct NPCActivity {
    int purchases = 0, moves = 0, attacks = 0, captures = 0;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A player's host with its own seat and a Game of its own.
struct Host {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& sc = g.ServerController;
    obj_WorldState& w = g.WorldState;

    Host() {
        scr_LanguageInit(g);
        worldStateCreate(g);
        scr_InitShipLibrary(g, g.ClientController);
        scr_InitStructureLibrary(g, g.ClientController);
        scr_ServerWorkRegisterAll(g);
        scr_SaveInit(g);
    }

    // The lobby of one connected host seat, committed as a new campaign and published.
    bool startNewGalaxy() {
        sc.GameSectorWidth = sc.GameSectorHeight = kSize;
        sc.GameSectorCount = kSize * kSize;
        sc.NetworkSeatCapacity = (kSize * kSize + 1) / 2;
        sc.NPCsEnabled = true;
        sc.NetworkMode = 1;
        sc.HostPlayerSlot = 0;
        sc.ConnectedAR[0] = true;
        sc.PlayerIdentityKindAR[0] = 1;
        sc.PlayerNameAR[0] = "Host";
        sc.RosterPlayerCount = 1;
        std::optional<GalaxyAttempt> made = scr_GalaxyGenerate(g, kSize, kSeed);
        if (!made) return false;
        // The commit lays out the galaxy the start-up generated.
        GalaxyStartupState& startup = g.global.GalaxyStartup;
        startup.active = true;
        startup.committing = true;
        startup.seed = kSeed;
        startup.topology = std::make_shared<GalaxyAttempt>(std::move(*made));
        const bool generated = scr_NetworkGenerate(g).run();
        startup = GalaxyStartupState{};
        if (!generated) return false;
        fortifyHostSeat();
        sc.SessionPhase = 1;
        if (!scr_SaveBeginCampaign(g, 0, 0).run()) return false;
        (void)scr_SavePlayerLogs(g).run();
        return scr_NetworkPublishRound(g, true).run();
    }

    // The host's seat never acts: a fleet too large to attack keeps its stars, so the galaxy
    // stays one with a human in it and its NPC seats keep planning.
    void fortifyHostSeat() {
        constexpr int kFighterRow = 2;
        for (int s = 0; s < w.StarCount; ++s) {
            if (w.StarOwnerAR[size_t(s)] != 1) continue;
            w.StarShipCountAR(s, kFighterRow) += 5000;
            w.StarUnitsAR[size_t(s)] += 5000;
            w.StarUnitOwnerAR[size_t(s)] = 1;
            w.StarShipTypeIDAR[size_t(s)] = kFighterRow + 1;
        }
    }

    // A checkpoint loaded, and the host's seat reconnected to it in play.
    bool reload(const std::string& checkpoint) {
        sc.NetworkMode = 1;
        if (!scr_SaveLoadMaster(g, checkpoint).run()) return false;
        sc.HostPlayerSlot = 0;
        sc.ConnectedAR[0] = true;
        sc.SessionPhase = 1;
        return true;
    }

    // The host's seat, reconnected to a loaded campaign, resumes it.
    bool resume(const std::string& checkpoint) {
        return reload(checkpoint) && scr_NetworkPublishRound(g, true).run();
    }

    std::string diagnosis() const {
        std::string out = "terminal " + std::to_string(sc.CampaignTerminal) + " post-human " +
                          std::to_string(sc.PostHumanContinuationActive) + " status '" +
                          g.ClientController.OrderStatus + "' unplanned:";
        for (int p = 0; p < w.PlayerCount; ++p)
            if (npcSeat(p) && sc.NPCPlanTurnAR[size_t(p)] != w.TurnNumber) {
                int stars = 0;
                for (int s = 0; s < w.StarCount; ++s) stars += w.StarOwnerAR[size_t(s)] == p + 1;
                out += " " + std::to_string(p + 1) + "(" + std::to_string(stars) + " stars)";
            }
        return out;
    }

    bool npcSeat(int p) const { return sc.PlayerIdentityKindAR[size_t(p)] <= 0; }

    void countPlans(NPCActivity& a) const {
        for (int p = 0; p < w.PlayerCount; ++p) {
            if (!npcSeat(p)) continue;
            for (int r = 0; r < sc.OrderCountAR[size_t(p)]; ++r) {
                const OrderRow& row = sc.NetworkOrderAR[size_t(p * kMaxOrderRows + r)];
                if (orderIsPurchase(row)) ++a.purchases;
                if (orderIsCombatMove(row))
                    ++a.attacks;
                else if (orderIsMove(row))
                    ++a.moves;
            }
        }
    }

    // The host's seat passes; being the last turn player in, it resolves the round, which
    // publishes the next one and plans its NPC seats.
    bool passRound() {
        OrdersMessage pass;
        pass.header.buildId = sc.BuildID;
        pass.campaignHigh = sc.CampaignIDHigh;
        pass.campaignLow = sc.CampaignIDLow;
        pass.round = uint32_t(w.TurnNumber);
        return scr_NetworkAcceptTurn(g, 1, ordersMessageBytes(pass)).run();
    }

    // The same, with the checks that the round went as it should.
    void playRound(NPCActivity& a) {
        const int round = w.TurnNumber;
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(scr_NPCPlansReady(g)) << diagnosis();
        countPlans(a);
        const std::vector<int> owners = w.StarOwnerAR;
        ASSERT_TRUE(passRound()) << g.ClientController.OrderStatus << " / "
                                 << (t->platform.log_.lines.empty()
                                         ? ""
                                         : t->platform.log_.lines.back());
        ASSERT_EQ(w.TurnNumber, round + 1) << "the round resolved";
        for (int s = 0; s < w.StarCount; ++s) {
            const int now = w.StarOwnerAR[size_t(s)];
            if (now != owners[size_t(s)] && now > 0 && npcSeat(now - 1)) ++a.captures;
        }
        FileSystem& fs = g.platform.files();
        EXPECT_TRUE(fs.exists(saveMasterPath(sc.CampaignRoot, round + 1, kMasterBeginningState)));
        EXPECT_TRUE(saveDeliveryMatches(g, saveDeliveryPath(g, 0), round + 1));
        EXPECT_TRUE(fs.exists(savePlayerLogPath(g, 0)));
        EXPECT_TRUE(fs.exists(sc.CampaignRoot + "/Host/NPCAudits/Turn" + std::to_string(round + 1) +
                              "/NPC_2_Plan1.txt"));
    }

    std::string checkpoint(int round) const {
        return saveMasterPath(sc.CampaignRoot, round, kMasterBeginningState);
    }
};

}  // namespace self_play
