#include "devtools/cheat_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_command.h"
#include "host/host_messages.h"
#include "host/plain_host_game.h"

namespace {

// A plain host whose own seat 1 plays a running game on screen, with the cheat menu open.
struct CheatHost : PlainHostGame {
    CheatHost() {
        s.HostPlayerSlot = 0;
        c.LocalPlayerID = 1;
        c.SessionPhase = 1;
        c.CheatMenuOpen = true;
        s.HumanPlayerCount = 1;
        // A solo game runs in development mode, where Map Reveal is served too.
        s.DevelopmentMode = true;
        c.OrderStatus = "before";
    }
};

TEST(CheatCommand, MenuOpensOnlyForASeatInPlayAndCloseAlwaysWorks) {
    struct Case {
        const char* name;
        int phase, localPlayer;
        bool opens;
    };
    for (const Case& k : {Case{"in play", 1, 1, true}, Case{"lobby", 0, 1, false},
                          Case{"seatless host", 1, 0, false}}) {
        SCOPED_TRACE(k.name);
        CheatHost h;
        h.c.CheatMenuOpen = false;
        h.c.SessionPhase = k.phase;
        h.c.LocalPlayerID = k.localPlayer;
        EXPECT_EQ(scr_CheatCommand(h.g, "Toggle"), k.opens);
        EXPECT_EQ(h.c.CheatMenuOpen, k.opens);
        // Close works in any state and closes the submenu with it.
        h.c.TestScenarioMenuOpen = true;
        h.c.TestScenarioChoice = 2;
        EXPECT_TRUE(scr_CheatCommand(h.g, "Close"));
        EXPECT_FALSE(h.c.CheatMenuOpen);
        EXPECT_FALSE(h.c.TestScenarioMenuOpen);
        EXPECT_EQ(h.c.TestScenarioChoice, -1);
    }
}

TEST(CheatCommand, CheatsNeedTheOpenMenu) {
    CheatHost h;
    h.c.CheatMenuOpen = false;
    for (const char* a : {"Resources", "MapReveal", "Paths"})
        EXPECT_FALSE(scr_CheatCommand(h.g, a));
    EXPECT_EQ(h.w.PlayerCreditsAR[0], 30);
    EXPECT_FALSE(h.c.CheatPathsVisible);
    h.c.CheatMenuOpen = true;
    EXPECT_FALSE(scr_CheatCommand(h.g, "Unknown"));
}

TEST(CheatCommand, ConnectedClientSendsTheExactRequestAndSetsNoStatus) {
    CheatHost h;
    h.s.NetworkMode = 2;
    h.s.ClientSocket = 40;
    h.c.CampaignIDHigh = 20000;
    h.c.CampaignIDLow = 77;
    h.clearSent();
    EXPECT_TRUE(scr_CheatCommand(h.g, "MapReveal"));
    ASSERT_EQ(h.typesTo(40), std::vector<uint32_t>{kMessageCheatRequest});
    const auto* m = h.lastTo(40, kMessageCheatRequest);
    ASSERT_EQ(m->bytes.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(m->bytes.begin(), m->bytes.begin() + 4),
              (std::vector<uint8_t>{0x52, 0x43, 0x58, 0x48}));
    EXPECT_EQ(m->u32(12), 20000u);
    EXPECT_EQ(m->u32(16), 77u);
    EXPECT_EQ(m->u32(20), kCheatMapReveal);
    EXPECT_EQ(h.c.OrderStatus, "before");
    EXPECT_FALSE(h.s.PlayerGMIntelAR[0]);
}

TEST(CheatCommand, WithoutAHostConnectionNothingIsSent) {
    struct Case {
        int mode, socket;
    };
    for (const Case& k : {Case{2, -1}, Case{0, 40}, Case{4, 40}}) {
        SCOPED_TRACE(k.mode);
        CheatHost h;
        h.s.NetworkMode = k.mode;
        h.s.ClientSocket = k.socket;
        h.clearSent();
        EXPECT_FALSE(scr_CheatCommand(h.g, "Resources"));
        EXPECT_TRUE(h.ng->platform.net.sent.empty());
        EXPECT_EQ(h.c.OrderStatus, "Connect to the host to use cheats.");
        // Paths sends nothing and works in every mode.
        EXPECT_TRUE(scr_CheatCommand(h.g, "Paths"));
        EXPECT_TRUE(h.c.CheatPathsVisible);
    }
}

TEST(CheatCommand, HostAppliesToItsOwnSeatThroughTheGate) {
    CheatHost h;
    EXPECT_TRUE(scr_CheatCommand(h.g, "Resources"));
    EXPECT_TRUE(scr_CheatCommand(h.g, "Resources"));
    EXPECT_EQ(h.w.PlayerCreditsAR[0], 10030);
    EXPECT_EQ(h.c.OrderStatus, "Added 5000 resources.");
    EXPECT_TRUE(scr_CheatCommand(h.g, "MapReveal"));
    EXPECT_TRUE(h.s.PlayerGMIntelAR[0]);
    EXPECT_EQ(h.c.OrderStatus, "Complete galaxy knowledge and GM intel enabled.");
    // Applied again all the same.
    EXPECT_TRUE(scr_CheatCommand(h.g, "MapReveal"));

    // Refused by the gate (several humans, no development, no setting): silent.
    h.s.HumanPlayerCount = 3;
    h.s.DevelopmentMode = false;
    h.c.OrderStatus = "before";
    EXPECT_FALSE(scr_CheatCommand(h.g, "Resources"));
    EXPECT_EQ(h.w.PlayerCreditsAR[0], 10030);
    EXPECT_EQ(h.c.OrderStatus, "before");
    h.s.HumanPlayerCount = 1;
    h.s.DevelopmentMode = true;

    // A local seat that is not the host's own is not served here.
    h.c.LocalPlayerID = 2;
    EXPECT_FALSE(scr_CheatCommand(h.g, "Resources"));
    EXPECT_EQ(h.w.PlayerCreditsAR[1], 30);
    h.c.LocalPlayerID = 1;

    // While a job owns the world, the cheat waits and says so.
    h.g.global.GalaxyStartup.active = true;
    EXPECT_FALSE(scr_CheatCommand(h.g, "Resources"));
    EXPECT_EQ(h.w.PlayerCreditsAR[0], 10030);
    EXPECT_EQ(h.c.OrderStatus, "The host is busy. Try again in a moment.");
    h.g.global.GalaxyStartup.active = false;
}

// One gate serves every cheat, to the host's own seat and to a peer alike: a solo game (a
// resumed one has no development mode), development mode, or the host's setting.
TEST(CheatCommand, OneGateForEveryCheat) {
    struct Case {
        const char* name;
        int humans;
        bool development, setting, served;
    };
    const Case cases[] = {
        {"resumed solo game", 1, false, false, true},
        {"development", 3, true, false, true},
        {"the host's setting", 3, false, true, true},
        {"several humans", 3, false, false, false},
    };
    for (const Case& k : cases) {
        for (const char* cheat : {"Resources", "MapReveal"}) {
            SCOPED_TRACE(std::string(k.name) + " " + cheat);
            const bool resources = std::string(cheat) == "Resources";
            CheatHost h;
            h.s.HumanPlayerCount = k.humans;
            h.s.DevelopmentMode = k.development;
            h.s.PlayerCheatsAllowed = k.setting;
            EXPECT_EQ(scr_CheatCommand(h.g, cheat), k.served);
            EXPECT_EQ(h.c.OrderStatus, !k.served ? "before"
                                       : resources
                                           ? "Added 5000 resources."
                                           : "Complete galaxy knowledge and GM intel enabled.");
            EXPECT_EQ(h.s.PlayerGMIntelAR[0], k.served && !resources);

            // A peer on seat 2 asks the same.
            h.seatPeer(1, 9);
            h.clearSent();
            h.receive(
                9, message(kMessageCheatRequest, {h.s.CampaignIDHigh, h.s.CampaignIDLow,
                                                  resources ? kCheatResources : kCheatMapReveal}));
            const auto* r = h.lastTo(9, kMessageCheatResult);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->u32(16), k.served ? 1u : 0u);
            EXPECT_EQ(h.w.PlayerCreditsAR[1], k.served && resources ? 5030 : 30);
            EXPECT_EQ(h.s.PlayerGMIntelAR[1], k.served && !resources);
        }
    }
}

// At the credit limit Resources adds nothing, so it is refused: the host's own seat keeps its
// status line and a peer is told the host refused.
TEST(CheatCommand, ResourcesAtTheCreditLimitIsRefused) {
    CheatHost h;
    h.w.PlayerCreditsAR[0] = kMaxPlayerCredits - 10;
    EXPECT_TRUE(scr_CheatCommand(h.g, "Resources"));
    EXPECT_EQ(h.w.PlayerCreditsAR[0], kMaxPlayerCredits);
    h.c.OrderStatus = "before";
    EXPECT_FALSE(scr_CheatCommand(h.g, "Resources"));
    EXPECT_EQ(h.w.PlayerCreditsAR[0], kMaxPlayerCredits);
    EXPECT_EQ(h.c.OrderStatus, "before");

    h.seatPeer(1, 9);
    h.w.PlayerCreditsAR[1] = kMaxPlayerCredits;
    h.clearSent();
    h.receive(
        9, message(kMessageCheatRequest, {h.s.CampaignIDHigh, h.s.CampaignIDLow, kCheatResources}));
    EXPECT_EQ(h.lastTo(9, kMessageCheatResult)->u32(16), 0u);
}

TEST(CheatCommand, DispatcherVerbsReachTheMenu) {
    CheatHost h;
    h.c.CheatMenuOpen = false;
    scr_ClientCommand(h.g, "ToggleCheats", 0, 0);
    EXPECT_TRUE(h.c.CheatMenuOpen);
    scr_ClientCommand(h.g, "CheatPaths", 0, 0);
    EXPECT_TRUE(h.c.CheatPathsVisible);
    scr_ClientCommand(h.g, "CheatResources", 0, 0);
    EXPECT_EQ(h.w.PlayerCreditsAR[0], 5030);
    scr_ClientCommand(h.g, "CloseCheats", 0, 0);
    EXPECT_FALSE(h.c.CheatMenuOpen);
    // The Paths overlay outlives the menu.
    EXPECT_TRUE(h.c.CheatPathsVisible);
}

TEST(CheatRequestAtHost, AnotherCampaignGetsAnEchoAndApplied0) {
    PlainHostGame h;
    h.seatPeer(0, 9);
    h.s.HumanPlayerCount = 1;
    h.clearSent();
    h.receive(9, message(kMessageCheatRequest, {h.s.CampaignIDHigh, h.s.CampaignIDLow + 1, 7}));
    const auto* r = h.lastTo(9, kMessageCheatResult);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->bytes.size(), 20u);
    EXPECT_EQ(r->u32(12), 7u);
    EXPECT_EQ(r->u32(16), 0u);
    // A code other than 1 and 2 at the right campaign: echoed and refused too.
    h.clearSent();
    h.receive(9, message(kMessageCheatRequest, {h.s.CampaignIDHigh, h.s.CampaignIDLow, 7}));
    EXPECT_EQ(h.lastTo(9, kMessageCheatResult)->u32(16), 0u);
    // A message of the wrong size gets no answer.
    h.clearSent();
    h.receive(9, message(kMessageCheatRequest, {h.s.CampaignIDHigh, h.s.CampaignIDLow}));
    EXPECT_EQ(h.lastTo(9, kMessageCheatResult), nullptr);
}

}  // namespace
