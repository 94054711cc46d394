/*
 * Saves a campaign on one host, loads the file into a second host that holds different values, and
 * judges the outcome mainly by saving the second host again and comparing the text. A successful
 * load must bring over the campaign, whether it runs in one go or in slices. A refused or early
 * cancelled load must leave the target as it was, and a refused one must also set the expected
 * error. Most variants are made by replacing a piece of text in the golden file, so the tests
 * depend on its exact lines. Other tests cover records that may be absent, odd values that are
 * tolerated, and how the host's own seat is found.
 */
#include "storage/master_checkpoint_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "checkpoint_world.h"
#include "host/server_work.h"
#include "npc/npc_combat_intel.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/save_codec.h"

namespace {

// A second host, different in every saved value, into which the first one's file is loaded.
struct Loaded {
    Host source;
    Host target;
    std::string path;

    // Saves the source first, then gives the target values that the file does not hold, so a value
    // left over from before a load can be told from a loaded one. The checks are EXPECT because an
    // ASSERT returns from its function and cannot be used in a constructor.
    Loaded() {
        EXPECT_TRUE(scr_SaveMaster(source.g, "BeginningState").run());
        path = source.finalPath();
        obj_WorldState& w = target.w;
        w.PlayerCreditsAR[0] = 999;
        w.StarNameAR[0] = "Elsewhere";
        w.TurnNumber = 7;
        target.s.GalaxyName = "Other";
        // The file spells this player "Ana", so finding the host's seat by name has to ignore
        // case.
        target.g.ClientController.LocalPlayerName = "ANA";
    }
    // Runs the load to its end in one call. On false the reason is in target.s.SaveLastError.
    bool load(const std::string& file) { return scr_SaveLoadMaster(target.g, file).run(); }
    // The target's whole state as its own checkpoint would hold it.
    std::string state() {
        EXPECT_TRUE(scr_SaveMaster(target.g, "OrdersAddendum").run()) << target.s.SaveLastError;
        std::string text = target.fs
                               .readAll(saveMasterPath(target.s.CampaignRoot, target.w.TurnNumber,
                                                       "OrdersAddendum"))
                               .value_or("<none>");
        return text;
    }
    // Writes a variant of the golden file for the target to load.
    std::string variant(const std::string& text) {
        // The name is the same for each variant, so a new one overwrites the last; load it before
        // making the next.
        const std::string file = pathJoin(target.t->platform.dataRoot(), "variant.hxl");
        EXPECT_TRUE(target.fs.writeAll(file, text));
        return file;
    }
};

// Replaces the first match only, and matches anywhere in the text, not just at the start of a
// line. `from` must therefore be long enough to hit the intended record first. If it is not found,
// the result is a marker text in place of a checkpoint, so that a changed golden file shows up as
// a failure and not as an unaltered variant.
std::string replaceLine(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) return "<no line " + from + ">";
    return text.replace(at, from.size(), to);
}

// Drops the lines that start with "KNOWN" or "CURRENTINTEL". The first prefix covers both
// KNOWNSTAR and KNOWNCONNECTIONS. Both sides of a comparison have to go through this, or the lines
// would differ where intel was rebuilt.
std::string withoutIntel(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end - pos + 1);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (line.rfind("KNOWN", 0) == 0 || line.rfind("CURRENTINTEL", 0) == 0) continue;
        out += line;
    }
    return out;
}

}  // namespace

TEST(MasterCheckpointLoader, RoundTripGivesTheSameCampaign) {
    Loaded l;
    ASSERT_TRUE(l.load(l.path)) << l.target.s.SaveLastError;
    obj_ServerController& s = l.target.s;
    EXPECT_EQ(s.SaveLastMasterPath, l.path);
    EXPECT_TRUE(s.LoadedCampaign);
    EXPECT_EQ(s.SessionPhase, 0);
    EXPECT_EQ(s.CampaignFolderName, "Campaign_20000-77");
    EXPECT_EQ(s.CampaignRoot, s.SaveRoot + "/Campaign_20000-77");
    EXPECT_EQ(s.HostPlayerSlot, 0);  // the local name matches seat 1 without regard to case
    EXPECT_EQ(s.LocalPlayerID, 1);
    EXPECT_TRUE(s.ConnectedAR[0]);
    // Arrays count seats from 0 while records count from 1: index 0 is "PLAYER|1|Ana" and index 1
    // is "PLAYER|2|Bot 2".
    EXPECT_FALSE(s.SubmittedAR[0]);  // a human's submission comes back from its inbox
    EXPECT_TRUE(s.SubmittedAR[1]);   // the NPC planned this round
    EXPECT_EQ(s.NextPlayerID, 3);
    EXPECT_EQ(s.GameSectorCount, 1);
    EXPECT_EQ(l.target.g.platform.random.seed(), 12345);
    EXPECT_EQ(l.target.w.StarNameAR[0], "Alpha");
    EXPECT_EQ(l.target.w.TurnNumber, 3);

    // Written again, the loaded campaign gives the same lines, except what a load resets or
    // recomputes: the NPC seat that planned counts as submitted, and intel is rebuilt from
    // the world (knowledge only grows).
    s.SessionPhase = 1;
    // The load left Ana's seat unsubmitted, but her golden line "PLAYER|1|Ana|1|40|1|1|1|" has 1
    // in the submitted field. The flag is put back before state() saves, or that line would not
    // match.
    s.SubmittedAR[0] = true;
    std::string expected = fixture("checkpoint_small.hxl");
    expected =
        replaceLine(expected, "HALVEX_MASTER|6|BeginningState", "HALVEX_MASTER|6|OrdersAddendum");
    // The last 0 of this piece is the NPC's submitted field. It becomes 1 because the load marks a
    // seat that has planned this round as submitted.
    expected = replaceLine(expected, "PLAYER|2|Bot 2|1|12|0|0|0|", "PLAYER|2|Bot 2|1|12|0|0|1|");
    const std::string loaded = l.state();
    // The comparison below leaves intel out, so a few of its lines are looked for here. The line
    // breaks at both ends stop "KNOWNSTAR|1|1" from matching inside "KNOWNSTAR|1|10".
    for (const char* line : {"\nKNOWNSTAR|1|1\n", "\nKNOWNCONNECTIONS|1|1\n", "\nKNOWNSTAR|1|2\n",
                             "\nCURRENTINTEL|1|2\n"}) {
        EXPECT_NE(loaded.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(withoutIntel(loaded), withoutIntel(expected));
}

TEST(MasterCheckpointLoader, SlicedJobLoadsTheSameCampaign) {
    Loaded plain;
    ASSERT_TRUE(plain.load(plain.path));
    Loaded sliced;
    // The jobs are registered before the begin call, which asks for one by its name.
    scr_ServerWorkRegisterAll(sliced.target.g);
    // With this timer step the load is expected to take more than two slices. Without that, the
    // test would say nothing about stopping and resuming.
    sliced.target.t->platform.clock_.setTimerStepUs(3000);
    ASSERT_TRUE(scr_ServerWorkBegin(sliced.target.g, "scr_SaveLoadMaster", {sliced.path}));
    int slices = 0;
    // The limit ends the loop even if the job never finishes; the result check below then fails
    // instead of the test hanging.
    while (sliced.target.g.global.ServerWorkJob.active && slices < 10000) {
        scr_ServerWorkStep(sliced.target.g);
        ++slices;
    }
    EXPECT_GT(slices, 2);
    EXPECT_EQ(sliced.target.g.global.ServerWorkJob.result, WorkValue(true));
    // Each Loaded has its own source and file, but the sources are built alike, so the two target
    // states can be compared as text.
    EXPECT_EQ(sliced.state(), plain.state());
}

// A load job cut short at any slice leaves either the host as it was (the staging of the seats'
// rows and the intel recount included) or the whole campaign, and says which: never a campaign
// applied with its intel half recounted.
TEST(MasterCheckpointLoader, ALoadCancelledAtAnySliceIsAllOrNothing) {
    Loaded plain;
    ASSERT_TRUE(plain.load(plain.path));
    const std::string whole = plain.state();
    int cuts = 0;
    // Each round starts from fresh hosts and cancels one slice later than the last. If the job
    // needs n slices, the cuts fall after 1 to n - 1 of them, and the round that reaches n finds
    // the job finished and ends the loop.
    for (int cutAfter = 1; cutAfter < 10000; ++cutAfter) {
        SCOPED_TRACE(cutAfter);
        Loaded l;
        Game& g = l.target.g;
        scr_ServerWorkRegisterAll(g);
        l.target.t->platform.clock_.setTimerStepUs(3000);
        // Read before the job begins, so that a change made while staging the seats' rows would be
        // noticed after the cancel.
        const int stores = l.target.s.StoreSeatCount;
        ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_SaveLoadMaster", {l.path}));
        for (int k = 0; k < cutAfter && g.global.ServerWorkJob.active; ++k) scr_ServerWorkStep(g);
        if (!g.global.ServerWorkJob.active) break;
        scr_ServerWorkCancel(g);
        // LoadedCampaign tells the two allowed outcomes apart. When it is set, the campaign was
        // already applied at the cut, and the state must equal that of a load which was never
        // interrupted, rebuilt intel included.
        if (l.target.s.LoadedCampaign) {
            EXPECT_EQ(l.target.s.SessionPhase, 0);
            EXPECT_EQ(l.state(), whole);
            continue;
        }
        ++cuts;
        // These are the values the Loaded constructor put into the target; the file holds turn 3,
        // star "Alpha" and another galaxy name.
        EXPECT_EQ(l.target.w.TurnNumber, 7);
        EXPECT_EQ(l.target.w.PlayerCreditsAR[0], 999);
        EXPECT_EQ(l.target.w.StarNameAR[0], "Elsewhere");
        EXPECT_EQ(l.target.s.GalaxyName, "Other");
        EXPECT_EQ(l.target.s.StoreSeatCount, stores);
    }
    // At least four cuts must land before the campaign is applied, or the checks for an untouched
    // host would hardly have run.
    EXPECT_GT(cuts, 3);
}

TEST(MasterCheckpointLoader, RefusedFilesChangeNothing) {
    const std::string golden = fixture("checkpoint_small.hxl");
    const std::string dims = "Invalid checkpoint dimensions.";
    const std::string records = "Invalid checkpoint records.";
    const std::string incomplete = "Incomplete checkpoint records.";
    const std::string coords = "Invalid report coordinates.";
    struct Case {
        std::string from, to, error;  // an empty `from` means: the error needs the path
    };
    // Each case changes one place in the golden file, whose seats are 1 and 2 and whose stars are
    // 1 to 3. "KNOWNSTAR|1|4" thus names a star past the end and "KNOWNSTAR|3|1" a seat past the
    // end. Other cases repeat a record that may come once, drop one that is required, or put one
    // before the record it depends on, such as a LINK ahead of its STAR. Where a file could break
    // several rules, the expected text also fixes which one is reported.
    const Case cases[] = {
        {"HALVEX_MASTER|6|BeginningState", "HALVEX_MASTER|6|OrdersAddendum", ""},
        {"HALVEX_MASTER|6|", "HALVEX_MASTER|5|", ""},
        {"HALVEX_MASTER|6|", "HALVEX_MASTER|7|", ""},
        {"\nEND\n", "\n", ""},
        {"CAMPAIGN|20000|77", "CAMPAIGN|0|77", ""},
        {"TURNTIMER|2|3|", "TURNTIMER|2|4|", ""},
        {"TURNORDER|2|2|1", "TURNORDER|2|2|2", ""},
        {"TURNORDER|2|2|1", "TURNORDER|2|2|3", ""},
        {"TURNORDER|2|2|1", "TURNORDER|0", ""},
        {"POSTHUMAN|0|0|0|0|0|0", "POSTHUMAN|0|0|0|1|3|0", ""},
        {"PEAKSTARS|1|1|2|2", "PEAKSTARS|1|1|1801|2", ""},
        {"STATE|3|", "STATE|3|99|4|2|3|0\nSTATE|3|", dims},
        {"STATE|3|99|4|2|3|0", "STATE|0|99|4|2|3|0", dims},
        {"STATE|3|99|4|2|3|0", "STATE|3|99|4|226|3|0", dims},
        {"STATE|3|99|4|2|3|0", "STATE|3|99|4|2|x|0", dims},
        {"NPCCUSTOMCATALOG|0", "NPCCUSTOMCATALOG|2", "Invalid NPC custom-ship catalog version."},
        {"HUMANCUSTOMENABLED|1", "HUMANCUSTOMENABLED|1\nHUMANCUSTOMENABLED|1",
         "Invalid Custom design eligibility."},
        {"HUMANCUSTOM|1|2|1|0|2|2|3|2|3|2", "HUMANCUSTOM|1|6|1|0|2|2|3|2|3|2",
         "Invalid Custom design owner or Era."},
        {"HUMANCUSTOM|1|2|1|0|2|2|3|2|3|2", "HUMANCUSTOM|1|2|1|0|2|2|3|2|3|2|9",
         "Invalid Custom design owner or Era."},
        {"HUMANCUSTOM|1|2|1|0|2|2|3|2|3|2",
         "HUMANCUSTOM|1|2|1|0|2|2|3|2|3|2\nHUMANCUSTOM|1|2|1|0|2|2|3|2|3|2",
         "Duplicate Custom design."},
        {"HUMANCUSTOM|1|2|1|0|", "HUMANCUSTOM|1|2|2|0|", "Invalid Custom design state."},
        {"HUMANCUSTOMENABLED|1", "HUMANCUSTOMENABLED|0", "Invalid Custom design checkpoint."},
        // Without the flag the earlier rounds decide, and round 1's checkpoint is missing.
        {"HUMANCUSTOMENABLED|1\n", "", "Invalid Custom design checkpoint."},
        {"HUMANCUSTOM|1|2|1|0|", "HUMANCUSTOM|1|2|0|1|", "Invalid legacy Custom design lock."},
        {"HUMANCUSTOM|1|2|1|0|2|2|3|2|3|2", "HUMANCUSTOM|1|2|1|0|2|9|9|9|9|9",
         "Invalid Custom design values."},
        {"MAPGEN|", "MAPGEN|" + std::string(32768, 'x') + "|", "Invalid map generation metadata."},
        {"TURNTIMER|2|3|20519.75", "TURNTIMER|2|3|20519.75\nTURNTIMER|2|3|20519.75",
         "Duplicate turn timer metadata."},
        {"TURNTIMER|2|3|20519.75", "TURNTIMER|8|3|20519.75", "Invalid turn timer metadata."},
        {"TURNTIMER|2|3|20519.75", "TURNTIMER|2|3|0", "Invalid turn timer metadata."},
        {"OPPONENTVISIBILITY|1", "OPPONENTVISIBILITY|1\nOPPONENTVISIBILITY|1",
         "Duplicate opponent visibility metadata."},
        {"OPPONENTVISIBILITY|1", "OPPONENTVISIBILITY|3", "Invalid opponent visibility metadata."},
        {"KNOWNSTAR|1|1", "KNOWNSTAR|1|4", records},
        {"KNOWNSTAR|1|1", "KNOWNSTAR|3|1", records},
        {"PLAYER|2|Bot 2", "PLAYER|1|Bot 2", records},
        {"PLAYERCOLOR|2|4|2|8", "PLAYERCOLOR|2|226|2|8", "Invalid player color."},
        {"PLAYERCOLOR|2|4|2|8", "PLAYERCOLOR|2|4|9|8", "Invalid player accents."},
        {"CONTROLRELEASE|2|2|1|555|667", "CONTROLRELEASE|2|4|1|555|667",
         "Invalid control transfer record."},
        {"CONTROLRELEASE|2|2|1|555|667", "CONTROLRELEASE|2|2|1|0|0",
         "Invalid control transfer record."},
        {"CONTROLRELEASE|2|2|1|555|667", "CONTROLRELEASE|1|2|1|555|667",
         "Invalid control transfer record."},
        {"NPCPLAN|2|", "NPCPLAN|0|", "Invalid NPC plan player."},
        {"NPCPLAN|2|3|12|2|1|NPC_2%7Ca.txt", "NPCPLAN|2|3|12|2|1|x\nNPCPLAN|2|3|12|2|1|x",
         "Duplicate NPC plan metadata."},
        {"NPCPLAN|2|3|12|2|1|", "NPCPLAN|2|3|12|6|1|", "Invalid NPC plan metadata."},
        {"NPCPLAN|2|3|12|2|1|", "NPCPLAN|2|2|12|2|1|",
         "NPC plan does not match its saved round/orders."},
        {"NPCPLAN|2|3|12|2|1|", "NPCPLAN|2|3|12|2|2|",
         "NPC plan does not match its saved round/orders."},
        {"NPCPLAN|2|3|12|2|1|NPC_2%7Ca.txt", "NPCPLAN|2|3|12|2|3|NPC_2%7Ca.txt\nORDER|2|2|1",
         "NPC plan contains a missing order row."},
        {"STAR|3|Gamma", "STAR|2|Gamma", records},
        {"STAR|1|Alpha", "LINK|1|2\nSTAR|1|Alpha", records},
        {"STARSHIP|1|1|4", "STARSHIP|4|1|4", records},
        {"LINK|1|2", "LINK|1|4", records},
        {"LINK|3|2",
         std::string("LINK|3|2") +
             [] {
                 // Adds 64 lines after the existing "LINK|3|2", so star 3 has at least 65 LINK
                 // lines, each naming stars that exist.
                 std::string more;
                 for (int k = 0; k < 64; ++k) more += "\nLINK|3|1";
                 return more;
             }(),
         records},
        {"STAR|3|Gamma|640|2000|0|1|0|0|0\nLINK|3|2\n", "", incomplete},
        {"PLAYER|2|Bot 2|1|12|0|0|0|21|22|0|0|0|2|0|0\n", "", incomplete},
        {"RESULT|1|0|", "RESULT|1|256|", coords},
        {"RESULTFLEET|1|0|", "RESULTFLEET|3|0|", coords},
        {"RESULTREPLAY|1|0|", "RESULTREPLAY|1||", coords},
        {"PLAYERLOGMETA|1|2|1|1", "PLAYERLOGMETA|1|2|257|1", "Invalid report count."},
        {"COMBATSTATE|52", "COMBATSTATE|53", records},
        {"COMBATSTATE|52", "COMBATSTATE|10", incomplete},
        {"COMBATSTATE|52", "COMBATSTATE|52\nCOMBATCARD|0|14", records},
        {"COMBATSTATE|52", "COMBATSTATE|52\nCOMBATCARD|0|1\nCOMBATCARD|0|2", records},
        {"COMBATSTATE|52",
         "COMBATSTATE|52\nCOMBATCARD|0|1\nCOMBATCARD|1|1\nCOMBATCARD|2|1\nCOMBATCARD|3|"
         "1\nCOMBATCARD|4|1",
         records},
        {"NPCINTELEND|1|0", "NPCINTELEND|1|1", "Incomplete combat intelligence section."},
        {"NPCINTELEND|1|0", "NPCINTELEND|1|0\nNPCINTELEND|1|0",
         "Incomplete combat intelligence section."},
        {"NPCINTELEND|1|0", "NPCINTELEND|1|0|", "Incomplete combat intelligence section."},
        {"NPCINTELEND|1|0", "NPCINTEL|1|2|1|3|1", "Invalid combat intelligence record."},
        {"STATE|3|", "NPCINTEL|1|2|1|3|1\nSTATE|3|", "Invalid combat intelligence section."},
    };
    for (const Case& c : cases) {
        Loaded l;
        // A good load comes first, so the refused one has a full campaign and a remembered master
        // path that it could damage.
        ASSERT_TRUE(l.load(l.path));
        const std::string before = l.state();
        // Read after the first state() and compared before the second, so whatever a save does to
        // this path stays out of the comparison.
        const std::string masterPath = l.target.s.SaveLastMasterPath;
        const std::string text = replaceLine(golden, c.from, c.to);
        // Fails if the golden file no longer holds the text to replace; the marker would be
        // refused as well, but for the wrong reason.
        ASSERT_NE(text.rfind("<no line", 0), 0u) << c.from;
        const std::string file = l.variant(text);
        // The replacement is cut to 80 characters because the MAPGEN case holds 32768 of them.
        EXPECT_FALSE(l.load(file)) << c.from << " -> " << c.to.substr(0, 80);
        // The general error names the variant's path, which is known only here, so the table
        // leaves it empty.
        const std::string error =
            c.error.empty() ? "Checkpoint is incomplete or incompatible: " + file : c.error;
        EXPECT_EQ(l.target.s.SaveLastError, error) << c.from << " -> " << c.to.substr(0, 80);
        EXPECT_EQ(l.target.s.SaveLastMasterPath, masterPath);
        EXPECT_EQ(l.state(), before) << c.from;
    }
}

TEST(MasterCheckpointLoader, MissingFileAndOptionalRecords) {
    Loaded l;
    EXPECT_FALSE(l.load(l.path + ".missing"));
    EXPECT_EQ(l.target.s.SaveLastError, "No saved checkpoint found.");

    // Without the optional records the defaults stand in.
    std::string text = fixture("checkpoint_small.hxl");
    for (const char* tag : {"SERVER|", "TURNTIMER|", "OPPONENTVISIBILITY|", "POSTHUMAN|", "MAPGEN|",
                            "NPCCUSTOMCATALOG|", "RANDOMSEED|", "COMBATSTATE|", "HOST|"}) {
        // The leading line break ties the tag to the start of a line, so "SERVER|" cannot match in
        // the middle of one.
        const size_t at = text.find(std::string("\n") + tag);
        ASSERT_NE(at, std::string::npos) << tag;
        // Erases from the tag up to and including its line break and keeps the break before it.
        // With breaks at 10 and 20, it removes positions 11 to 20.
        text.erase(at + 1, text.find('\n', at + 1) - at);
    }
    // Records after "END", blank lines and unknown tags are read without complaint.
    text += "KNOWNSTAR|2|3\nUNKNOWN|1\n\n";
    // Without a TURNTIMER record the limit is 1 day counted from now, so this time gives the
    // deadline 30001.25 expected below.
    l.target.t->platform.clock_.setDateTime(30000.25);
    // The three identity values are those in Ana's line, "1|555|666". The local name is emptied,
    // so it cannot lead to the seat.
    l.target.s.LocalIdentityKind = 1;
    l.target.s.LocalIdentityHigh = 555;
    l.target.s.LocalIdentityLow = 666;
    l.target.g.ClientController.LocalPlayerName.clear();
    ASSERT_TRUE(l.load(l.variant(text))) << l.target.s.SaveLastError;
    const obj_ServerController& s = l.target.s;
    EXPECT_FALSE(s.SoloNPCMode);
    EXPECT_FALSE(s.NPCsEnabled);
    // The removed record was "TURNTIMER|2|3|20519.75", so neither the limit nor the deadline
    // checked here can have come from the file.
    EXPECT_EQ(s.TurnTimeLimitDays, 1);
    EXPECT_EQ(s.TurnDeadlineTurn, 3);
    EXPECT_EQ(s.TurnDeadlineDateTime, 30001.25);
    EXPECT_EQ(s.OpponentVisibilityMode, 0);
    EXPECT_EQ(l.target.w.GalaxyGenerationInfo, "");
    EXPECT_EQ(l.target.g.platform.random.seed(), 0);
    EXPECT_EQ(l.target.g.SimulationController.CombatDeckPosition, 52);
    // This is the "KNOWNSTAR|2|3" added after "END", with seat and star counted from 0.
    EXPECT_TRUE(s.PlayerKnownStarAR(1, 2));
    // Without a "HOST" record the host's seat is found by its device identity.
    EXPECT_EQ(s.HostPlayerSlot, 0);
}

TEST(MasterCheckpointLoader, CombatIntelRecordsComeBack) {
    Loaded l;
    NPCCombatIntelBattle battle;
    battle.attackerSurvivors = 1;  // the human took the NPC's star
    battle.attackerShipsLeft = {1, 0};
    battle.defenderShipsLeft = {0, 2};
    battle.structureLeft = {false, false};
    battle.structureHP = {0, 0};
    // The 3 and 4 come back below as the round and the sequence of the record.
    ASSERT_TRUE(npcCombatIntelRecordBattle(l.source.g, 1, 1, 2, 3, 4, battle));
    const std::string record = l.source.w.NPCCombatIntelTextAR(1, 1);
    ASSERT_FALSE(record.empty());
    // The constructor saved before this battle was recorded. Saving the same kind in the same turn
    // writes l.path anew, now with the record in it.
    ASSERT_TRUE(scr_SaveMaster(l.source.g, "BeginningState").run()) << l.source.s.SaveLastError;
    const std::string text = l.source.file();
    // The second number of NPCINTELEND counts the records before it: 0 in the golden file, 1 here.
    ASSERT_NE(text.find("\n" + record + "\nNPCINTELEND|1|1\n"), std::string::npos);

    ASSERT_TRUE(l.load(l.path)) << l.target.s.SaveLastError;
    EXPECT_EQ(l.target.w.NPCCombatIntelTextAR(1, 1), record);
    EXPECT_EQ(l.target.w.NPCCombatIntelRoundAR(1, 1), 3);
    EXPECT_EQ(l.target.w.NPCCombatIntelSequenceAR(1, 1), 4);

    // The same record observed by a human seat, or given twice, refuses the file.
    const std::string humanObserver = replaceLine(text, "PLAYER|2|Bot 2|1|12|0|0|0|21|22|0|",
                                                  "PLAYER|2|Bot 2|1|12|0|0|0|21|22|3|");
    // Seat 2 now counts as human, but its release and plan records belong to an NPC seat. They are
    // taken out so that the observer rule decides the error.
    const std::string noRelease = replaceLine(humanObserver, "CONTROLRELEASE|2|2|1|555|667\n", "");
    const std::string noPlan = replaceLine(noRelease, "NPCPLAN|2|3|12|2|1|NPC_2%7Ca.txt\n", "");
    EXPECT_FALSE(l.load(l.variant(noPlan)));
    EXPECT_EQ(l.target.s.SaveLastError, "Combat intelligence observer is not an NPC.");
    // The end line is raised to 2 to agree with the two copies, so the refusal has to come from
    // the duplicate and not from a wrong count.
    EXPECT_FALSE(l.load(l.variant(replaceLine(text, record + "\nNPCINTELEND|1|1",
                                              record + "\n" + record + "\nNPCINTELEND|1|2"))));
    EXPECT_EQ(l.target.s.SaveLastError, "Duplicate combat intelligence record.");
    // The search text takes the line break before the end line and leaves the one after it, so the
    // neighbouring lines stay whole.
    EXPECT_FALSE(l.load(l.variant(replaceLine(text, "\nNPCINTELEND|1|1", ""))));
    EXPECT_EQ(l.target.s.SaveLastError, "Missing combat intelligence section end.");
}

TEST(MasterCheckpointLoader, LenientRecordsLoad) {
    Loaded l;
    std::string text = fixture("checkpoint_small.hxl");
    // A name of blanks alone counts as no name, and the galaxy is then called after its creation
    // day, 20000.
    text = replaceLine(text, "GALAXYNAME|Rim%7CWard", "GALAXYNAME|   ");
    // The last field is left empty, not removed, so the record keeps its number of fields.
    text = replaceLine(text, "SERVER|1|2000004|1|2|1|1", "SERVER|1|2000004|1|2|1|");
    // The two last fields turn from 3 and 0 into -3 and -1. Both must load as 0, since negative
    // scrap is not kept.
    text = replaceLine(text, "PLAYER|1|Ana|1|40|1|1|1|11|12|1|555|666|1|3|0",
                       "PLAYER|1|Ana|1|40|1|1|1|11|12|1|555|666|1|-3|-1");
    // Unknown ship type and structure numbers, orders beyond the seats or rows, a human
    // seat's gap, and a replay of a row beyond the result count.
    text = replaceLine(text, "STARSHIP|1|1|4",
                       "STARSHIP|1|1|4\nSTARSHIP|1|77|5\nSTARSTRUCTURE|1|0\nSTARSTRUCTURE|1|3");
    // "ORDER|1|2|3|3" fills row 2 of seat 1 while rows 0 and 1 are absent. The next two lines name
    // a third seat and row 256, and the replay names row 5 where seat 1 has one result; these
    // three are skipped without refusing the file.
    text = replaceLine(text, "PLAYERLOGMETA|2|0|0|0",
                       "ORDER|1|2|3|3\nORDER|3|0|1\nORDER|1|256|1\nRESULTREPLAY|1|5|late\n"
                       "PLAYERLOGMETA|2|0|0|0");
    ASSERT_TRUE(l.load(l.variant(text))) << l.target.s.SaveLastError;
    const obj_ServerController& s = l.target.s;
    const obj_WorldState& w = l.target.w;
    EXPECT_EQ(s.GalaxyName, scr_FormatSaveTimestamp(20000));  // the creation day
    EXPECT_TRUE(s.NPCsEnabled);                               // from the solo flag
    EXPECT_EQ(w.PlayerScrapAR[0], 0);
    EXPECT_EQ(w.PendingScrapOwedAR[0], 0);
    // The count 4 is from "STARSHIP|1|1|4"; the line with type 77 must not add to it.
    EXPECT_EQ(w.StarShipCountAR(0, 0), 4);
    EXPECT_FALSE(w.StarStructureAR(0, 0));
    EXPECT_TRUE(w.StarStructureAR(0, 1));
    // The count is the highest row plus one, 2 + 1 = 3, and the gap before it holds empty rows.
    EXPECT_EQ(s.OrderCountAR[0], 3);
    EXPECT_EQ(s.NetworkOrderAR[0], OrderRow{});
    EXPECT_EQ(s.NetworkOrderAR[2][0], 3u);
    // The line gave two values for this row, so the third column stays 0.
    EXPECT_EQ(s.NetworkOrderAR[2][2], 0u);
    EXPECT_EQ(s.OrderCountAR[2], 0);
    EXPECT_EQ(s.ResultCountAR[0], 1);
    EXPECT_EQ(s.NetworkCombatReplayTextAR[5], "");
    // The text contains a '|' and a line break, which also separate fields and lines in the file,
    // so getting it back whole shows that they were escaped.
    EXPECT_EQ(s.NetworkCombatReplayTextAR[0], "~HX2;a|b\nZ;");
    EXPECT_EQ(s.NetworkResultAttackerStartAR(0, 1), 3);
}

// A file longer than the largest campaign can write is refused before it is read (the file
// is sparse: it takes no disk space).
TEST(CheckpointRefusals, AFileOverTheSizeCapIsNotRead) {
    Loaded l;
    const size_t cap = masterCheckpointSizeCap(l.target.w);
    // 19 << 20 is 19,922,944 bytes, or 19 MiB.
    EXPECT_GT(cap, size_t(19) << 20);  // a real 10 x 10 campaign with 50 seats fits
    const std::string file = pathJoin(l.target.t->platform.dataRoot(), "huge.hxl");
    // The file starts as a valid checkpoint and then grows to one byte over the cap, the smallest
    // size that must be refused. The expected error names the size, not the zero bytes that
    // resize_file adds.
    ASSERT_TRUE(l.target.fs.writeAll(file, fixture("checkpoint_small.hxl")));
    std::filesystem::resize_file(file, cap + 1);
    EXPECT_FALSE(l.load(file));
    EXPECT_EQ(l.target.s.SaveLastError, "Checkpoint file is too large.");
}

// The host's seat by the remembered name when the local name fails the name rule.
TEST(MasterCheckpointLoader, HostSeatFallsBackToTheSavedPlayerName) {
    Loaded l;
    l.target.g.ClientController.LocalPlayerName = "";
    // Again in another case than the file's "Ana", so this way of finding the seat has to ignore
    // case too.
    l.target.s.SavedPlayerName = "ana";
    ASSERT_TRUE(l.load(l.path)) << l.target.s.SaveLastError;
    EXPECT_EQ(l.target.s.HostPlayerSlot, 0);
    EXPECT_EQ(l.target.s.LocalPlayerID, 1);
}
