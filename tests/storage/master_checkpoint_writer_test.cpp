#include "storage/master_checkpoint_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game.h"
#include "host/server_work.h"
#include "storage/data_root.h"
#include "test_support.h"

namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/" + name, std::ios::binary);
    if (!in) return "<missing fixture " + name + ">";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Small rule tables of our own, so the golden file stays short: two ship types, one race,
// two structure types.
void smallRules(obj_WorldState& w) {
    w.ShipTypeCount = 2;
    w.ShipTypeIDAR = {1, 2};
    w.ShipCodeAR = {"SC1", "C|S"};
    w.ShipNameAR = {"Scout", "Custom 100%"};
    w.ShipRaceIDAR = {999, 999};
    w.ShipEraAR = {1, 2};
    w.ShipModelAR = {"SC", "CS"};
    w.ShipMovementAR = {3, 2};
    w.ShipHPAR = {1, 4};
    w.ShipDefenseAR = {0, 2};
    w.ShipAttackAR = {1, 3};
    w.ShipCARDAR = {1, 2};
    w.ShipCostAR = {5, 17};
    w.ShipTrueCostAR = {4.5, 16.25};
    w.RaceCount = 1;
    w.RaceIDAR = {1};
    w.RaceCodeAR = {"BAS"};
    w.RaceNameAR = {"Bastari"};
    w.RaceSelectableAR = {true};
    w.RaceMovementBonusAR = {0};
    w.RaceHPBonusAR = {1};
    w.RaceDefenseBonusAR = {0};
    w.RaceAttackBonusAR = {-1};
    w.RaceCARDBonusAR = {0};
    w.RaceScoutingRangeBonusAR = {2};
    w.RaceAllShipsScoutAR = {false};
    w.StructureTypeCount = 2;
}

// A host with an open campaign and a two-player, three-star world in round 3.
struct Host {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& s = g.ServerController;
    obj_WorldState& w = g.WorldState;
    FileSystem& fs = t->platform.files();

    Host() {
        scr_SaveInit(g);
        s.NetworkMode = 1;
        s.GalaxyName = "Rim|Ward";
        EXPECT_TRUE(scr_SaveBeginCampaign(g, 20000, 77).run());
        t->platform.random.setSeed(12345);
        smallRules(w);
        w.TurnNumber = 3;
        w.ScenarioSeed = 99;
        w.PlayerCount = 2;
        worldSetStarCount(w, 3);
        w.StarNameAR = {"Alpha", "Be%ta", "Gamma"};
        w.StarXAR = {100, 1380.5, 640};
        w.StarYAR = {200, 300, 2000};
        w.StarOwnerAR = {1, 2, 0};
        w.StarIncomeAR = {5, 3, 1};
        w.StarUnitsAR = {4, 2, 0};
        w.StarUnitOwnerAR = {1, 2, 0};
        w.StarShipTypeIDAR = {1, 2, 0};
        w.StarShipCountAR(0, 0) = 4;
        w.StarShipCountAR(1, 1) = 2;
        w.StarStructureAR(0, 1) = true;
        addStarConnection(w, 0, 1);
        addStarConnection(w, 1, 2);
        w.GalaxyGenerationInfo = "{\"seed\":99}\n";
        w.PlayerNameAR[0] = "Ana";
        w.PlayerNameAR[1] = "Bot 2";
        w.PlayerRaceIDAR = std::vector<int>(kMaxHumanPlayers, 1);
        w.PlayerCreditsAR[0] = 40;
        w.PlayerCreditsAR[1] = 12;
        w.PlayerEraAR[1] = 2;
        w.PlayerScrapAR[0] = 3;
        w.PlayerPaletteAR[0] = 0;
        w.PlayerPaletteAR[1] = 4;
        w.PlayerTrimAR[1] = 2;
        w.PlayerHighlightAR[1] = 8;
        w.PlayerPeakKnownAR[0] = true;
        w.PlayerPeakStarsAR[0] = 2;
        w.PlayerPeakRoundAR[0] = 2;
        const int design = humanCustomDesignSlot(1, 2);
        w.HumanCustomDefinedAR[size_t(design)] = true;
        w.HumanCustomLockedAR[size_t(design)] = true;
        w.HumanCustomSubmittedTurnAR[size_t(design)] = 2;
        for (int k = 0; k < 5; ++k) w.HumanCustomStatAR(design, k) = 2 + k % 2;
        w.NPCCombatIntelVersion = 1;
        w.NPCCombatIntelTextAR.resize(2, 3);
        w.NPCCombatIntelRoundAR.resize(2, 3);
        w.NPCCombatIntelSequenceAR.resize(2, 3);

        s.SessionPhase = 1;
        s.HumanPlayerCount = 1;
        s.RosterPlayerCount = 2;
        s.SoloNPCMode = true;
        s.TurnTimeLimitDays = 2;
        s.TurnDeadlineTurn = 3;
        s.TurnDeadlineDateTime = 20519.75;
        s.OpponentVisibilityMode = 1;
        s.TurnOrderCount = 2;
        s.TurnOrderPlayerAR[0] = 1;
        s.TurnOrderPlayerAR[1] = 0;
        s.HostParticipates = true;
        s.LocalIdentityKind = 1;
        s.LocalIdentityHigh = 555;
        s.LocalIdentityLow = 666;
        s.PlayerIdentityKindAR[0] = 1;
        s.PlayerIdentityHighAR[0] = 555;
        s.PlayerIdentityLowAR[0] = 666;
        s.PlayerOpaqueHighAR[0] = 11;
        s.PlayerOpaqueLowAR[0] = 12;
        s.PlayerOpaqueHighAR[1] = 21;
        s.PlayerOpaqueLowAR[1] = 22;
        s.ConnectedAR[0] = true;
        s.TurnPlayerAR[0] = true;
        s.SubmittedAR[0] = true;
        s.PlayerGMIntelAR[1] = true;
        s.PlayerControlReleaseAR[1] = "2|1|555|667";
        s.NPCOriginalHomeStarAR[0] = 0;
        s.NPCOriginalHomeStarAR[1] = 1;
        s.NPCPlanTurnAR[1] = 3;
        s.NPCPlanCreditsAR[1] = 12;
        s.NPCPlanEraAR[1] = 2;
        s.NPCPlanAuditNameAR[1] = "NPC_2|a.txt";
        s.PlayerKnownStarAR.resize(2, 3, false);
        s.PlayerKnownConnectionsAR.resize(2, 3, false);
        s.PlayerCurrentIntelAR.resize(2, 3, false);
        s.PlayerKnownStarAR(0, 0) = s.PlayerKnownStarAR(0, 1) = true;
        s.PlayerKnownConnectionsAR(0, 0) = true;
        s.PlayerCurrentIntelAR(0, 1) = true;
        // Seat 2's plan: one move row; seat 1 has a result with fleets and a replay, and a
        // defence report without.
        s.OrderCountAR[1] = 1;
        OrderRow& order = s.NetworkOrderAR[256];
        for (int k = 0; k < kOrderRowFields; ++k) order[size_t(k)] = uint32_t(k % 3);
        s.ResultTurnAR[0] = 2;
        s.ResultCountAR[0] = 1;
        s.DefenseResultCountAR[0] = 1;
        for (int k = 0; k < kResultRowFields; ++k) s.NetworkResultAR[0][size_t(k)] = uint32_t(k);
        s.NetworkResultAttackerStartAR(0, 1) = 3;
        s.NetworkResultAttackerLeftAR(0, 1) = 1;
        s.NetworkCombatReplayTextAR[0] = "~HX2;a|b\nZ;";
        s.NetworkDefenseResultAR[0][0] = 7;
        g.SimulationController.CombatDeckPosition = 52;
    }

    std::string finalPath() const {
        return s.CampaignRoot + "/Host/Turn3/Master_BeginningState.hxl";
    }
    std::string file() { return fs.readAll(finalPath()).value_or("<no file>"); }
};

}  // namespace

TEST(MasterCheckpointWriter, SmallWorldMatchesTheGoldenFile) {
    Host h;
    ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run()) << h.s.SaveLastError;
    EXPECT_EQ(h.file(), fixture("checkpoint_small.hxl"));
    EXPECT_EQ(h.s.SaveLastMasterPath, h.finalPath());
    EXPECT_FALSE(h.fs.exists(h.finalPath() + ".tmp"));
    EXPECT_EQ(h.s.SaveFile, -1);
    EXPECT_EQ(h.fs.readAll(h.s.CampaignRoot + "/DisplayName.txt").value_or(""), "Rim|Ward");
}

TEST(MasterCheckpointWriter, SlicedJobWritesTheSameFile) {
    Host plain;
    ASSERT_TRUE(scr_SaveMaster(plain.g, "BeginningState").run());
    Host sliced;
    scr_ServerWorkRegisterAll(sliced.g);
    sliced.t->platform.clock_.setTimerStepUs(3000);
    ASSERT_TRUE(scr_ServerWorkBegin(sliced.g, "scr_SaveMaster", {std::string("BeginningState")}));
    int slices = 0;
    while (sliced.g.global.ServerWorkJob.active && slices < 10000) {
        scr_ServerWorkStep(sliced.g);
        ++slices;
    }
    EXPECT_GT(slices, 2);
    EXPECT_EQ(sliced.g.global.ServerWorkJob.result, WorkValue(true));
    EXPECT_EQ(sliced.file(), plain.file());
}

TEST(MasterCheckpointWriter, DeckCardsAndOrdersAddendum) {
    Host h;
    auto& deck = h.g.SimulationController;
    for (int k = 0; k < kCombatDeckSize; ++k) deck.CombatDeckAR[size_t(k)] = k % 13 + 1;
    deck.CombatDeckPosition = 10;
    h.w.GalaxyGenerationInfo.clear();
    ASSERT_TRUE(scr_SaveMaster(h.g, "OrdersAddendum").run());
    const std::string text =
        h.fs.readAll(h.s.CampaignRoot + "/Host/Turn3/Master_OrdersAddendum.hxl").value_or("");
    EXPECT_EQ(text.rfind("HALVEX_MASTER|6|OrdersAddendum\n", 0), 0u);
    EXPECT_NE(text.find("\nCOMBATSTATE|10\nCOMBATCARD|0|1\n"), std::string::npos);
    EXPECT_NE(text.find("\nCOMBATCARD|51|13\nNPCINTELEND|1|0\nEND\n"), std::string::npos);
    EXPECT_EQ(text.find("MAPGEN"), std::string::npos);
    EXPECT_FALSE(h.fs.exists(h.finalPath()));
}

TEST(MasterCheckpointWriter, RefusalsLeaveTheErrorAndWriteNothing) {
    struct Case {
        const char* name;
        void (*setup)(Host&);
        std::string kind;
    };
    const Case cases[] = {
        {"not hosting", [](Host& h) { h.s.NetworkMode = 2; }, "BeginningState"},
        {"storage off", [](Host& h) { h.s.SaveReady = false; }, "BeginningState"},
        {"no campaign", [](Host& h) { h.s.CampaignIDHigh = 0; }, "BeginningState"},
        {"unknown kind", [](Host&) {}, "../BeginningState"},
    };
    for (const Case& c : cases) {
        Host h;
        c.setup(h);
        h.s.SaveLastError = "before";
        EXPECT_FALSE(scr_SaveMaster(h.g, c.kind).run()) << c.name;
        EXPECT_EQ(h.s.SaveLastError, "before") << c.name;
        EXPECT_FALSE(h.fs.dirExists(h.s.CampaignRoot + "/Host/Turn3")) << c.name;
    }
}

TEST(MasterCheckpointWriter, FailedReplaceKeepsTheOldCheckpoint) {
    for (FileStep step : {FileStep::OpenTemp, FileStep::WriteTemp, FileStep::FlushTemp,
                          FileStep::CloseTemp, FileStep::RenameTemp}) {
        Host h;
        ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run());
        const std::string before = h.file();
        h.w.PlayerCreditsAR[0] = 41;
        h.s.SaveLastMasterPath = "kept";
        h.t->platform.files_.failReplaceStep(step);
        EXPECT_FALSE(scr_SaveMaster(h.g, "BeginningState").run()) << fileStepName(step);
        EXPECT_EQ(h.file(), before) << fileStepName(step);
        EXPECT_FALSE(h.fs.exists(h.finalPath() + ".tmp"));
        EXPECT_EQ(h.s.SaveLastMasterPath, "kept");
        EXPECT_EQ(h.s.SaveLastError, step == FileStep::OpenTemp
                                         ? "Could not open " + h.finalPath() + ".tmp"
                                         : "Could not finalize " + h.finalPath())
            << fileStepName(step);
        // The next write goes through and replaces the file whole.
        ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run());
        EXPECT_NE(h.file(), before);
        EXPECT_NE(h.file().find("\nPLAYER|1|Ana|1|41|"), std::string::npos);
    }
}

TEST(MasterCheckpointWriter, CombatIntelRefusalKeepsTheOldCheckpoint) {
    Host h;
    ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run());
    const std::string before = h.file();
    h.w.NPCCombatIntelVersion = 2;
    EXPECT_FALSE(scr_SaveMaster(h.g, "BeginningState").run());
    EXPECT_EQ(h.s.SaveLastError, "Invalid combat intelligence section.");
    EXPECT_EQ(h.file(), before);
    EXPECT_EQ(h.s.SaveFile, -1);
    // Without a combat-intel store the section is left out altogether.
    h.w.NPCCombatIntelVersion = 0;
    ASSERT_TRUE(scr_SaveMaster(h.g, "BeginningState").run());
    EXPECT_EQ(h.file().find("NPCINTELEND"), std::string::npos);
    EXPECT_NE(h.file().find("\nCOMBATSTATE|52\nEND\n"), std::string::npos);
}
