// The lobby identity verbs through the client's dispatcher, on a host's own seat and on a
// client, over a socket layer that records what is sent.
#include "screens/lobby/lobby_verbs.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "client/client_command.h"
#include "net/fake_sockets.h"

namespace {

constexpr int kHostSocket = 50;

struct VerbGame {
    NetGame ng;
    Game& g = ng.game;
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    VerbGame() { scr_ApplicationCreate(g); }
    // The host plays seat 1 of a new galaxy.
    void host() {
        s.NetworkMode = 1;
        s.SessionPhase = 0;
        s.HostPlayerSlot = 0;
        s.ConnectedAR[0] = true;
        s.PlayerNameAR[0] = "Ann";
        c.SessionPhase = 0;
        c.LocalPlayerID = 1;
        c.PlayerCount = 1;
    }
    // A client seated at seat 2 of a new galaxy, registered with its host.
    void client() {
        s.NetworkMode = 2;
        s.SessionPhase = 0;
        s.ClientSocket = kHostSocket;
        s.ClientRegistrationConfirmed = true;
        c.SessionPhase = 0;
        c.LocalPlayerID = 2;
        c.PlayerCount = 2;
    }
    std::vector<uint32_t> typesSent() const {
        std::vector<uint32_t> out;
        for (const auto& m : ng.platform.net.sent) out.push_back(m.type());
        return out;
    }
    void run(const char* verb, double value = 0) { scr_ClientCommand(g, verb, value); }
};

}  // namespace

TEST(LobbyVerbs, ColorChooseTakesOnlyAWholeSwatchOfTheOpenMenu) {
    VerbGame t;
    t.host();
    t.run("ColorChoose", 3);  // closed: nothing
    EXPECT_EQ(t.c.ColorChoiceAR[0], 1);
    t.c.PlayerPaletteAR[0] = 12;  // a generated main colour loads as it is
    t.c.PlayerTrimAR[0] = 4;
    t.run("OpenColorSelect", 0);
    ASSERT_TRUE(t.c.ColorSelectOpen);
    EXPECT_EQ(t.c.ColorChoiceAR, (std::array<int, 3>{12, 4, 0}));
    for (double bad : {9.0, -1.0, 2.5}) {
        t.run("ColorChoose", bad);
        EXPECT_EQ(t.c.ColorChoiceAR[0], 12) << bad;
    }
    t.run("ColorChoose", 7);
    EXPECT_EQ(t.c.ColorChoiceAR[0], 7);
    // Another role while open keeps every pending choice.
    t.run("OpenColorSelect", 1);
    EXPECT_EQ(t.c.ColorChoiceRole, 1);
    EXPECT_EQ(t.c.ColorChoiceAR, (std::array<int, 3>{7, 4, 0}));
    for (double bad : {3.0, -0.5}) {
        t.run("OpenColorSelect", bad);
        EXPECT_EQ(t.c.ColorChoiceRole, 1) << bad;
    }
    t.run("ColorCancel");
    EXPECT_FALSE(t.c.ColorSelectOpen);
}

TEST(LobbyVerbs, AHostsApplyWritesItsSeatAndClearsItsReadyAClientsSendsMessage17) {
    VerbGame h;
    h.host();
    h.s.LobbyReadyAR[0] = true;
    h.run("OpenColorSelect", 0);
    h.run("ColorChoose", 5);
    h.run("ColorApply");
    EXPECT_FALSE(h.c.ColorSelectOpen);
    EXPECT_EQ(h.s.PlayerPaletteAR[0], 5);
    EXPECT_FALSE(h.s.LobbyReadyAR[0]);

    VerbGame c;
    c.client();
    c.run("OpenColorSelect", 2);
    c.run("ColorChoose", 8);
    c.run("ColorApply");
    EXPECT_FALSE(c.c.ColorSelectOpen);
    ASSERT_EQ(c.typesSent(), (std::vector<uint32_t>{17}));
    const auto& m = c.ng.platform.net.sent[0];
    EXPECT_EQ(m.socket, kHostSocket);
    EXPECT_EQ(m.u32(m.bytes.size() - 4), 8u);

    // A send that fails keeps the menu open with its choices.
    c.ng.platform.net.failSends = true;
    c.run("OpenColorSelect", 0);
    c.run("ColorChoose", 2);
    c.run("ColorApply");
    EXPECT_TRUE(c.c.ColorSelectOpen);
    EXPECT_EQ(c.c.ColorChoiceAR[0], 2);
}

TEST(LobbyVerbs, ChoosingARaceWithdrawsReadyAndReachesTheHostsRoster) {
    VerbGame t;
    t.host();
    t.run("ToggleLobbyReady");
    EXPECT_TRUE(t.s.LobbyReadyAR[0]);
    EXPECT_TRUE(t.c.SubmittedTurn);
    EXPECT_EQ(t.c.OrderStatus, "Ready. Waiting for the host to start.");
    t.run("LobbyChooseRace", 6);  // Gorvak
    EXPECT_EQ(t.c.LobbyRaceID, 7);
    EXPECT_EQ(t.c.RaceChoiceIndex, 6);
    EXPECT_EQ(t.s.LobbyRaceIDAR[0], 7);
    EXPECT_FALSE(t.s.LobbyReadyAR[0]);
    EXPECT_FALSE(t.c.SubmittedAR[0]);
    EXPECT_EQ(t.c.OrderStatus, "Race selected: Gorvak. Select Ready when finished.");
    // The test race's row and a row past the table are refused.
    for (double bad : {21.0, 22.0, -1.0, 3.5}) {
        t.run("LobbyChooseRace", bad);
        EXPECT_EQ(t.c.LobbyRaceID, 7) << bad;
    }
}

TEST(LobbyVerbs, CyclingStopsAtEitherEndAndAClientSendsRaceWithReadyOff) {
    VerbGame t;
    t.client();
    t.c.RaceChoiceIndex = 0;
    t.run("LobbyCycleRace", -1);
    EXPECT_TRUE(t.typesSent().empty());
    t.c.RaceChoiceIndex = 20;
    t.run("LobbyCycleRace", 1);  // the test race after it is skipped, and the table ends
    EXPECT_TRUE(t.typesSent().empty());
    t.run("LobbyCycleRace", -3);
    EXPECT_EQ(t.c.RaceChoiceIndex, 19);
    ASSERT_EQ(t.typesSent(), (std::vector<uint32_t>{16}));
    const auto& m = t.ng.platform.net.sent[0];
    EXPECT_EQ(m.u32(12), 20u);
    EXPECT_EQ(m.u32(16), 0u);
}

TEST(LobbyVerbs, ALoadedCampaignsLobbyTakesReadyButRefusesRaceAndColours) {
    VerbGame t;
    t.host();
    t.s.LoadedCampaign = true;
    t.c.CampaignIDHigh = 9;
    t.run("LobbyChooseRace", 6);
    EXPECT_EQ(t.c.LobbyRaceID, 1);
    t.run("OpenColorSelect", 0);
    EXPECT_FALSE(t.c.ColorSelectOpen);
    t.run("ToggleLobbyReady");
    EXPECT_TRUE(t.s.LobbyReadyAR[0]);
}
