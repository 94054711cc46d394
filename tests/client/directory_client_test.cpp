// The directory client: the requests it writes, the replies it validates whole before
// applying, and the lobby verbs' values.
#include <gtest/gtest.h>

#include "app/application.h"
#include "client/client_command.h"
#include "client/directory_client.h"
#include "game.h"
#include "net/fake_sockets.h"
#include "net/packet_header.h"

namespace {

// The client's own socket number in these tests. Nothing listens on it: sent messages are recorded
// and replies are passed straight to the apply function.
constexpr int kHost = 50;

struct DirectoryClient : ::testing::Test {
    NetGame ng;
    Game& g = ng.game;
    obj_ServerController& s = g.ServerController;

    DirectoryClient() {
        scr_ApplicationCreate(g);
        // Set after the application start-up, so these values replace whatever start-up wrote to
        // the same fields.
        s.NetworkMode = 2;
        s.ClientSocket = kHost;
        s.ClientConnectionReady = true;
        s.ClientAuthState = 3;
        s.DirectoryClientActive = true;
        s.DirectoryClientPurpose = 2;
    }

    // Builds a message word by word. The header takes 12 bytes, so the first u32 lands at offset
    // 12, and returning the message from each call lets the fields be chained in wire order.
    struct Msg {
        std::vector<uint8_t> bytes;
        Msg(uint32_t type) { packetHeaderWrite(bytes, 2000004, type); }
        Msg& u32(uint32_t v) {
            uint8_t b[4];
            writeU32LE(b, v);
            bytes.insert(bytes.end(), b, b + 4);
            return *this;
        }
        // Writes the length first and then the bytes with no terminator, so an empty text is a
        // single zero word.
        Msg& text(const std::string& t) {
            u32(uint32_t(t.size()));
            bytes.insert(bytes.end(), t.begin(), t.end());
            return *this;
        }
    };
    // Each row has the lobby id 9/(i + 1) and takes 31 bytes: six words, the name's length and
    // three letters. A capacity other than 13 makes a row that must be refused.
    static Msg listOf(int rows, uint32_t capacity = 13) {
        Msg m(22);
        m.u32(uint32_t(rows));
        for (int i = 0; i < rows; ++i)
            m.u32(9).u32(uint32_t(i + 1)).u32(1).u32(capacity).u32(5).u32(1).text("Row");
        return m;
    }
    // A lobby with two seats, the first belonging to this player. The second counts as shown only
    // when it is given a name, which is how the tests combine a visible seat with a visibility
    // that should hide it.
    static Msg snapshotOf(uint32_t high, uint32_t low, uint32_t visibility = 0,
                          const std::string& otherName = "") {
        Msg m(28);
        for (uint32_t v :
             {high, low, 0u, 1u, 1u, 1u, visibility, 2u, 0u, 1u, 0u, 0u, 0u, 13u, 0u, 5u, 0u})
            m.u32(v);
        m.text("Lobby");
        m.u32(1).u32(0).u32(1).text("Me");
        m.u32(1).u32(0).u32(otherName.empty() ? 0 : 1).text(otherName);
        return m;
    }
    bool apply(const Msg& m) {
        // The type is read back from the header at offset 8, so it cannot disagree with the
        // message it describes.
        const uint32_t type = readU32LE(m.bytes.data() + 8);
        return scr_ClientDirectoryApply(g, m.bytes.data(), m.bytes.size(), type);
    }
    // Needs at least one earlier send, because back() on an empty list is undefined. Tests that
    // may send nothing compare the list's size first.
    const RecordingSockets::Sent& lastSent() { return ng.net().sent.back(); }
};

TEST_F(DirectoryClient, CreateOfAOneLetterGalaxyIsTwentyFourBytes) {
    s.GalaxyName = "G";
    g.ClientController.LocalPlayerName = "Bob";
    ASSERT_TRUE(scr_ClientDirectorySend(g, "Create"));
    const auto& m = lastSent();
    // The total is 12 for the header, 4 + 4 for the two lengths, 1 for the galaxy name and 3 for
    // the player name.
    ASSERT_EQ(m.bytes.size(), 24u);
    EXPECT_EQ(m.type(), 23u);
    EXPECT_EQ(m.u32(12), 1u);
    EXPECT_EQ(m.u32(16), 3u);
    // Both lengths come first and the two names follow with nothing between them, unlike the
    // length-then-text fields built by Msg.
    EXPECT_EQ(std::string(m.bytes.begin() + 20, m.bytes.end()), "GBob");
    // A reserved name, a name with a leading space and one of two letters, below the minimum of
    // three.
    for (const char* bad : {"npc", " Bob", "Bo"}) {
        g.ClientController.LocalPlayerName = bad;
        EXPECT_FALSE(scr_ClientDirectorySend(g, "Create")) << bad;
    }
    // A valid player name is put back, so the next refusal can come only from the 25-letter galaxy
    // name.
    g.ClientController.LocalPlayerName = "Bob";
    s.GalaxyName = std::string(25, 'G');
    EXPECT_FALSE(scr_ClientDirectorySend(g, "Create"));
}

TEST_F(DirectoryClient, LobbyListIsValidatedWholeAndABadOneKeepsTheOld) {
    // A list of no rows is a proper answer, and it marks the list as ready although nothing is in
    // it.
    EXPECT_TRUE(apply(listOf(0)));
    EXPECT_TRUE(s.DirectoryClientListReady);
    EXPECT_EQ(s.DirectoryClientListCount, 0);
    ASSERT_TRUE(apply(listOf(2)));
    Msg spare = listOf(1);
    spare.u32(0);
    // Too many rows, a row with capacity 12, and a good row followed by an extra word. All three
    // fail as a whole, and the two rows taken before stay as they were.
    for (const Msg& bad : {listOf(33), listOf(1, 12), spare}) EXPECT_FALSE(apply(bad));
    EXPECT_EQ(s.DirectoryClientListCount, 2);
    EXPECT_EQ(s.DirectoryClientLowAR[1], 2u);
}

TEST_F(DirectoryClient, ResultsAndSnapshotsBindThePlayerToOneLobby) {
    Msg badCreate(24);
    // Reports success but has a zero in the second half of the lobby id, so it names no lobby and
    // is refused.
    badCreate.u32(1).u32(9).u32(0);
    EXPECT_FALSE(apply(badCreate));
    Msg refused(24);
    refused.u32(0).u32(0).u32(0);
    // A refusal with a zero id is well formed, so it is applied, and the player simply stays
    // outside a lobby.
    EXPECT_TRUE(apply(refused));
    EXPECT_FALSE(s.DirectoryClientInLobby);

    EXPECT_TRUE(apply(snapshotOf(9, 2))) << "outside a lobby any lobby is taken";
    EXPECT_TRUE(s.DirectoryClientInLobby);
    EXPECT_EQ(s.DirectoryClientLobbyLow, 2u);
    EXPECT_FALSE(apply(snapshotOf(9, 3))) << "while in lobby A a snapshot of B";
    EXPECT_FALSE(apply(snapshotOf(9, 2, 1, "Other"))) << "another seat shown below visibility 2";
    EXPECT_TRUE(apply(snapshotOf(9, 2, 2, "Other")));
    // The player's own seat is at index 0, so the other name belongs at index 1.
    EXPECT_EQ(s.DirectoryClientPlayerNameAR[1], "Other");
}

TEST_F(DirectoryClient, LobbyVerbsSendTheNextValues) {
    // The verbs act on the lobby the player is in, so a snapshot has to be applied first.
    ASSERT_TRUE(apply(snapshotOf(9, 2)));
    struct Case {
        const char* verb;
        void (*set)(obj_ServerController&);
        uint32_t action, value;
    };
    // Most rows start from the last value of a cycle to show where it wraps: 7 days goes to 1, and
    // visibility 2 to 0. The minimum of 13 humans goes back to 2, or to 1 when NPCs are on and a
    // solo player with NPCs is allowed.
    const Case cases[] = {
        {"DirectoryTime", [](obj_ServerController& c) { c.DirectoryClientTimeDays = 7; }, 1, 1},
        {"DirectoryVisibility", [](obj_ServerController& c) { c.DirectoryClientVisibility = 2; }, 3,
         0},
        {"DirectoryAutoStartMinHumans",
         [](obj_ServerController& c) {
             c.DirectoryClientNPCs = false;
             c.DirectoryClientAutoStartMinHumans = 13;
         },
         13, 2},
        {"DirectoryAutoStartMinHumans",
         [](obj_ServerController& c) {
             c.DirectoryClientNPCs = c.DirectoryClientAllowSoloNPC = true;
             c.DirectoryClientAutoStartMinHumans = 13;
         },
         13, 1},
        {"DirectoryReady", [](obj_ServerController&) {}, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        c.set(s);
        scr_ClientCommand(g, c.verb);
        const auto& m = lastSent();
        ASSERT_EQ(m.type(), 27u);
        // After the lobby id at 12 and 16, the message carries the action at 20 and its new value
        // at 24.
        EXPECT_EQ(m.u32(20), c.action);
        EXPECT_EQ(m.u32(24), c.value);
    }
}

// The size button steps past sizes whose seats (half the sectors, rounded up) cannot hold the
// lobby's members; when none can, it says so and sends nothing.
TEST_F(DirectoryClient, GalaxySizeSkipsSizesTooSmallForTheRoster) {
    ASSERT_TRUE(apply(snapshotOf(9, 2)));
    struct Case {
        int size, roster;
        uint32_t sent;  // 0: nothing sent
    };
    // The numbers fit a map of size by size sectors. From 10 the button wraps to 3, whose 9
    // sectors give 5 seats; with 6 players it moves on to 4, which gives 8. Size 10 gives 50
    // seats, so 50 players come round to 10 again and 51 fit nowhere.
    const Case cases[] = {{10, 6, 4}, {5, 6, 6}, {10, 5, 3}, {9, 50, 10}, {10, 50, 10}, {5, 51, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.size) + " with " + std::to_string(k.roster));
        s.DirectoryClientSize = k.size;
        s.DirectoryClientRosterCount = k.roster;
        // Emptied so that a message from the previous case cannot pass for this one's, and so that
        // a successful send can be seen to leave it empty.
        g.ClientController.OrderStatus.clear();
        const size_t before = ng.net().sent.size();
        scr_ClientCommand(g, "DirectoryGalaxySize");
        if (k.sent == 0) {
            EXPECT_EQ(ng.net().sent.size(), before);
            EXPECT_EQ(g.ClientController.OrderStatus,
                      "Galaxy size cannot fit the current players.");
            continue;
        }
        ASSERT_EQ(ng.net().sent.size(), before + 1);
        EXPECT_EQ(lastSent().type(), 27u);
        EXPECT_EQ(lastSent().u32(20), 11u);
        EXPECT_EQ(lastSent().u32(24), k.sent);
        EXPECT_EQ(g.ClientController.OrderStatus, "");
    }
}

TEST_F(DirectoryClient, RaceVerbsSendSelectableRacesAsActionFive) {
    obj_ClientController& c = g.ClientController;
    const size_t none = ng.net().sent.size();
    scr_ClientCommand(g, "RaceRandom");
    scr_ClientCommand(g, "LobbyChooseRace", 2);
    EXPECT_EQ(ng.net().sent.size(), none) << "no lobby snapshot yet";

    ASSERT_TRUE(apply(snapshotOf(9, 2)));
    const int last = c.RaceCount - 1;
    // The last row, with id 999, cannot be selected. The cases use it as the upper limit for both
    // choosing and cycling.
    ASSERT_EQ(c.RaceIDAR[size_t(last)], 999);
    ASSERT_FALSE(c.RaceSelectableAR[size_t(last)]);
    c.RaceSelectableAR[3] = false;  // a row the cycle must step over
    struct Case {
        const char* verb;
        int choiceIndex;
        double value;
        int sentRace;  // 0: nothing is sent
    };
    // A row's race id is its index plus one, so choosing row 2 sends 3. Cycling up from row 2
    // steps over row 3 and sends 5, and cycling down from row 4 steps over it and sends 3. Cycling
    // does not wrap: going below row 0 or past the last selectable row sends nothing, and neither
    // does a step of 0.
    const Case cases[] = {
        {"LobbyChooseRace", 0, 2, 3},
        {"LobbyChooseRace", 0, 3, 0},
        {"LobbyChooseRace", 0, double(last), 0},
        {"LobbyChooseRace", 0, double(last + 1), 0},
        {"LobbyChooseRace", 0, -1, 0},
        {"LobbyCycleRace", 0, -1, 0},
        {"LobbyCycleRace", 0, 1, 2},
        {"LobbyCycleRace", 2, 1, 5},
        {"LobbyCycleRace", 4, -1, 3},
        {"LobbyCycleRace", 5, 0, 0},
        {"LobbyCycleRace", last - 1, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.verb) + " " + std::to_string(k.value) + " from row " +
                     std::to_string(k.choiceIndex));
        // Set for each case because sending does not move it: the cycle starts from this row, and
        // the test never applies a new snapshot inside the loop.
        c.RaceChoiceIndex = k.choiceIndex;
        const size_t before = ng.net().sent.size();
        scr_ClientCommand(g, k.verb, k.value);
        if (k.sentRace == 0) {
            EXPECT_EQ(ng.net().sent.size(), before);
            continue;
        }
        ASSERT_EQ(ng.net().sent.size(), before + 1);
        const auto& m = lastSent();
        EXPECT_EQ(m.type(), 27u);
        EXPECT_EQ(m.u32(12), 9u);
        EXPECT_EQ(m.u32(16), 2u);
        EXPECT_EQ(m.u32(20), 5u);
        EXPECT_EQ(m.u32(24), uint32_t(k.sentRace));
        EXPECT_EQ(c.RaceChoiceIndex, k.choiceIndex) << "the directory's snapshot moves it";
    }
    // Repeated because the draw is random. The upper bound works because the rows before the last
    // have ids 1 to last, so 999 would fail the check.
    for (int draw = 0; draw < 50; ++draw) {
        scr_ClientCommand(g, "RaceRandom");
        const uint32_t race = lastSent().u32(24);
        EXPECT_EQ(lastSent().u32(20), 5u);
        EXPECT_TRUE(race >= 1 && race <= uint32_t(last)) << race;
    }
    EXPECT_EQ(c.LobbyRaceID, 1) << "a directory lobby's race changes nothing locally";
}

TEST_F(DirectoryClient, PageStaysWithinTheList) {
    // Two pages at the rows per page the layout gave this window.
    ASSERT_TRUE(apply(listOf(s.DirectoryClientRowsPerPage + 2)));
    // Changed after the list is applied, since the fixture's purpose of 2 is the one under which
    // the lists are taken in these tests.
    s.DirectoryClientPurpose = 1;
    // There are two pages, numbered 0 and 1. A step back from the first stays at 0, and the second
    // of the two forward steps stays at 1.
    scr_ClientCommand(g, "DirectoryPage", -1);
    EXPECT_EQ(s.DirectoryClientPage, 0);
    scr_ClientCommand(g, "DirectoryPage", 1);
    scr_ClientCommand(g, "DirectoryPage", 1);
    EXPECT_EQ(s.DirectoryClientPage, 1);
}

}  // namespace
