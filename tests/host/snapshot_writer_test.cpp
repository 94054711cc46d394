/*
 * Builds a small world by hand, runs the host's snapshot writer for a chosen viewer and checks
 * what comes out, mostly by decoding the bytes again and comparing fields. The tests move from the
 * lobby to a running game, then to what each viewer may see of stars, fleets, structures, routes,
 * opponents, results and designs. The last ones run the writer as a sliced server job and compare
 * its bytes with a stored file. World and session tables are edited directly between snapshots, so
 * each decode reflects the state at that moment.
 */
#include "host/snapshot_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/snapshot_apply.h"
#include "game.h"
#include "host/server_work.h"
#include "net/snapshot_message.h"
#include "sim/intel.h"
#include "test_support.h"

namespace {

// Rows are zero-based table indexes. The ship type ID stored on a star is the row plus one, so SC1
// is stored as 1 and DR3 as 10.
constexpr int SC1 = 0, DR1 = 1, DR3 = 9;  // ship rows
constexpr int SY = 0, AB = 3;             // structure rows
constexpr int kStars = 8;                 // one sector: stars 0-1-...-7 in a line

// Members are initialised in declaration order: the platform must exist before the game that takes
// it, and w and s are references into that game. Without a call to running() the fixture stays in
// the lobby state that the first tests rely on.
struct SnapshotWriterTest : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;
    obj_ServerController& s = g.ServerController;

    void SetUp() override {
        worldStateCreate(g);
        s.CampaignIDHigh = 20000;  // 2024-10-04
        s.CampaignIDLow = 77;
        s.GalaxyName = "Nova";
        s.GameSectorWidth = 3;
    }

    // A running game: viewer 1 (race 1, human) and an NPC of the given race.
    void running(int opponentRace = 10) {
        // The star count is set before the per-star tables are filled and the routes are added,
        // and the player count before the round stores are sized from it. An ASSERT failing in
        // here leaves this helper but not the calling test.
        worldSetStarCount(w, kStars);
        for (int i = 0; i < kStars; ++i) {
            w.StarIDAR[size_t(i)] = i + 1;
            w.StarXAR[size_t(i)] = 100 + 100 * i;
            w.StarYAR[size_t(i)] = 50 + i;
            w.StarIncomeAR[size_t(i)] = i + 1;
        }
        for (int i = 0; i + 1 < kStars; ++i) ASSERT_TRUE(scr_AddStarConnection(g, i, i + 1));
        w.PlayerCount = 2;
        roundStoresSize(g.ServerController, w.PlayerCount);
        w.PlayerRaceIDAR[0] = 1;
        w.PlayerRaceIDAR[1] = opponentRace;
        w.PlayerNameAR[0] = "Ada";
        w.PlayerNameAR[1] = "Bot";
        w.PlayerCreditsAR[0] = 120;
        w.PlayerCreditsAR[1] = 555;
        w.PlayerScrapAR[1] = 9;
        w.TurnNumber = 3;
        s.SessionPhase = 1;
        s.NetworkMode = 1;
        s.PlayerIdentityKindAR[0] = 1;
        s.ConnectedAR[0] = true;
        s.PlayerOpaqueHighAR[1] = 5;
        s.PlayerOpaqueLowAR[1] = 6;
        s.TurnOrderCount = 2;
        s.PlayerTurnOrderAR[0] = 2;
        s.PlayerTurnOrderAR[1] = 1;
        // Knowledge is cleared last, so a test starts with nothing recorded as known and must call
        // know() after running(), not before.
        playerIntelClear(g);
    }
    // Players are numbered from 1 while the tables start at 0, hence p - 1. Stars are passed as
    // zero-based indexes, although the ID sent for star 5 is 6. This marks a star as known, not as
    // currently in view, which is a separate table.
    void know(int p, int star, bool routes = false) {
        s.PlayerKnownStarAR(p - 1, star) = true;
        if (routes) s.PlayerKnownConnectionsAR(p - 1, star) = true;
    }
    // Counts add up over calls, but the fleet's owner and shown type are overwritten by the latest
    // one. Calls for the same star should therefore name the same player, or the earlier ships
    // pass to the later owner.
    void ships(int star, int p, int row, int n) {
        w.StarShipCountAR(star, row) += n;
        w.StarUnitsAR[size_t(star)] += n;
        w.StarUnitOwnerAR[size_t(star)] = p;
        w.StarShipTypeIDAR[size_t(star)] = row + 1;
    }
    // run() drives the resumable writer to its end in one go; the sliced test uses this result as
    // its reference.
    std::vector<uint8_t> bytes(int viewer) { return scr_NetworkSnapshot(g, viewer).run().bytes(); }
    // Decodes against the same world the writer read, so the table sizes agree. A refused snapshot
    // fails the test without stopping it, and d is still returned, so later mismatches may just
    // follow from that first failure.
    SnapshotData decode(int viewer) {
        const std::vector<uint8_t> b = bytes(viewer);
        SnapshotData d;
        EXPECT_TRUE(snapshotDecode(b.data(), b.size(), w, d)) << "viewer " << viewer;
        return d;
    }
    // The decoded counts form one flat array, star by star, with ShipTypeCount entries per star.
    // Star 2, row 9 is therefore at 2 * ShipTypeCount + 9.
    uint32_t count(const SnapshotData& d, int star, int row) {
        return d.shipCounts[size_t(star) * size_t(w.ShipTypeCount) + size_t(row)];
    }
    uint32_t structure(const SnapshotData& d, int star, int row) {
        return d.structures[size_t(star) * size_t(w.StructureTypeCount) + size_t(row)];
    }
};

// Reads four bytes with no bounds check, so the caller must know that off + 4 fits. The layout
// test asserts the exact size before its first use.
uint32_t at(const std::vector<uint8_t>& b, size_t off) {
    return readU32LE(b.data() + off);
}

TEST_F(SnapshotWriterTest, LobbyLayoutSizesTagsAndMagicBytes) {
    // The lobby holds NextPlayerID - 1 seats, so 2 gives the single player record counted in the
    // expected size.
    s.NextPlayerID = 2;
    s.PlayerNameAR[0] = "Ada";
    const std::vector<uint8_t> b = bytes(1);
    ASSERT_EQ(b.size(), 371u);  // 76 + 4 + (36 + 3) + (4 + 12) + 8 + 20 + 208
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RCXH");
    EXPECT_EQ(std::string(b.begin() + 28, b.begin() + 32), "NING");
    EXPECT_EQ(at(b, 8), kMessageSnapshot);
    EXPECT_EQ(at(b, kSnapOffStarCount), 0u);
    EXPECT_EQ(at(b, kSnapOffRowCount), 0u);
    // The closing sections are found from the end, because names make the earlier part vary in
    // length. With 371 bytes the design section starts at 163 and the options section at 143; the
    // last options word, at 159, is the sector width of 3 from SetUp.
    EXPECT_EQ(at(b, b.size() - 208), kSnapshotDesignTag);
    EXPECT_EQ(at(b, b.size() - 208 - 20), kSnapshotOptionsTag);
    EXPECT_EQ(at(b, b.size() - 208 - 4), 3u);  // the galaxy size ends the options section
}

TEST_F(SnapshotWriterTest, LobbyHidesOtherSeatsUnlessFriendly) {
    s.NextPlayerID = 4;
    const char* names[] = {"Ada", "Bo", "Cy"};
    for (int i = 0; i < 3; ++i) {
        s.PlayerNameAR[size_t(i)] = names[i];
        s.PlayerOpaqueHighAR[size_t(i)] = 10 + uint32_t(i);
        s.LobbyRaceIDAR[size_t(i)] = 3;
    }
    // A seat without a race is sent to its own viewer as race 1, while the hidden seats carry race
    // 0 even though they chose race 3. The two cases stay distinguishable.
    s.LobbyRaceIDAR[1] = 0;  // the viewer has chosen no race yet
    SnapshotData d = decode(2);
    ASSERT_EQ(d.players.size(), 3u);
    for (const SnapshotPlayer& p : d.players) {
        EXPECT_EQ(p.credits, 30u);
        EXPECT_EQ(p.scrap, 0u);
        EXPECT_EQ(p.era, 1u);
    }
    EXPECT_EQ(d.players[1].race, 1u);
    EXPECT_EQ(d.players[1].name, "Bo");
    EXPECT_EQ(d.players[1].opaqueHigh, 11u);
    EXPECT_EQ(d.players[0].race, 0u);
    EXPECT_EQ(d.players[0].name, "Player 1");
    EXPECT_EQ(d.players[2].name, "Player 3");
    EXPECT_EQ(d.players[2].opaqueHigh, 0u);

    // Mode 2 reveals the other seats' names but still not their identity numbers, so opaqueHigh
    // stays 0 where the table holds 10.
    s.OpponentVisibilityMode = 2;
    d = decode(2);
    EXPECT_EQ(d.players[0].name, "Ada");
    EXPECT_EQ(d.players[0].opaqueHigh, 0u);
}

TEST_F(SnapshotWriterTest, RestoredLobbyUsesWorldRacesAndColoursAndSendsNoRows) {
    s.LoadedCampaign = true;
    s.RosterPlayerCount = 2;
    s.NextPlayerID = 9;  // ignored for a restored campaign
    // World and roster get different values on purpose, 8 against 3 for the race and 17 against 4
    // for the colour, so the decoded number tells which table was read.
    w.PlayerRaceIDAR[0] = 8;
    s.LobbyRaceIDAR[0] = 3;
    w.PlayerPaletteAR[1] = 17;
    s.PlayerPaletteAR[1] = 4;
    // Rows are counted for the viewer, yet none may be sent while the session is still a lobby.
    s.ResultCountAR[0] = 3;
    SnapshotData d = decode(1);
    ASSERT_EQ(d.players.size(), 2u);
    EXPECT_EQ(d.players[0].race, 8u);
    EXPECT_EQ(d.colours[1][0], 17u);
    EXPECT_TRUE(d.rows.empty());
    s.LoadedCampaign = false;
    s.NextPlayerID = 3;
    d = decode(1);
    EXPECT_EQ(d.players[0].race, 3u);
    EXPECT_EQ(d.colours[1][0], 4u);  // a new galaxy's lobby: the roster's colours
}

// The stamp comes from CampaignIDHigh read as days since 1970: day 20000 is 4 October 2024, giving
// 10-04-24. A name of blanks and one of 32 characters are both replaced as a whole, not trimmed or
// clipped.
TEST_F(SnapshotWriterTest, InvalidGalaxyNameIsSentAsTheCreationDayStamp) {
    s.NextPlayerID = 1;
    for (const char* bad : {"", "   ", "this name is far too long for it"}) {
        s.GalaxyName = bad;
        EXPECT_EQ(decode(0).galaxyName, "10-04-24|00:00") << '"' << bad << '"';
    }
}

TEST_F(SnapshotWriterTest, FogOfWarWithholdsEveryFieldOfAnUnknownStar) {
    running();
    ships(5, 2, SC1, 7);
    w.StarOwnerAR[5] = 2;
    w.StarStructureAR(5, SY) = true;
    const std::vector<uint8_t> b = bytes(1);
    SnapshotData d;
    ASSERT_TRUE(snapshotDecode(b.data(), b.size(), w, d));
    // Star 5 is unknown and no neighbour's routes are known: only its id travels.
    EXPECT_EQ(d.stars[5], (std::array<uint32_t, 11>{6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (int t = 0; t < w.ShipTypeCount; ++t) EXPECT_EQ(count(d, 5, t), 0u);
    for (int t = 0; t < w.StructureTypeCount; ++t) EXPECT_EQ(structure(d, 5, t), 0u);
    EXPECT_TRUE(d.links[5].empty());
    // Known but not seen this turn: place and income, no owner, no fleet.
    know(1, 5);
    d = decode(1);
    // Place and income follow from running(): x is 100 + 100 * 5 = 600, y is 50 + 5 = 55 and
    // income is 5 + 1 = 6. The last four values, owner, units, fleet owner and ship type, stay 0
    // until the star is in view.
    EXPECT_EQ(d.stars[5], (std::array<uint32_t, 11>{6, 1, 0, 0, 600, 55, 6, 0, 0, 0, 0}));
    EXPECT_EQ(count(d, 5, SC1), 0u);
    EXPECT_EQ(structure(d, 5, SY), 0u);
    // Seen now.
    s.PlayerCurrentIntelAR(0, 5) = true;
    d = decode(1);
    EXPECT_EQ(d.stars[5], (std::array<uint32_t, 11>{6, 1, 0, 1, 600, 55, 6, 2, 7, 2, SC1 + 1}));
    EXPECT_EQ(count(d, 5, SC1), 7u);
    EXPECT_EQ(structure(d, 5, SY), 1u);
}

// A star the viewer holds is in view whatever its knowledge table says; the snapshot must
// still be one the client accepts.
TEST_F(SnapshotWriterTest, AStarInViewIsSentAsKnown) {
    running();
    // know() is deliberately not called: ownership alone has to set both flags, since a star
    // marked as seen but unknown would contradict itself.
    w.StarOwnerAR[3] = 1;  // captured, not yet recorded by the intel pass
    const SnapshotData d = decode(1);
    EXPECT_EQ(d.stars[3][1], 1u);  // known
    EXPECT_EQ(d.stars[3][3], 1u);  // seen now
}

TEST_F(SnapshotWriterTest, LowProfileFleetHiddenUntilOneTypeShows) {
    running(10);
    ships(2, 2, DR3, 4);  // era-3 ships of race 10 are cloaked
    know(1, 2);
    s.PlayerCurrentIntelAR(0, 2) = true;
    w.StarOwnerAR[2] = 2;
    SnapshotData d = decode(1);
    EXPECT_EQ(d.stars[2][7], 2u);  // the owner shows
    EXPECT_EQ(d.stars[2][8], 0u);
    EXPECT_EQ(d.stars[2][9], 0u);
    EXPECT_EQ(d.stars[2][10], 0u);
    EXPECT_EQ(count(d, 2, DR3), 0u);
    // One era-1 ship gives the whole fleet away, the cloaked type included.
    ships(2, 2, DR1, 1);
    d = decode(1);
    // The total is 4 cloaked ships plus the 1 visible one. Hiding works on the fleet as a whole,
    // so a single visible type also releases the count of the cloaked row.
    EXPECT_EQ(d.stars[2][8], 5u);
    EXPECT_EQ(d.stars[2][9], 2u);
    EXPECT_EQ(count(d, 2, DR3), 4u);
    EXPECT_EQ(count(d, 2, DR1), 1u);
}

TEST_F(SnapshotWriterTest, StructuresOfLateRace17AndHiddenTypes) {
    running(17);
    for (int star : {1, 3}) {
        know(1, star);
        s.PlayerCurrentIntelAR(0, star) = true;
        w.StarStructureAR(star, SY) = true;
        w.StarStructureAR(star, AB) = true;
    }
    w.StarOwnerAR[1] = 2;
    w.StarOwnerAR[3] = 1;  // the viewer's own star
    // In era 4 this race's SY row is withheld from others too; back in era 3 it shows again, while
    // AB stays hidden in both eras. Star 3 holds the same structures under the viewer's ownership
    // as the control case.
    w.PlayerEraAR[1] = 4;
    SnapshotData d = decode(1);
    EXPECT_EQ(d.stars[1][7], 2u);
    EXPECT_EQ(structure(d, 1, SY), 0u);
    EXPECT_EQ(structure(d, 1, AB), 0u);
    EXPECT_EQ(structure(d, 3, SY), 1u);
    EXPECT_EQ(structure(d, 3, AB), 1u);  // hidden types show to their owner
    w.PlayerEraAR[1] = 3;
    d = decode(1);
    EXPECT_EQ(structure(d, 1, SY), 1u);
    EXPECT_EQ(structure(d, 1, AB), 0u);
}

TEST_F(SnapshotWriterTest, RouteListedByBothStarsOrByNeither) {
    running();
    for (int star = 0; star < kStars; ++star) know(1, star);
    // Knowing the routes of star 2 alone is enough to list 1-2 and 2-3 at both of their ends. If
    // just star 2 listed them, the link lists would disagree with each other.
    s.PlayerKnownConnectionsAR(0, 2) = true;
    const SnapshotData d = decode(1);
    EXPECT_EQ(d.links[2], (std::vector<int>{1, 3}));
    EXPECT_EQ(d.links[1], (std::vector<int>{2}));
    EXPECT_EQ(d.links[3], (std::vector<int>{2}));
    EXPECT_TRUE(d.links[5].empty());  // 4-5 and 5-6: no end's routes known
}

TEST_F(SnapshotWriterTest, OpponentRecordsByVisibilityModeAndGMIntel) {
    running(5);
    s.PlayerIdentityKindAR[1] = 1;  // a human opponent
    struct Case {
        int mode;
        const char* name;
    } cases[] = {{0, "Watchlight Coalition"},
                 {1, "Watchlight Coalition (Human)"},
                 {2, "Watchlight Coalition / Bot (Human)"}};
    for (const Case& c : cases) {
        s.OpponentVisibilityMode = c.mode;
        const SnapshotData d = decode(1);
        EXPECT_EQ(d.players[1].name, c.name);
        EXPECT_EQ(d.players[1].credits, 0u);
        EXPECT_EQ(d.players[1].opaqueHigh, 0u);
        // Sent as 1 although running() sets ConnectedAR for the viewer's seat alone, so an
        // opponent's entry does not mirror that table here.
        EXPECT_EQ(d.players[1].connected, 1u);
        EXPECT_EQ(d.players[0].name, "Ada");
        EXPECT_EQ(d.players[0].credits, 120u);
    }
    s.PlayerIdentityKindAR[1] = 0;
    s.OpponentVisibilityMode = 1;
    EXPECT_EQ(decode(1).players[1].name, "Watchlight Coalition (NPC)");

    // GM intel widens stars, credits and scrap only.
    g.global.TestToolsAvailable = true;
    ASSERT_TRUE(scr_GrantGMIntel(g, 1));
    const SnapshotData d = decode(1);
    EXPECT_EQ(d.players[1].credits, 555u);
    EXPECT_EQ(d.players[1].scrap, 9u);
    EXPECT_EQ(d.players[1].name, "Watchlight Coalition (NPC)");
    EXPECT_EQ(d.players[1].ready, 0u);
    for (int star = 0; star < kStars; ++star) {
        EXPECT_EQ(d.stars[size_t(star)][1], 1u);
        EXPECT_EQ(d.stars[size_t(star)][2], 1u);
        EXPECT_EQ(d.stars[size_t(star)][3], 1u);
    }
    // The GM view also carries every seat's identity, but nothing of a seat's own.
    const SnapshotData gm = decode(0);
    EXPECT_EQ(gm.players[1].name, "Bot");
    EXPECT_EQ(gm.players[1].opaqueHigh, 5u);
    EXPECT_EQ(gm.turnOrderPosition, 0u);
    EXPECT_EQ(gm.homeStarId, 0u);
    EXPECT_TRUE(gm.rows.empty());
}

// Stored names are sent as printable ASCII within the field's limit on every path: a
// 65-character name, or a 64-character one with the race and kind around it, and control
// characters never make a client refuse the snapshot.
TEST_F(SnapshotWriterTest, NamesAreSentPrintableAndClipped) {
    running(5);
    s.PlayerIdentityKindAR[1] = 1;
    s.OpponentVisibilityMode = 2;
    w.PlayerNameAR[0] = std::string(65, 'a');
    w.PlayerNameAR[1] = std::string(64, 'b');
    const SnapshotData d = decode(1);
    EXPECT_EQ(d.players[0].name, std::string(64, 'a'));
    // Race, separator, name and kind come to 20 + 3 + 64 + 8 = 95 characters, so the limit has to
    // be applied to the assembled text and not just to the stored name.
    EXPECT_EQ(d.players[1].name.size(), 64u);
    // The explicit length of 5 keeps the embedded zero byte, which would otherwise end the string
    // after "A". Both control characters are dropped rather than replaced, leaving "Ada".
    w.PlayerNameAR[0] = std::string("A\0d\na", 5);
    EXPECT_EQ(decode(1).players[0].name, "Ada");
}

TEST_F(SnapshotWriterTest, OwnResultRowsThenDefenceReports) {
    running();
    s.ResultTurnAR[0] = 2;
    s.ResultCountAR[0] = 1;
    s.DefenseResultCountAR[0] = 1;
    ResultRow own{};
    own[kResultSource] = 1;
    own[kResultDestination] = 2;
    own[kResultArrival] = 2;
    own[kResultCode] = 4;
    s.NetworkResultAR[0] = own;
    s.NetworkCombatReplayTextAR[0] = "volleys";
    // The defence row copies the own row and differs in its code alone, so the code checks below
    // prove the order: the seat's own results first, then its defence reports.
    ResultRow defence = own;
    defence[kResultCode] = kCodeDefenseReport;
    s.NetworkDefenseResultAR[0] = defence;
    s.NetworkDefenseDefenderStartAR(0, DR1) = 12;
    s.ResultCountAR[1] = 5;  // another seat's rows never travel to viewer 1
    const SnapshotData d = decode(1);
    EXPECT_EQ(d.resultTurn, 2u);
    ASSERT_EQ(d.rows.size(), 2u);
    EXPECT_EQ(d.rows[0].fields[kResultCode], 4u);
    EXPECT_EQ(d.rows[0].text, "volleys");
    EXPECT_EQ(d.rows[1].fields[kResultCode], kCodeDefenseReport);
    // Each ship type takes four consecutive fleet values, the third being the defender's starting
    // count. For DR1 that is index 1 * 4 + 2 = 6.
    EXPECT_EQ(d.rows[1].fleet[size_t(DR1) * 4 + 2], 12u);
}

TEST_F(SnapshotWriterTest, DesignCostPublishedOnceItsRoundHasPassed) {
    running();
    w.HumanCustomEnabled = true;
    const int slot = humanCustomDesignSlot(1, 1);
    w.HumanCustomDefinedAR[size_t(slot)] = true;
    w.HumanCustomLockedAR[size_t(slot)] = true;
    // The design was submitted in turn 3, which is also the current turn, so its cost is sent as 0
    // even to its owner while the five values are already there. From turn 4 the cost appears, and
    // a legacy design shows it without waiting.
    w.HumanCustomSubmittedTurnAR[size_t(slot)] = 3;
    const int values[5] = {2, 2, 1, 1, 1};
    for (int k = 0; k < 5; ++k) w.HumanCustomStatAR(slot, k) = values[k];
    SnapshotData d = decode(1);
    EXPECT_TRUE(d.designsEnabled);
    EXPECT_TRUE(d.designs[0].defined);
    EXPECT_EQ(d.designs[0].cost, 0u);
    EXPECT_EQ(d.designs[0].values, (std::array<uint32_t, 5>{2, 2, 1, 1, 1}));
    EXPECT_FALSE(d.designs[1].defined);
    w.TurnNumber = 4;
    EXPECT_GT(decode(1).designs[0].cost, 0u);
    w.TurnNumber = 3;
    w.HumanCustomLegacyAR[size_t(slot)] = true;
    EXPECT_GT(decode(1).designs[0].cost, 0u);
    EXPECT_FALSE(decode(2).designs[0].defined);  // only the owner sees its designs
}

TEST_F(SnapshotWriterTest, RegisteredAndViewerOutOfRange) {
    scr_ServerWorkRegisterAll(g);
    EXPECT_TRUE(
        g.global.ServerWorkStarters.starters[size_t(scr_ServerWorkKind("scr_NetworkSnapshot"))]);
    // A viewer outside the accepted range gets a bare packet header with no body, rather than a
    // failure. Viewer 0 is not such a case, as it selects the GM view.
    EXPECT_EQ(bytes(226).size(), kPacketHeaderSize);
    EXPECT_EQ(bytes(-1).size(), kPacketHeaderSize);
}

// Awaiting the writer instead of calling run() lets its pauses reach the job runner. The output
// pointer is kept in the coroutine between slices, so its target must outlive the job.
Resumable<bool> snapshotInto(Game& g, int viewer, std::vector<uint8_t>* out) {
    ByteBuffer b = co_await scr_NetworkSnapshot(g, viewer);
    *out = b.bytes();
    co_return true;
}

TEST_F(SnapshotWriterTest, SlicedJobWritesTheSameBytes) {
    running();
    // Even stars have their routes known. Each link joins an even and an odd star, so all seven
    // are sent and the job has more to write.
    for (int star = 0; star < kStars; ++star) know(1, star, star % 2 == 0);
    ships(4, 2, SC1, 3);
    const std::vector<uint8_t> plain = bytes(1);
    std::vector<uint8_t> sliced;
    // The starter is registered under the writer's own name so that the finished bytes can be
    // captured. The lambda just hands over the address of sliced, which stays valid because the
    // loop below normally runs the job to its end inside this test.
    ASSERT_TRUE(scr_ServerWorkRegister(g, "scr_NetworkSnapshot",
                                       serverWorkStarter([&sliced](Game& gg, const WorkArgs&) {
                                           return snapshotInto(gg, 1, &sliced);
                                       })));
    ASSERT_TRUE(scr_ServerWorkBegin(g, "scr_NetworkSnapshot"));
    platform.clock_.setTimerStepUs(3000);  // a few budget tests per slice
    int slices = 0;
    // The cap of 1000 turns a job that never finishes into a failed comparison instead of a hang.
    while (scr_ServerWorkActive(g) && slices < 1000) {
        scr_ServerWorkStep(g);
        ++slices;
    }
    // Shows that the job really was interrupted; finishing in one slice would make the byte
    // comparison prove nothing about resuming.
    EXPECT_GT(slices, 2);
    EXPECT_EQ(sliced, plain);
}

// The golden snapshot that seeds the reader's tests and its fuzz target.
TEST_F(SnapshotWriterTest, GoldenSmallRunningGame) {
    running(10);
    know(1, 0, true);
    know(1, 1, true);
    know(1, 2);
    w.StarOwnerAR[0] = 1;
    ships(0, 1, SC1, 3);
    w.StarStructureAR(0, SY) = true;
    s.NPCOriginalHomeStarAR[0] = 0;
    s.ResultTurnAR[0] = 2;
    s.ResultCountAR[0] = 1;
    ResultRow row{};
    row[kResultSource] = 1;
    row[kResultDestination] = 1;
    row[kResultQuantity] = 2;
    row[kResultArrival] = 1;  // a scout bought at star 1
    row[kResultCode] = kCodePurchaseDone;
    row[kResultAttackerType] = 4;
    s.NetworkResultAR[0] = row;
    const std::vector<uint8_t> b = bytes(1);
    const std::string path = std::string(QV_FIXTURES_DIR) + "/snapshot_small.bin";
    // With the variable set, the file is rewritten before it is read, so that run compares the
    // bytes with themselves and checks nothing. The temporary stream closes at the end of the
    // statement, which flushes the data before the read below.
    if (std::getenv("QV_WRITE_FIXTURES"))
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    // A file that cannot be opened yields an empty vector, so a missing fixture shows up as a
    // mismatch rather than being skipped.
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> golden{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(b, golden);
}

}  // namespace
