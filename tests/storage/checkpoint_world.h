// A host with an open campaign and a small hand-built world, shared by the checkpoint tests.
#pragma once
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game.h"
#include "storage/data_root.h"
#include "test_support.h"

// Reads in binary, so that line ends reach the comparison unchanged. A missing file gives a text
// naming it, which then shows up in the failed comparison instead of an empty string.
inline std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/" + name, std::ios::binary);
    if (!in) return "<missing fixture " + name + ">";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Small rule tables of our own, so the golden file stays short: two ship types, one race,
// two structure types.
inline void smallRules(obj_WorldState& w) {
    // The arrays of each group run in parallel: entry i of every Ship array describes one type, so
    // each needs as many entries as the count says. The same holds for the Race and Structure
    // groups. Change a count and all of its arrays together.
    w.ShipTypeCount = 2;
    w.ShipTypeIDAR = {1, 2};
    // The bar separates fields in a checkpoint record and the percent sign in the next line starts
    // an escape. A writer that left either one bare would split or garble the record.
    w.ShipCodeAR = {"SC1", "C|S"};
    w.ShipNameAR = {"Scout", "Custom 100%"};
    // 999 is not in RaceIDAR below, so these ships belong to no race of the small table.
    w.ShipRaceIDAR = {999, 999};
    w.ShipEraAR = {1, 2};
    w.ShipModelAR = {"SC", "CS"};
    w.ShipMovementAR = {3, 2};
    w.ShipHPAR = {1, 4};
    w.ShipDefenseAR = {0, 2};
    w.ShipAttackAR = {1, 3};
    w.ShipCARDAR = {1, 2};
    w.ShipCostAR = {5, 17};
    // Both fractions are exact in binary, so writing and reading them back can be compared without
    // rounding.
    w.ShipTrueCostAR = {4.5, 16.25};
    w.RaceCount = 1;
    w.RaceIDAR = {1};
    w.RaceCodeAR = {"BAS"};
    w.RaceNameAR = {"Bastari"};
    w.RaceSelectableAR = {true};
    w.RaceMovementBonusAR = {0};
    w.RaceHPBonusAR = {1};
    w.RaceDefenseBonusAR = {0};
    // A negative bonus, so the sign has to survive as well.
    w.RaceAttackBonusAR = {-1};
    w.RaceCARDBonusAR = {0};
    w.RaceScoutingRangeBonusAR = {2};
    w.RaceAllShipsScoutAR = {false};
    w.ShipBaseScoutingAR = {true, false};
    w.ShipCloakedAR = {false, false};
    w.ShipSpriteAR = {"spr_Ship_SC1", "spr_Ship_CS"};
    w.RaceNPCHomeDefenseMultiplierAR = {1};
    w.RaceNPCOtherDefenseMultiplierAR = {1};
    w.RaceNPCAttackCommitmentMultiplierAR = {1};
    w.StructureTypeCount = 2;
    w.StructureCodeAR = {"OUT", "RAD"};
    w.StructureNameAR = {"Outpost", "Radar"};
    w.StructureIncomeBaseAR = {1, 0};
    w.StructureIncomeEraAR = {0, 0};
    w.StructureHPBaseAR = {2, 1};
    w.StructureHPEraAR = {0, 0};
    w.StructureDefenseAR = {1, 0};
    w.StructureCARDAR = {1, 0};
    w.StructureIntelRangeAR = {0, 1};
    w.StructureCostAR = {10, 8};
    w.StructureHiddenAR = {false, true};
    w.StructureScoutingAR = {false, true};
    w.StructureUpgradeFromAR = {0, 0};
    w.StructureSpriteAR = {"spr_Structure_OUT", "spr_Structure_RAD"};
    w.StructureScaffoldSpriteAR = {"spr_StructureScaffold_OUT", "spr_StructureScaffold_RAD"};
}

// A host with an open campaign and a two-player, three-star world in round 3.
struct Host {
    // t owns the game, and the references after it point into t, so this order must be kept.
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& s = g.ServerController;
    obj_WorldState& w = g.WorldState;
    FileSystem& fs = t->platform.files();

    Host() {
        // Storage has to be up and the mode set before a campaign can begin, and the campaign sets
        // the CampaignRoot that finalPath() uses.
        scr_SaveInit(g);
        s.NetworkMode = 1;
        s.GalaxyName = "Rim|Ward";
        EXPECT_TRUE(scr_SaveBeginCampaign(g, 20000, 77).run());
        // A fixed seed keeps the random state, and with it the saved text, the same on every run.
        t->platform.random.setSeed(12345);
        smallRules(w);
        w.TurnNumber = 3;
        w.ScenarioSeed = 99;
        w.PlayerCount = 2;
        roundStoresSize(s, w.PlayerCount);
        // The star arrays get their size here, so the cells set below, such as StarShipCountAR(1,
        // 1), exist only after this call.
        worldSetStarCount(w, 3);
        w.StarNameAR = {"Alpha", "Be%ta", "Gamma"};
        w.StarXAR = {100, 1380.5, 640};
        w.StarYAR = {200, 300, 2000};
        w.StarOwnerAR = {1, 2, 0};
        w.StarIncomeAR = {5, 3, 1};
        // Units agree with the ship counts below: star 0 has 4 ships of type 1 in column 0, and
        // star 1 has 2 of type 2 in column 1.
        w.StarUnitsAR = {4, 2, 0};
        w.StarUnitOwnerAR = {1, 2, 0};
        w.StarShipTypeIDAR = {1, 2, 0};
        w.StarShipCountAR(0, 0) = 4;
        w.StarShipCountAR(1, 1) = 2;
        w.StarStructureAR(0, 1) = true;
        // The two routes form a chain with star 1 in the middle, so one star has two routes and
        // the others one each.
        addStarConnection(w, 0, 1);
        addStarConnection(w, 1, 2);
        w.GalaxyGenerationInfo = "{\"seed\":99}\n";
        w.PlayerNameAR[0] = "Ana";
        w.PlayerNameAR[1] = "Bot 2";
        // Fills every player place, not just the two in use, with the one race the small table
        // knows.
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
        // Player 1, era 2 gives slot (1 - 1) * 5 + (2 - 1) = 1.
        const int design = humanCustomDesignSlot(1, 2);
        w.HumanCustomDefinedAR[size_t(design)] = true;
        w.HumanCustomLockedAR[size_t(design)] = true;
        w.HumanCustomSubmittedTurnAR[size_t(design)] = 2;
        // The five stats become 2, 3, 2, 3, 2.
        for (int k = 0; k < 5; ++k) w.HumanCustomStatAR(design, k) = 2 + k % 2;
        w.HumanCustomEnabled = true;
        w.NPCCombatIntelVersion = 1;
        // One row per player and one column per star, as in the other tables resized to 2 by 3
        // below.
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
        // Seat 1 comes before seat 0, so an order that was lost and rebuilt by counting up would
        // be noticed.
        s.TurnOrderPlayerAR[0] = 1;
        s.TurnOrderPlayerAR[1] = 0;
        s.HostParticipates = true;
        s.LocalIdentityKind = 1;
        s.LocalIdentityHigh = 555;
        s.LocalIdentityLow = 666;
        // Seat 0 carries the same kind, high and low as the local identity above, which makes it
        // the host's own seat.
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
        // This value has the field separator inside it and must come back as one string, as must
        // the audit name with a bar below.
        s.PlayerControlReleaseAR[1] = "2|1|555|667";
        s.NPCOriginalHomeStarAR[0] = 0;
        s.NPCOriginalHomeStarAR[1] = 1;
        // Turn 3, 12 credits and era 2 repeat the round and seat 1's own credits and era, so the
        // plan fits the world around it.
        s.NPCPlanTurnAR[1] = 3;
        s.NPCPlanCreditsAR[1] = 12;
        s.NPCPlanEraAR[1] = 2;
        s.NPCPlanAuditNameAR[1] = "NPC_2|a.txt";
        s.PlayerKnownStarAR.resize(2, 3, false);
        s.PlayerKnownConnectionsAR.resize(2, 3, false);
        s.PlayerCurrentIntelAR.resize(2, 3, false);
        // The three tables differ on purpose of telling them apart: seat 0 knows stars 0 and 1,
        // the connections of star 0, and has current intel on star 1.
        s.PlayerKnownStarAR(0, 0) = s.PlayerKnownStarAR(0, 1) = true;
        s.PlayerKnownConnectionsAR(0, 0) = true;
        s.PlayerCurrentIntelAR(0, 1) = true;
        // Seat 2's plan: one move row; seat 1 has a result with fleets and a replay, and a
        // defence report without.
        s.OrderCountAR[1] = 1;
        // Each seat has 256 order rows in one array, so seat 2's first row is 1 * 256 + 0.
        OrderRow& order = s.NetworkOrderAR[256];
        // The fields run 0, 1, 2, 0, 1, 2, so two neighbours swapped by the writer or loader would
        // show.
        for (int k = 0; k < kOrderRowFields; ++k) order[size_t(k)] = uint32_t(k % 3);
        s.ResultTurnAR[0] = 2;
        s.ResultCountAR[0] = 1;
        s.DefenseResultCountAR[0] = 1;
        // Each field holds its own position, so any mix-up between fields changes the text.
        for (int k = 0; k < kResultRowFields; ++k) s.NetworkResultAR[0][size_t(k)] = uint32_t(k);
        s.NetworkResultAttackerStartAR(0, 1) = 3;
        s.NetworkResultAttackerLeftAR(0, 1) = 1;
        // Holds both a bar and a line feed, either of which would break a one-line record if
        // written as it is.
        s.NetworkCombatReplayTextAR[0] = "~HX2;a|b\nZ;";
        s.NetworkDefenseResultAR[0][0] = 7;
        g.SimulationController.CombatDeckPosition = 52;
    }

    // The folder name repeats TurnNumber = 3 from the constructor; a change to one needs the
    // other.
    std::string finalPath() const {
        return s.CampaignRoot + "/Host/Turn3/Master_BeginningState.hxl";
    }
    std::string file() { return fs.readAll(finalPath()).value_or("<no file>"); }
};
