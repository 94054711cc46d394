#include "client/snapshot_apply.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "host/snapshot_writer.h"
#include "net/snapshot_message.h"
#include "platform/byte_buffer.h"
#include "sim/intel.h"
#include "test_support.h"

namespace {

std::vector<uint8_t> loadFixture(const char* name) {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(std::vector<uint8_t>& b, size_t off, uint32_t v) {
    writeU32LE(b.data() + off, v);
}

// Offsets inside the golden snapshot (viewer 1 of 2 players, 8 stars, one result row).
constexpr size_t kNameLength = 4;  // "Nova"
constexpr size_t kPlayers = 76 + kNameLength;
constexpr size_t kFirstStar = kPlayers + (36 + 3) + (36 + 6);  // "Ada", "Shyven"
// Stars 0 to 2 list 1, 2 and 1 routes; star 3 is unknown.
constexpr size_t kStar3 = kFirstStar + 176 + 180 + 176;

struct SnapshotApplyTest : ::testing::Test {
    TestPlatform platform;
    Game g{platform};
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    std::vector<uint8_t> golden = loadFixture("snapshot_small.bin");

    void SetUp() override {
        worldStateCreate(g);
        scr_InitShipLibrary(g, c);
        scr_InitStructureLibrary(g, c);
        ASSERT_GT(golden.size(), 300u);
    }
    bool apply(const std::vector<uint8_t>& b) {
        return scr_NetworkApplySnapshot(g, b.data(), b.size());
    }
    // Everything a snapshot may write, as one text, to show that a refusal changed nothing.
    std::string state() {
        std::ostringstream o;
        o << c.LocalPlayerID << ' ' << c.SessionPhase << ' ' << c.TurnNumber << ' ' << c.StarCount
          << ' ' << c.PlayerCount << ' ' << c.ResultCount << ' ' << c.ResultTurn << ' '
          << c.OrderStatus << ' ' << c.CampaignIDHigh << ' ' << c.CurrentTurnOrder << ' '
          << c.LocalHomeworldStarID << ' ' << c.PendingCount << ' ' << c.SubmissionPending << ' '
          << c.HumanCustomEnabled << ' ' << c.VictoryOpen << ' ' << c.LocalPlayerName << '|'
          << s.GalaxyName << ' ' << s.TurnTimeLimitDays << ' ' << s.OpponentVisibilityMode << ' '
          << s.GameSectorWidth << ' ' << s.NetworkMode << ' ' << g.CameraController.WorldWidth
          << '|';
        for (size_t i = 0; i < c.StarIDAR.size(); ++i)
            o << c.StarIDAR[i] << ',' << c.StarKnownAR[i] << ',' << c.StarOwnerAR[i] << ','
              << c.StarUnitsAR[i] << ',' << c.ConnectionAR[i].size() << ';';
        for (int p = 0; p < 3; ++p)
            o << c.PlayerNameAR[size_t(p)] << ',' << c.PlayerCreditsAR[size_t(p)] << ','
              << c.PlayerPaletteAR[size_t(p)] << ';';
        for (int r = 0; r < 2; ++r)
            o << c.ResultReasonAR[size_t(r)] << ',' << c.ResultKindAR[size_t(r)] << ';';
        return o.str();
    }
};

TEST_F(SnapshotApplyTest, GoldenSnapshotFillsTheMirror) {
    c.OrderStatus = "old";
    ASSERT_TRUE(apply(golden));
    EXPECT_EQ(c.LocalPlayerID, 1);
    EXPECT_EQ(c.SessionPhase, 1);
    EXPECT_EQ(c.TurnNumber, 3);
    EXPECT_EQ(c.StarCount, 8);
    EXPECT_EQ(c.PlayerCount, 2);
    EXPECT_EQ(c.CurrentTurnOrder, 2);
    EXPECT_EQ(c.CurrentTurnOrderCount, 2);
    EXPECT_EQ(c.LocalHomeworldStarID, 1);
    EXPECT_EQ(c.CampaignIDHigh, 20000u);
    EXPECT_EQ(c.LocalPlayerName, "Ada");
    EXPECT_EQ(s.GalaxyName, "Nova");
    EXPECT_EQ(s.GameSectorWidth, 1);
    EXPECT_EQ(s.NetworkSeatCapacity, 1);
    EXPECT_EQ(g.CameraController.WorldWidth, 1280);
    EXPECT_EQ(c.PlayerNameAR[1], "Shyven");  // race 10 in anonymous mode
    EXPECT_EQ(c.PlayerCreditsAR[1], 0);
    EXPECT_EQ(c.PlayerCreditsAR[0], 120);
    EXPECT_EQ(c.StarNameAR[0], "Star 1/1");
    EXPECT_TRUE(c.StarKnownAR[0]);
    EXPECT_TRUE(c.StarIntelAR[0]);
    EXPECT_EQ(c.StarUnitsAR[0], 3);
    EXPECT_EQ(c.StarShipCountAR(0, 0), 3);
    EXPECT_TRUE(c.StarStructureAR(0, 0));
    EXPECT_EQ(c.ConnectionAR[0], (std::vector<int>{1}));
    EXPECT_EQ(c.ConnectionAR[2], (std::vector<int>{1}));  // listed from star 1's known routes
    EXPECT_FALSE(c.StarKnownAR[5]);
    EXPECT_EQ(c.StarXAR[5], 0);
    EXPECT_EQ(c.ResultCount, 1);
    EXPECT_EQ(c.ResultTurn, 2);
    EXPECT_EQ(c.ResultKindAR[0], 1);
    EXPECT_EQ(c.ResultPurchaseCostAR[0], 4);
    EXPECT_EQ(c.ResultReasonAR[0], "Purchased 2 SC1 for $4");
    EXPECT_TRUE(c.TurnLogOpen);  // a new turn with results
    EXPECT_EQ(c.OrderStatus, "Plan moves; Enter submits (empty queue = pass).");
}

// Every refusal leaves the client exactly as the previous snapshot left it.
TEST_F(SnapshotApplyTest, RefusedSnapshotsChangeNothing) {
    ASSERT_TRUE(apply(golden));
    c.OrderStatus = "before";
    const std::string before = state();
    const size_t trailer = golden.size() - kSnapDesignSize;
    const size_t row = trailer - 20 - 8 - (4 + 24) - (484 + 0);
    struct Case {
        const char* name;
        size_t offset;  // SIZE_MAX: cut the message to `value` bytes
        uint32_t value;
    } cases[] = {
        {"71 bytes", SIZE_MAX, 71},
        {"cut inside the stars", SIZE_MAX, 500},
        {"one byte short", SIZE_MAX, uint32_t(golden.size() - 1)},
        {"movement range 5", kSnapOffMovementRange, 5},
        {"stars not whole sectors", kSnapOffStarCount, 12},
        {"star count beyond the body", kSnapOffStarCount, 1800},
        {"player count beyond 225", kSnapOffPlayerCount, 226},
        {"viewer beyond the players", kSnapOffViewer, 3},
        {"turn order count 0 in play", kSnapOffTurnOrderCount, 0},
        {"lobby with a turn order", kSnapOffPhase, 0},
        {"phase 2", kSnapOffPhase, 2},
        {"rows beyond 512", kSnapOffRowCount, 513},
        {"rows beyond the body", kSnapOffRowCount, 2},
        {"peak beyond the stars", kSnapOffOutcome, 9},
        {"viewer 0 with a turn-order position", kSnapOffViewer, 0},
        {"galaxy name too long", 72, 25},
        {"galaxy name of a control character", 76, 0x0a},
        {"player credits beyond the limit", kPlayers, 1000001},
        {"player era 0", kPlayers + 12, 0},
        {"player name too long", kPlayers + 32, 65},
        {"star id out of order", kFirstStar, 2},
        {"routes known on an unknown star", kStar3 + 8, 1},
        {"result code 55", row + 16, 55},
        {"replay text beyond the body", row + 4 * (32 + 4 * 22), 1000},
        {"palette beyond 225", trailer - 20 - 8 - 24, 226},
        {"options visibility 3", trailer - 8, 3},
        {"galaxy size 16", trailer - 4, 16},
        {"home section tag", trailer - 28, 0},
        {"design legacy but not locked", trailer + 8 + 8, 1},
        {"design undefined with values", trailer + 8 + 20, 3},
        {"defined design that breaks the rule", trailer + 8, 1},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> b = golden;
        if (k.offset == SIZE_MAX)
            b.resize(k.value);
        else
            put(b, k.offset, k.value);
        EXPECT_FALSE(apply(b)) << k.name;
        EXPECT_EQ(state(), before) << k.name;
    }
}

TEST_F(SnapshotApplyTest, GMViewCarriesNoSeatFields) {
    Game host{platform};
    worldStateCreate(host);
    host.ServerController.GalaxyName = "Gm";
    host.ServerController.NextPlayerID = 2;
    const std::vector<uint8_t> gm = scr_NetworkSnapshot(host, 0).run().bytes();
    ASSERT_TRUE(apply(gm));
    EXPECT_EQ(c.LocalPlayerID, 0);
    const std::string before = state();
    std::vector<uint8_t> home = gm;
    put(home, home.size() - kSnapDesignSize - 20 - 4, 3);
    std::vector<uint8_t> peak = gm;
    put(peak, kSnapOffOutcome, kSnapOutcomePeakKnown);
    EXPECT_FALSE(apply(home));
    EXPECT_FALSE(apply(peak));
    EXPECT_EQ(state(), before);
}

// A guest joins from the title's menus; once the host gives it a seat its screens are the
// galaxy's, not centred title panels over the title art (the host's own path clears the flag
// when it opens its lobby). A view without a seat leaves the title frame as it is.
TEST_F(SnapshotApplyTest, ASeatEndsTheTitleFrameItJoinedFrom) {
    Game host{platform};
    worldStateCreate(host);
    host.ServerController.NextPlayerID = 2;
    g.global.StartupTitleHierarchyActive = true;
    ASSERT_TRUE(apply(scr_NetworkSnapshot(host, 0).run().bytes()));
    EXPECT_TRUE(g.global.StartupTitleHierarchyActive);
    const uint64_t revision = c.ScreenRevision.value;
    ASSERT_TRUE(apply(golden));
    EXPECT_EQ(c.LocalPlayerID, 1);
    EXPECT_FALSE(g.global.StartupTitleHierarchyActive);
    EXPECT_GT(c.ScreenRevision.value, revision);
}

TEST_F(SnapshotApplyTest, FixtureOffsetsAreWhereTheCasesExpect) {
    // Guards the table above: its offsets must hit the fields they name.
    EXPECT_EQ(readU32LE(golden.data() + kPlayers + 32), 3u);  // "Ada"
    EXPECT_EQ(readU32LE(golden.data() + kFirstStar), 1u);
    EXPECT_EQ(readU32LE(golden.data() + kFirstStar + 176), 2u);  // star 0 has one link
    EXPECT_EQ(readU32LE(golden.data() + kStar3), 4u);
    EXPECT_EQ(readU32LE(golden.data() + kStar3 + 4), 0u);
    const size_t trailer = golden.size() - kSnapDesignSize;
    EXPECT_EQ(readU32LE(golden.data() + trailer - 28), kSnapshotHomeTag);
    EXPECT_EQ(readU32LE(golden.data() + trailer - 20 - 8 - 28), kSnapshotColourTag);
}

TEST_F(SnapshotApplyTest, ReducedLayoutsTakeTheirDefaults) {
    const size_t trailer = golden.size() - kSnapDesignSize;
    const size_t colour = trailer - 20 - 8 - 28;
    // Without the trailer and every section; the row count still matches.
    std::vector<uint8_t> b(golden.begin(), golden.begin() + std::ptrdiff_t(colour));
    s.OpponentVisibilityMode = 2;
    ASSERT_TRUE(apply(b));
    EXPECT_EQ(c.PlayerPaletteAR[0], 1);
    EXPECT_EQ(c.PlayerPaletteAR[1], 2);
    EXPECT_EQ(c.PlayerTrimAR[1], 0);
    EXPECT_EQ(c.LocalHomeworldStarID, 0);
    EXPECT_EQ(s.TurnTimeLimitDays, 1);
    EXPECT_EQ(s.OpponentVisibilityMode, 0);
    EXPECT_FALSE(c.HumanCustomEnabled);
    for (int e = 0; e < 5; ++e) EXPECT_FALSE(c.HumanCustomDefinedAR[size_t(e)]);

    // A trailer tag in the body of a message without a trailer is no trailer.
    std::vector<uint8_t> fake = b;
    put(fake, fake.size() - kSnapDesignSize, kSnapshotDesignTag);
    EXPECT_FALSE(apply(fake));

    // A 16-byte options section in a lobby: galaxy size 5.
    Game host{platform};
    worldStateCreate(host);
    host.ServerController.GalaxyName = "Lob";
    host.ServerController.NextPlayerID = 3;
    host.ServerController.GameSectorWidth = 7;
    std::vector<uint8_t> lobby = scr_NetworkSnapshot(host, 1).run().bytes();
    lobby.erase(lobby.end() - 208 - 4, lobby.end());  // galaxy size and trailer
    ASSERT_TRUE(apply(lobby));
    EXPECT_EQ(s.GameSectorWidth, 5);
    EXPECT_EQ(s.GameSectorCount, 25);
    EXPECT_EQ(c.PlayerNameAR[0], "Joining...");
    EXPECT_EQ(c.OrderStatus, "Lobby: wait for everyone, then host presses F7.");
}

TEST_F(SnapshotApplyTest, StarCountsMustMakeASquareOfSectors) {
    struct Case {
        int stars;
        bool ok;
    } cases[] = {{40, false}, {200, true}, {1800, true}, {1808, false}};
    for (const Case& k : cases) {
        Game host{platform};
        worldStateCreate(host);
        obj_WorldState& w = host.WorldState;
        worldSetStarCount(w, k.stars);
        for (int i = 0; i < k.stars; ++i) w.StarIDAR[size_t(i)] = i + 1;
        w.PlayerCount = 1;
        w.PlayerRaceIDAR[0] = 1;
        w.TurnNumber = 1;
        host.ServerController.SessionPhase = 1;
        host.ServerController.TurnOrderCount = 1;
        playerIntelClear(host);
        const std::vector<uint8_t> b = scr_NetworkSnapshot(host, 1).run().bytes();
        EXPECT_EQ(apply(b), k.ok) << k.stars;
        if (k.ok) {
            EXPECT_EQ(g.CameraController.WorldWidth, 1280.0 * (k.stars == 200 ? 5 : 15));
        }
    }
}

// The same view again (the host broadcasts every seat's view after each acceptance) leaves the
// report and the cache as they are stored, without a replace.
TEST_F(SnapshotApplyTest, TheSameViewAgainRewritesNoFile) {
    ASSERT_TRUE(apply(golden));
    const int replaces = platform.files_.replacesStarted();
    ASSERT_GE(replaces, 2);  // the round's report and the cache
    ASSERT_TRUE(apply(golden));
    EXPECT_EQ(platform.files_.replacesStarted(), replaces);
    EXPECT_EQ(c.TurnNumber, 3);
    EXPECT_EQ(c.ResultTurn, 2);
}

TEST_F(SnapshotApplyTest, HistoricalReportOpenAcceptsWithoutChange) {
    c.ViewingHistoricalLog = c.TurnLogOpen = true;
    const std::string before = state();
    EXPECT_TRUE(apply(golden));
    EXPECT_EQ(state(), before);
    c.TurnLogOpen = false;
    EXPECT_TRUE(apply(golden));
    EXPECT_EQ(c.TurnNumber, 3);
}

TEST_F(SnapshotApplyTest, ReconnectUploadAgainstAnotherCampaignOrOlderTurn) {
    c.PendingCount = 2;
    for (auto [high, turn] : {std::pair<uint32_t, int>{999, 3}, {20000, 4}}) {
        s.UploadAfterReconnect = true;
        s.ReconnectCampaignHigh = high;
        s.ReconnectCampaignLow = 77;
        s.ReconnectTurn = turn;
        s.NetworkMode = 2;
        EXPECT_FALSE(apply(golden));
        EXPECT_EQ(s.NetworkMode, 4);
        EXPECT_FALSE(s.UploadAfterReconnect);
        EXPECT_EQ(c.PendingCount, 2);
        EXPECT_EQ(c.TurnNumber, 0);
    }
}

// A new round ends the target choice with its manual route: a route flag left behind would
// keep turning map clicks into route stops that nothing can finish.
TEST_F(SnapshotApplyTest, ANewTurnEndsTheManualRoute) {
    c.ChoosingTarget = c.RouteEditActive = true;
    c.RouteEditCount = 2;
    ASSERT_TRUE(apply(golden));
    EXPECT_FALSE(c.ChoosingTarget);
    EXPECT_FALSE(c.RouteEditActive);
    EXPECT_EQ(c.RouteEditCount, 0);
}

TEST_F(SnapshotApplyTest, MissedTurnCarriesTheDraftForward) {
    c.TurnNumber = 2;
    c.PendingCount = 2;
    c.PendingTurn = 2;
    s.UploadAfterReconnect = true;
    s.ReconnectCampaignHigh = 20000;
    s.ReconnectCampaignLow = 77;
    s.ReconnectTurn = 2;
    s.ReconnectDispositionKnown = true;
    s.ReconnectPriorAccepted = false;
    ASSERT_TRUE(apply(golden));
    EXPECT_EQ(c.PendingCount, 2);
    EXPECT_EQ(c.PendingTurn, 3);
    EXPECT_EQ(c.OrderStatus, "Turn 2 was missed. Its orders were copied into Turn 3 for review.");
    EXPECT_EQ(s.ReconnectMissedTurn, 0);
    EXPECT_FALSE(s.UploadAfterReconnect);
}

// An emptied queue is the new turn's pass: reconnecting to upload it (the reconnect takes
// the queue's turn) meets that same turn and uploads, rather than calling the turn missed.
TEST_F(SnapshotApplyTest, ANewTurnEmptiesTheQueueForThatTurn) {
    c.TurnNumber = 2;
    c.PendingCount = 1;
    c.PendingTurn = 2;
    ASSERT_TRUE(apply(golden));
    EXPECT_EQ(c.PendingCount, 0);
    EXPECT_EQ(c.PendingTurn, 3);
    s.UploadAfterReconnect = true;
    s.ReconnectCampaignHigh = 20000;
    s.ReconnectCampaignLow = 77;
    s.ReconnectTurn = c.PendingTurn;
    ASSERT_TRUE(apply(golden));
    EXPECT_TRUE(s.UploadAfterReconnect);
    EXPECT_EQ(s.ReconnectMissedTurn, 0);
}

// The status line as play begins: a resumed campaign's lobby already showed the turn it
// resumes on, so leaving the lobby has to replace the lobby's hint by itself.
TEST_F(SnapshotApplyTest, LeavingTheLobbyReplacesItsHint) {
    struct Case {
        const char* what;
        int lobbyTurn;  // -1: no lobby, the same running turn again
    } cases[] = {{"resumed on the lobby's turn", 3}, {"a new galaxy", 0}, {"same turn again", -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.TurnNumber = 0;
        c.SessionPhase = 0;
        if (k.lobbyTurn >= 0) {
            Game host{platform};
            worldStateCreate(host);
            host.ServerController.GalaxyName = "Nova";
            host.ServerController.NextPlayerID = 3;
            host.WorldState.TurnNumber = k.lobbyTurn;
            ASSERT_TRUE(apply(scr_NetworkSnapshot(host, 1).run().bytes()));
            ASSERT_EQ(c.SessionPhase, 0);
            ASSERT_EQ(c.TurnNumber, k.lobbyTurn);
            ASSERT_EQ(c.OrderStatus, "Lobby: wait for everyone, then host presses F7.");
        } else {
            ASSERT_TRUE(apply(golden));
            c.OrderStatus = "Combat fleet queued: 2 ships.";
        }
        ASSERT_TRUE(apply(golden));
        EXPECT_EQ(c.OrderStatus, k.lobbyTurn >= 0
                                     ? "Plan moves; Enter submits (empty queue = pass)."
                                     : "Combat fleet queued: 2 ships.");
    }
}

TEST_F(SnapshotApplyTest, DroppingOutOfTheTurnOrderMarksElimination) {
    c.SessionPhase = 1;
    c.CurrentTurnOrder = 4;
    std::vector<uint8_t> b = golden;
    put(b, kSnapOffTurnOrderPosition, 0);
    ASSERT_TRUE(apply(b));
    EXPECT_TRUE(c.EliminationReturnPending);
    EXPECT_EQ(c.CurrentTurnOrder, 0);
}

}  // namespace
