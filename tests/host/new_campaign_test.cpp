// The baseline reset and the new campaign setup: size refusal, topology, homes, races, fleets,
// credits, peaks, knowledge and turn order; the same result from the sliced form.
#include "host/new_campaign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "game.h"
#include "host/galaxy_generate.h"
#include "host/server_work.h"
#include "npc/npc_combat_intel.h"
#include "test_support.h"
#include "text/text.h"

namespace {

constexpr int kShipyard = 0, kListeningPost = 4, kBaseStation = 6;

struct Lobby {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_WorldState& w = g.WorldState;
    obj_ServerController& s = g.ServerController;

    Lobby() {
        scr_LanguageInit(g);
        worldStateCreate(g);
        scr_ServerWorkRegisterAll(g);
        s.SaveRoot = t->platform.root() + "/saves";
        size(5);
    }
    void size(int n) {
        s.GameSectorWidth = s.GameSectorHeight = n;
        s.GameSectorCount = n * n;
        s.NetworkSeatCapacity = (n * n + 1) / 2;
    }
    // A human holds seat `slot`.
    void seat(int slot, const std::string& name, int lobbyRace = 0) {
        s.ConnectedAR[slot] = true;
        s.PlayerIdentityKindAR[slot] = 1;
        s.PlayerNameAR[slot] = name;
        s.LobbyRaceIDAR[slot] = lobbyRace;
        s.PlayerPaletteAR[slot] = 10 + slot;
        s.PlayerTrimAR[slot] = 3;
        s.PlayerHighlightAR[slot] = 5;
        s.RosterPlayerCount = std::max(s.RosterPlayerCount, slot + 1);
    }
    // Hands the setup a finished topology, as the galaxy start-up does at its commit.
    void commit(int64_t seed) {
        std::optional<GalaxyAttempt> made = scr_GalaxyGenerate(g, s.GameSectorWidth, seed);
        ASSERT_TRUE(made.has_value());
        GalaxyStartupState& startup = g.global.GalaxyStartup;
        startup.active = true;
        startup.committing = true;
        startup.seed = seed;
        startup.topology = std::make_shared<GalaxyAttempt>(std::move(*made));
    }
    bool generate() { return scr_NetworkGenerate(g).run(); }

    int routeEnds() const {
        int total = 0;
        for (int star = 0; star < w.StarCount; ++star) total += w.ConnectionCountAR[star];
        return total;
    }
    std::vector<int> ownedStars(int playerId) const {
        std::vector<int> out;
        for (int star = 0; star < w.StarCount; ++star)
            if (w.StarOwnerAR[star] == playerId) out.push_back(star);
        return out;
    }
    bool connected(int a, int b) const {
        return scr_StarsConnected(a, b, w.ConnectionCountAR, w.ConnectionAR);
    }
};

// Everything of the world and seats that a new campaign sets, for comparing two runs.
struct Outcome {
    std::vector<double> x, y;
    std::vector<int> owner, units, routes;
    std::vector<std::string> names;
    std::vector<int> races, homes, turnOrder, sectors;
    int players = 0;
    int64_t seed = 0;
    std::string info;
    int64_t runtimeState = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(Lobby& l) {
    Outcome o;
    o.x = l.w.StarXAR;
    o.y = l.w.StarYAR;
    o.owner = l.w.StarOwnerAR;
    o.units = l.w.StarUnitsAR;
    for (int star = 0; star < l.w.StarCount; ++star)
        for (int n : l.w.ConnectionAR[star]) o.routes.push_back(star * 1000 + n);
    o.players = l.w.PlayerCount;
    for (int p = 0; p < o.players; ++p) {
        o.names.push_back(l.w.PlayerNameAR[p]);
        o.races.push_back(l.w.PlayerRaceIDAR[p]);
        o.homes.push_back(l.s.NPCOriginalHomeStarAR[p]);
    }
    o.turnOrder.assign(l.s.TurnOrderPlayerAR.begin(),
                       l.s.TurnOrderPlayerAR.begin() + l.s.TurnOrderCount);
    o.sectors = l.s.StartingSectorAR;
    o.seed = l.w.ScenarioSeed;
    o.info = l.w.GalaxyGenerationInfo;
    o.runtimeState = l.g.platform.random.seed();
    return o;
}

// Players' homes are sector indexes; two homes that share a side break the rule.
void expectNoSideBySideHomes(const Lobby& l, const std::vector<int>& players) {
    const int n = l.s.GameSectorWidth;
    for (size_t i = 0; i < players.size(); ++i) {
        for (size_t j = i + 1; j < players.size(); ++j) {
            const int a = l.s.NPCOriginalHomeStarAR[players[i]] / 8;
            const int b = l.s.NPCOriginalHomeStarAR[players[j]] / 8;
            EXPECT_NE(std::abs(a % n - b % n) + std::abs(a / n - b / n), 1)
                << "players " << players[i] << " and " << players[j];
        }
    }
}

}  // namespace

TEST(NewCampaign, BaselineResetLaysOutEverySector) {
    Lobby l;
    l.w.PlayerCount = 7;
    l.s.NPCOriginalHomeStarAR[1] = 44;
    scr_ResetTestScenario(l.g);
    const obj_WorldState& w = l.w;
    ASSERT_EQ(w.StarCount, 200);
    EXPECT_EQ(l.routeEnds(), 2 * (10 * 25 + 2 * 5 * 4));
    for (int star = 0; star < w.StarCount; ++star) {
        EXPECT_LE(w.ConnectionCountAR[star], 4);
        EXPECT_EQ(w.StarIncomeAR[star], 5);
        EXPECT_EQ(w.StarIDAR[star], star + 1);
    }
    EXPECT_EQ(w.StarNameAR[0], "Star 1/1");
    EXPECT_EQ(w.StarNameAR[199], "Star 25/8");
    // Sector 6 (column 1, row 1): star 4 of it sits at (1280 + 1024, 1280 + 640).
    EXPECT_EQ(w.StarXAR[6 * 8 + 4], 2304);
    EXPECT_EQ(w.StarYAR[6 * 8 + 4], 1920);
    EXPECT_TRUE(l.connected(1, 6));  // the two crossing routes at a sector's middle
    EXPECT_TRUE(l.connected(3, 4));
    EXPECT_TRUE(l.connected(4, 11));         // to the sector on the right
    EXPECT_TRUE(l.connected(6, 41));         // to the sector below
    EXPECT_FALSE(l.connected(36, 43));       // sector 4 is in the last column
    EXPECT_EQ(w.ConnectionCountAR[6], 4);    // star 6 of sector 0 also leads down
    EXPECT_EQ(w.ConnectionCountAR[166], 3);  // sector 20 is in the last row

    EXPECT_EQ(w.PlayerCount, 2);
    EXPECT_EQ(w.PlayerNameAR[0], "Human test");
    EXPECT_EQ(w.PlayerNameAR[1], "NPC test");
    for (int p : {0, 1}) {
        EXPECT_EQ(w.PlayerRaceIDAR[p], kTestRaceID);
        EXPECT_EQ(w.PlayerCreditsAR[p], 30);
        EXPECT_EQ(w.StarOwnerAR[p], p + 1);
        EXPECT_EQ(w.StarUnitsAR[p], 5);
        EXPECT_EQ(w.StarShipCountAR(p, 0), 5);
        EXPECT_EQ(w.StarShipTypeIDAR[p], 1);
        EXPECT_EQ(l.s.NPCOriginalHomeStarAR[p], p);
    }
    EXPECT_TRUE(w.StarStructureAR(1, kListeningPost));
    EXPECT_FALSE(w.StarStructureAR(0, kListeningPost));
    EXPECT_EQ(w.ScenarioSeed, 8675309);
    EXPECT_EQ(w.TurnNumber, 1);
    EXPECT_EQ(w.UnitMovementRange, 4);
    EXPECT_EQ(l.g.platform.random.seed(), 8675309);
    EXPECT_EQ(l.g.SimulationController.ArrivalUnitsAR.size(), 200u);
    EXPECT_EQ(w.NPCCombatIntelVersion, 1);
}

TEST(NewCampaign, OneHumanWithNpcsOnFiveByFive) {
    Lobby l;
    l.seat(0, "Ada", 5);
    ASSERT_TRUE(l.generate());
    const obj_WorldState& w = l.w;

    // The generated topology replaces the baseline layout.
    ASSERT_EQ(w.StarCount, 200);
    const std::optional<GalaxyAttempt> again = scr_GalaxyGenerate(l.g, 5, w.ScenarioSeed);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(w.GalaxyGenerationInfo, again->metadata);
    for (int star : {0, 77, 199}) {
        EXPECT_EQ(w.StarXAR[star], again->post[star].x);
        EXPECT_EQ(w.StarYAR[star], again->post[star].y);
    }
    EXPECT_EQ(l.routeEnds(), 2 * static_cast<int>(again->edges.size()));
    for (const GalaxyEdge& e : again->edges) EXPECT_TRUE(l.connected(e.a, e.b));
    const auto meta = nlohmann::json::parse(w.GalaxyGenerationInfo, nullptr, false);
    EXPECT_EQ(meta["original_seed"].get<int64_t>(), w.ScenarioSeed);

    EXPECT_EQ(l.s.HumanPlayerCount, 1);
    EXPECT_TRUE(l.s.SoloNPCMode);
    EXPECT_EQ(l.s.NPCFactionCount, 12);
    ASSERT_GE(w.PlayerCount, 2);
    ASSERT_LE(w.PlayerCount, 13);
    EXPECT_EQ(w.TurnNumber, 1);
    EXPECT_TRUE(w.HumanCustomEnabled);
    EXPECT_EQ(w.NPCCustomShipCatalogVersion, 1);

    std::vector<int> everyone;
    std::set<int> races;
    for (int p = 0; p < w.PlayerCount; ++p) {
        SCOPED_TRACE(testing::Message() << "player " << p);
        everyone.push_back(p);
        const std::vector<int> owned = l.ownedStars(p + 1);
        ASSERT_EQ(owned.size(), 1u);
        const int home = owned[0];
        EXPECT_EQ(l.s.NPCOriginalHomeStarAR[p], home);
        EXPECT_EQ(w.StarUnitsAR[home], 2);
        EXPECT_EQ(w.StarUnitOwnerAR[home], p + 1);
        EXPECT_EQ(w.StarShipCountAR(home, 0), 2);
        EXPECT_EQ(w.StarShipTypeIDAR[home], 1);
        EXPECT_TRUE(w.StarStructureAR(home, kShipyard));
        EXPECT_TRUE(w.StarStructureAR(home, kBaseStation));
        EXPECT_EQ(w.PlayerCreditsAR[p], 30);
        EXPECT_EQ(w.PlayerEraAR[p], 1);
        EXPECT_EQ(w.PlayerScrapAR[p], 0);
        EXPECT_EQ(w.PlayerPeakStarsAR[p], 1);
        EXPECT_EQ(w.PlayerPeakRoundAR[p], 1);
        EXPECT_TRUE(w.PlayerPeakKnownAR[p]);
        const int row = scr_RaceIndexFromID(l.g, w.PlayerRaceIDAR[p]);
        ASSERT_GE(row, 0);
        EXPECT_TRUE(w.RaceSelectableAR[row]);
        if (p > 0) {
            races.insert(w.PlayerRaceIDAR[p]);
            EXPECT_EQ(w.PlayerNameAR[p], w.RaceCodeAR[row]);  // an NPC faction is its race's code
        }
        // The first round's intel: everyone sees their own home.
        EXPECT_TRUE(l.s.PlayerKnownStarAR(p, home));
        EXPECT_TRUE(l.s.PlayerCurrentIntelAR(p, home));
    }
    // NPCs take consecutive entries of a pool of 21 races; the human's lobby race may repeat one.
    EXPECT_EQ(races.size(), static_cast<size_t>(w.PlayerCount - 1));
    EXPECT_EQ(w.PlayerNameAR[0], "Ada");
    EXPECT_EQ(w.PlayerRaceIDAR[0], 5);
    EXPECT_EQ(w.PlayerPaletteAR[0], 10);
    EXPECT_EQ(w.PlayerTrimAR[0], 3);
    EXPECT_EQ(w.PlayerHighlightAR[0], 5);
    expectNoSideBySideHomes(l, everyone);
    EXPECT_EQ(l.ownedStars(0).size(), static_cast<size_t>(w.StarCount - w.PlayerCount));
    for (int star = 0; star < w.StarCount; ++star) EXPECT_EQ(w.StarIncomeAR[star], 5);

    // Every player owns a star and the only human is a turn player: all are in the turn order.
    EXPECT_EQ(l.s.TurnOrderCount, w.PlayerCount);
    EXPECT_TRUE(l.s.TurnPlayerAR[0]);
    EXPECT_FALSE(l.s.TurnPlayerAR[1]);

    // The first draws after seeding with the galaxy seed shuffle the sector order.
    RuntimeRandom reference;
    reference.setSeed(w.ScenarioSeed);
    std::vector<int> order(25);
    for (int i = 0; i < 25; ++i) order[i] = i;
    for (int i = 24; i >= 1; --i) std::swap(order[i], order[reference.irandom(i)]);
    EXPECT_EQ(l.s.StartingSectorAR, order);
}

TEST(NewCampaign, AllHumanSeatsTakeEvenSectors) {
    Lobby l;
    l.size(3);  // capacity 5: the five sectors with x + y even
    for (int slot = 0; slot < 5; ++slot) l.seat(slot, "P" + std::to_string(slot), kTestRaceID);
    ASSERT_TRUE(l.generate());
    EXPECT_EQ(l.w.PlayerCount, 5);
    EXPECT_FALSE(l.s.SoloNPCMode);
    std::set<int> sectors;
    for (int p = 0; p < 5; ++p) {
        const int sector = l.s.NPCOriginalHomeStarAR[p] / 8;
        EXPECT_EQ((sector % 3 + sector / 3) % 2, 0) << p;
        sectors.insert(sector);
        // A lobby race that is not selectable gives way to the pool's race of the index.
        EXPECT_EQ(l.w.PlayerRaceIDAR[p], l.s.StartingRaceAR[p]);
        EXPECT_EQ(l.w.PlayerNameAR[p], "P" + std::to_string(p));
    }
    EXPECT_EQ(sectors, (std::set<int>{0, 2, 4, 6, 8}));
}

TEST(NewCampaign, WithoutNpcsOnlyConnectedSeatsPlay) {
    Lobby l;
    l.s.NPCsEnabled = false;
    l.seat(0, "Ada");
    l.seat(1, "Bo");
    ASSERT_TRUE(l.generate());
    EXPECT_EQ(l.w.PlayerCount, 2);
    EXPECT_EQ(l.ownedStars(1).size(), 1u);
    EXPECT_EQ(l.ownedStars(2).size(), 1u);
    EXPECT_EQ(l.ownedStars(0).size(), static_cast<size_t>(l.w.StarCount - 2));
    expectNoSideBySideHomes(l, {0, 1});
    EXPECT_EQ(l.s.NPCOriginalHomeStarAR[2], -1);
    EXPECT_FALSE(l.s.SoloNPCMode);
}

TEST(NewCampaign, NpcsFillUpToWhereHomesStillFit) {
    // 3 x 3 with one human: capacity 5 asks for 4 NPCs; however many fit without two homes
    // side by side are placed, and the rest never join.
    for (int64_t seed : {1, 2, 3, 4, 5}) {
        Lobby l;
        l.size(3);
        l.seat(0, "Ada");
        l.commit(seed);
        ASSERT_TRUE(l.generate());
        EXPECT_EQ(l.s.NPCFactionCount, 4);
        EXPECT_GE(l.w.PlayerCount, 2);
        EXPECT_LE(l.w.PlayerCount, 5);
        std::vector<int> everyone;
        for (int p = 0; p < l.w.PlayerCount; ++p) {
            everyone.push_back(p);
            EXPECT_EQ(l.ownedStars(p + 1).size(), 1u);
        }
        expectNoSideBySideHomes(l, everyone);
        EXPECT_TRUE(l.ownedStars(l.w.PlayerCount + 1).empty());
    }
}

TEST(NewCampaign, RefusalsLeaveTheWorldAsItWas) {
    Lobby l;
    l.seat(0, "Ada");
    ASSERT_TRUE(l.generate());
    const Outcome before = outcomeOf(l);

    struct Case {
        int width, height;
    };
    for (const Case c : {Case{11, 11}, Case{2, 2}, Case{5, 6}}) {
        l.s.GameSectorWidth = c.width;
        l.s.GameSectorHeight = c.height;
        l.s.PlayerControlReleaseAR[0] = "pending";
        l.g.ClientController.OrderStatus.clear();
        EXPECT_FALSE(l.generate());
        EXPECT_EQ(l.g.ClientController.OrderStatus, "Galaxy size must be between 3x3 and 10x10.");
        EXPECT_EQ(l.s.PlayerControlReleaseAR[0], "");
        Outcome now = outcomeOf(l);
        now.runtimeState = before.runtimeState;
        EXPECT_EQ(now, before) << c.width << "x" << c.height;
    }

    // A finished topology of another size than the lobby's cannot be laid out.
    l.size(4);
    l.commit(99);
    l.size(5);
    EXPECT_FALSE(l.generate());
    EXPECT_EQ(l.g.ClientController.OrderStatus.rfind(
                  "Galaxy generation failed. See host diagnostics: ", 0),
              0u);
    Outcome now = outcomeOf(l);
    now.runtimeState = before.runtimeState;
    EXPECT_EQ(now, before);
}

TEST(NewCampaign, SameSeedAndLobbyGiveTheSameCampaign) {
    auto run = [](bool sliced) {
        Lobby l;
        l.size(6);
        l.seat(0, "Ada", 3);
        l.seat(1, "Bo");
        l.commit(20260305);
        if (!sliced) {
            EXPECT_TRUE(l.generate());
            return outcomeOf(l);
        }
        // In a job whose slices run out after a few budget tests.
        l.t->platform.clock_.setTimerStepUs(500);
        EXPECT_TRUE(scr_ServerWorkBegin(l.g, "scr_NetworkGenerate", {}, ServerWorkPurpose::None));
        int slices = 0;
        while (scr_ServerWorkActive(l.g)) {
            scr_ServerWorkStep(l.g);
            ++slices;
        }
        EXPECT_GT(slices, 10);
        EXPECT_EQ(l.g.global.ServerWorkJob.result, WorkValue(true));
        return outcomeOf(l);
    };
    const Outcome plain = run(false);
    EXPECT_EQ(plain.seed, 20260305);
    EXPECT_EQ(run(false), plain);
    EXPECT_EQ(run(true), plain);
}
