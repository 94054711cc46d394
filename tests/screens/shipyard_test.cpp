// The shipyard: its build rules while editing, what it loads, its input and its screen, and
// the agreement between the designs it lets a player save and the host's acceptance.
#include "screens/shipyard/shipyard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/draft_fixture.h"
#include "host/order_acceptance.h"
#include "host/orders_world.h"
#include "net/orders_message.h"
#include "platform/files.h"
#include "screens/gui_frame.h"
#include "storage/data_root.h"
#include "ui/ui_art.h"
#include "ui/ui_startup.h"

namespace {

constexpr int kMOV = 0, kHP = 1, kDEF = 2, kATK = 3, kCARD = 4;

// Seat 1 of 2 in play, custom designs in force, the shipyard showing.
struct Yard : DraftingTest {
    obj_UIController& ui = g.UIController;
    Yard() {
        mirror(2);
        own({1});
        c.HumanCustomEnabled = true;
        ui.ReaderKind = 11;
    }
    // Lets a case table build a fresh shipyard per case.
    void TestBody() override {}

    void era(int e) { c.PlayerEraAR[0] = e; }
    ShipyardStats prepared() {
        EXPECT_TRUE(scr_ShipyardPrepare(g));
        return ui.ShipyardAssignedAR;
    }
    bool can(int stat, int step) { return scr_ShipyardCanAdjust(g, stat, step); }
    // One frame of the shipyard's input with a tap at (x, y) and/or a key.
    void input(double x = -1, double y = -1, Key key = Key::Count) {
        obj_InputController& in = g.InputController;
        in.UITapActivated = x >= 0;
        in.PointerX = x;
        in.PointerY = y;
        if (key != Key::Count) platform.input_.press(key);
        EXPECT_TRUE(scr_ShipyardInput(g));
        in.UITapActivated = false;
        platform.input_.nextFrame();
    }
    // A tap on a stat row's minus (-1) or plus (+1) control.
    void adjust(int stat, int step) {
        scr_ShipyardGeometry(g);
        input(ui.ShipyardControlX + (step < 0 ? 10 : 62),
              ui.ShipyardRowsY + stat * ui.ShipyardRowStep + 18);
    }
    // The texts one drawing of the screen shows, in order.
    std::vector<std::string> drawn() {
        RecordingDrawing& d = platform.drawing_;
        d.log.clear();
        scr_DrawShipyard(GuiFrame{g, d, g.UIController});
        std::vector<std::string> out;
        for (const std::string& l : d.log)
            if (l.rfind("text \"", 0) == 0) out.push_back(l.substr(6, l.find('"', 6) - 6));
        return out;
    }
    bool shows(const std::string& text) {
        const std::vector<std::string> t = drawn();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    std::string artFolder() { return uiArtFolder(g); }
};

}  // namespace

TEST(Shipyard, PointBandsByEraAndTotals) {
    const struct {
        int era, least, most;
    } bands[] = {{1, 7, 9},   {2, 10, 14}, {3, 14, 20}, {4, 19, 27},
                 {5, 25, 35}, {0, 25, 35}, {6, 25, 35}};
    for (const auto& b : bands)
        EXPECT_EQ(scr_ShipyardPointRange(b.era), std::make_pair(b.least, b.most)) << b.era;
    EXPECT_EQ(scr_ShipyardPointTotal({4, 2, 2, 2, 3}), 13);
}

TEST_F(Yard, EraOneRefusesCardAboveHitPointsUntilHitPointsRise) {
    EXPECT_EQ(prepared(), (ShipyardStats{1, 1, 1, 1, 1}));
    EXPECT_FALSE(can(kCARD, 1));
    EXPECT_FALSE(can(kHP, -1));
    adjust(kCARD, 1);
    EXPECT_EQ(ui.ShipyardAssignedAR, (ShipyardStats{1, 1, 1, 1, 1}));
    adjust(kHP, 1);
    EXPECT_TRUE(can(kCARD, 1));
    adjust(kCARD, 1);
    EXPECT_EQ(ui.ShipyardAssignedAR, (ShipyardStats{1, 2, 1, 1, 2}));
    // Below the band the line warns; from the band's least it is green; at its most every
    // plus is grey.
    EXPECT_TRUE(shows("Assigned points: 7 / 7-9"));
    adjust(kMOV, 1);
    adjust(kDEF, 1);
    EXPECT_EQ(scr_ShipyardPointTotal(ui.ShipyardAssignedAR), 9);
    for (int s = 0; s < 5; ++s) EXPECT_FALSE(can(s, 1)) << s;
}

// A script clicks the controls by name: each named control must sit where the input takes
// its tap, scaled by the window's pixels per unit.
TEST_F(Yard, ScriptNamedControlsHitTheirStatAndStep) {
    g.global.StartupPresentationPhase = 2;
    prepared();
    std::vector<VisibleButton> listed;
    uiVisibleButtons(g, 1.5, listed);
    auto centre = [&](const std::string& name) {
        int seen = 0;
        VisibleButton hit;
        for (const VisibleButton& b : listed)
            if (b.label.find("\n" + name) != std::string::npos) {
                hit = b;
                ++seen;
            }
        EXPECT_EQ(seen, 1) << name;
        return std::make_pair((hit.x + hit.width / 2) / 1.5, (hit.y + hit.height / 2) / 1.5);
    };
    auto tap = [&](const std::string& name) {
        const auto [x, y] = centre(name);
        input(x, y);
    };
    tap("HP +");
    tap("CARD +");
    tap("MOV +");
    EXPECT_EQ(ui.ShipyardAssignedAR, (ShipyardStats{2, 2, 1, 1, 2}));
    tap("MOV -");
    EXPECT_EQ(ui.ShipyardAssignedAR, (ShipyardStats{1, 2, 1, 1, 2}));
    // Elsewhere than the shipyard none of its controls is listed.
    ui.ReaderKind = 5;
    listed.clear();
    uiVisibleButtons(g, 1.5, listed);
    for (const VisibleButton& b : listed) EXPECT_EQ(b.label.find(" +"), std::string::npos);
}

TEST(Shipyard, AdjustRulesByEraAndState) {
    const struct {
        const char* what;
        int era;
        ShipyardStats values;
        bool locked, customOff;
        int stat, step;
        bool allowed;
    } cases[] = {
        {"era 2 spread of 2 holds", 2, {4, 2, 2, 2, 2}, false, false, kDEF, 1, true},
        {"era 2 spread of 3 breaks", 2, {4, 2, 2, 2, 2}, false, false, kMOV, 1, false},
        {"era 3 HP stays at the era", 3, {1, 3, 1, 1, 1}, false, false, kHP, -1, false},
        {"era 3 HP may rise", 3, {1, 3, 1, 1, 1}, false, false, kHP, 1, true},
        {"nothing below 1", 2, {1, 2, 2, 2, 2}, false, false, kMOV, -1, false},
        {"the band's least is not tested", 2, {2, 2, 2, 2, 2}, false, false, kATK, -1, true},
        {"the band's most is", 2, {3, 3, 3, 3, 2}, false, false, kCARD, 1, false},
        {"CARD may equal HP", 2, {2, 3, 2, 2, 2}, false, false, kCARD, 1, true},
        {"a locked era", 2, {2, 3, 2, 2, 2}, true, false, kDEF, 1, false},
        {"original rules", 2, {2, 3, 2, 2, 2}, false, true, kDEF, 1, false},
        {"a step of 2", 2, {2, 3, 2, 2, 2}, false, false, kDEF, 2, false},
        {"a stat beyond CARD", 2, {2, 3, 2, 2, 2}, false, false, 5, 1, false},
    };
    for (const auto& k : cases) {
        Yard t;
        t.era(k.era);
        t.prepared();
        t.ui.ShipyardAssignedAR = k.values;
        t.c.HumanCustomLockedAR[size_t(k.era - 1)] = k.locked;
        t.c.HumanCustomEnabled = !k.customOff;
        EXPECT_EQ(t.can(k.stat, k.step), k.allowed) << k.what;
    }
}

TEST_F(Yard, PrepareLoadsTheDesignOncePerRaceEraAndTurn) {
    era(3);
    EXPECT_EQ(prepared(), (ShipyardStats{1, 3, 1, 1, 1}));
    // Edits live on while the key stays, also across visits.
    adjust(kATK, 1);
    ui.ReaderKind = 5;
    ui.ReaderKind = 11;
    EXPECT_EQ(prepared(), (ShipyardStats{1, 3, 1, 2, 1}));
    // A defined design, then queued design orders of the era (the last wins), are loaded when
    // the turn changes; a legacy design is not.
    c.HumanCustomDefinedAR[2] = true;
    for (int k = 0; k < 5; ++k) c.HumanCustomStatAR(2, k) = 3;
    c.TurnNumber = 5;
    EXPECT_EQ(prepared(), (ShipyardStats{3, 3, 3, 3, 3}));
    ui.ShipyardAssignedAR = {2, 4, 3, 3, 2};
    cmd("SubmitShipDesign");
    ASSERT_EQ(c.PendingCount, 1);
    OrderRow later = c.PendingOrderAR[0];
    later[kOrderRouteFirst] = 3;
    c.PendingOrderAR[1] = later;
    c.PendingCount = 2;
    c.TurnNumber = 6;
    EXPECT_EQ(prepared(), (ShipyardStats{3, 4, 3, 3, 2}));
    c.PendingCount = 0;
    c.HumanCustomLegacyAR[2] = true;
    c.TurnNumber = 7;
    EXPECT_EQ(prepared(), (ShipyardStats{1, 3, 1, 1, 1}));
    // Another race, or another era, starts afresh as well.
    ui.ShipyardAssignedAR = {2, 4, 2, 2, 2};
    c.PlayerRaceIDAR[0] = 4;
    EXPECT_EQ(prepared(), (ShipyardStats{1, 3, 1, 1, 1}));
    era(7);  // clamped to Era 5
    EXPECT_EQ(prepared(), (ShipyardStats{1, 5, 1, 1, 1}));
    EXPECT_EQ(ui.ShipyardPreviewEra, 5);
}

TEST_F(Yard, WithoutAPlayableRaceOnlyBackWorks) {
    for (int race : {0, 22, 999}) {
        c.PlayerRaceIDAR[0] = race;
        EXPECT_FALSE(scr_ShipyardPrepare(g)) << race;
    }
    c.LocalPlayerID = 0;
    c.PlayerRaceIDAR[0] = 1;
    EXPECT_FALSE(scr_ShipyardPrepare(g));
    adjust(kHP, 1);
    input(-1, -1, Key::Enter);
    EXPECT_EQ(ui.ShipyardAssignedAR, (ShipyardStats{1, 1, 1, 1, 1}));
    EXPECT_TRUE(g.InputController.SentThisStep.empty());
    const std::vector<std::string> t = drawn();
    EXPECT_NE(std::find(t.begin(), t.end(), "No playable race is selected."), t.end());
    EXPECT_EQ(std::find(t.begin(), t.end(), "ASSIGNED  /  FINAL"), t.end());
    EXPECT_EQ(t.back(), "Back to Purchase [Esc]");
    input(-1, -1, Key::Esc);
    EXPECT_EQ(ui.ReaderKind, 5);
}

TEST_F(Yard, SubmittingQueuesTheDesignAndAgainReplacesItInPlace) {
    prepared();
    adjust(kHP, 1);
    adjust(kMOV, 1);
    adjust(kDEF, 1);
    EXPECT_TRUE(shows("Submit design [Enter]"));
    input(-1, -1, Key::Enter);
    ASSERT_EQ(c.PendingCount, 1);
    EXPECT_EQ(c.OrderStatus, "Custom design queued. Its price will be revealed next turn.");
    cmd("PurchaseEra");
    EXPECT_TRUE(shows("Update queued design [Enter]"));
    EXPECT_TRUE(shows("Design queued for next turn. Price remains unknown."));
    adjust(kATK, 1);
    scr_ShipyardGeometry(g);
    input(ui.ShipyardSubmitX + 5, ui.ShipyardSubmitY + 5);
    ASSERT_EQ(c.PendingCount, 2);
    const OrderRow want{0, 0, 1, 3001, 2, 2, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(c.PendingOrderAR[0], want);
    // A design below the band is the command's to refuse; the edited values stay.
    adjust(kATK, -1);
    adjust(kDEF, -1);
    adjust(kMOV, -1);
    input(-1, -1, Key::Enter);
    EXPECT_EQ(c.OrderStatus, "The Custom design does not meet this Era's build rules.");
    EXPECT_EQ(ui.ShipyardAssignedAR, (ShipyardStats{1, 2, 1, 1, 1}));
}

TEST_F(Yard, LockedAndOriginalRulesGreyEveryControl) {
    const struct {
        bool locked, customOn;
        const char *label, *line, *status;
    } cases[] = {
        {true, true, "Design locked", "Purchased Custom ships lock this Era's design.",
         "This Era's Custom design is locked."},
        {false, false, "Original Custom rules", "This Galaxy keeps its original Custom ship rules.",
         "This Galaxy keeps its original Custom ship rules."},
    };
    for (const auto& k : cases) {
        Yard t;
        t.c.HumanCustomLockedAR[0] = k.locked;
        t.c.HumanCustomEnabled = k.customOn;
        t.prepared();
        t.ui.ShipyardAssignedAR = {2, 2, 1, 1, 1};
        for (int s = 0; s < 5; ++s) EXPECT_FALSE(t.can(s, 1) || t.can(s, -1)) << s;
        const std::vector<std::string> texts = t.drawn();
        EXPECT_NE(std::find(texts.begin(), texts.end(), k.label), texts.end()) << k.label;
        EXPECT_NE(std::find(texts.begin(), texts.end(), k.line), texts.end()) << k.line;
        // Ten controls in the disabled grey, each a skin and its sign.
        int grey = 0;
        for (const std::string& l : t.platform.drawing_.log)
            if (l.find("#5F6B6F") != std::string::npos && l.rfind("line", 0) == 0) ++grey;
        EXPECT_EQ(grey, 15) << k.label;
        t.input(-1, -1, Key::Enter);
        EXPECT_EQ(t.c.OrderStatus, k.status);
        EXPECT_EQ(t.c.PendingCount, 0);
    }
}

TEST_F(Yard, FinalStatsAddTheEraAndRacialBonuses) {
    int movRace = 0;
    for (int r = 0; r < 21 && movRace == 0; ++r)
        if (c.RaceMovementBonusAR[size_t(r)] == 1) movRace = r + 1;
    ASSERT_GT(movRace, 0);
    c.PlayerRaceIDAR[0] = movRace;
    era(4);
    prepared();
    const int hpBonus = c.RaceHPBonusAR[size_t(movRace - 1)];
    const std::vector<std::string> t = drawn();
    EXPECT_NE(std::find(t.begin(), t.end(), "1  /  2"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "4  /  " + std::to_string(7 + hpBonus)), t.end());
    EXPECT_NE(
        std::find(t.begin(), t.end(), c.RaceNameAR[size_t(movRace - 1)] + " / Era 4 / Preview"),
        t.end());
}

TEST_F(Yard, TheSceneFileIsLookedForOncePerRace) {
    RecordingDrawing& d = platform.drawing_;
    auto looked = [&](const std::string& file) {
        return std::count(d.spriteFiles.begin(), d.spriteFiles.end(), pathJoin(artFolder(), file));
    };
    ASSERT_TRUE(fs().makeDirs(artFolder()));
    std::string error;
    ASSERT_EQ(
        replaceFileAtomic(fs(), pathJoin(artFolder(), "shipyard-race-05-v1.png"), "png", error),
        FileStep::None);
    c.PlayerRaceIDAR[0] = 5;
    for (int frame = 0; frame < 3; ++frame) {
        prepared();
        drawn();
    }
    EXPECT_EQ(looked("shipyard-race-05-v1.png"), 1);
    EXPECT_EQ(d.log[1].rfind("part shipyard-race-05 f0 src 0,0 1280x720 to 0,0", 0), 0u)
        << d.log[1];
    // Back frees the picture; the next visit looks again.
    input(-1, -1, Key::Esc);
    EXPECT_EQ(ui.ShipyardSceneRaceID, 0);
    EXPECT_EQ(ui.ShipyardSceneSprite, -1);
    EXPECT_TRUE(ui.ReaderBlockRelease);
    EXPECT_EQ(ui.ReaderKind, 5);
    EXPECT_EQ(ui.ReaderScroll, 0);
    prepared();
    EXPECT_EQ(looked("shipyard-race-05-v1.png"), 2);

    // A race without a file shows its lobby preview, and a file that turns up later is not
    // seen until the picture is released.
    c.PlayerRaceIDAR[0] = 6;
    prepared();
    EXPECT_EQ(ui.ShipyardSceneRaceID, 6);
    EXPECT_EQ(ui.ShipyardSceneSprite, -1);
    drawn();
    EXPECT_EQ(d.log[1].rfind("part spr_RaceLobbyPreview f5 src 0,0 400x220 to 0,0", 0), 0u)
        << d.log[1];
    ASSERT_EQ(
        replaceFileAtomic(fs(), pathJoin(artFolder(), "shipyard-race-06-v1.png"), "png", error),
        FileStep::None);
    prepared();
    EXPECT_EQ(ui.ShipyardSceneSprite, -1);
    scr_ShipyardReleaseScene(g);
    prepared();
    EXPECT_GE(ui.ShipyardSceneSprite, 0);
}

TEST_F(Yard, ScreenAt1280x720MatchesItsGoldenLog) {
    ASSERT_EQ(ui.GUIWidth, 1280);
    ASSERT_EQ(ui.GUIHeight, 720);
    platform.clock_.advanceMs(12500);
    c.PlayerRaceIDAR[0] = 3;
    era(2);
    prepared();
    adjust(kHP, 1);
    adjust(kMOV, 1);
    drawn();
    const std::vector<std::string>& log = platform.drawing_.log;
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/shipyard_screen.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    std::ostringstream got;
    for (const std::string& l : log) got << l << "\n";
    EXPECT_EQ(log, expected) << got.str();
}

namespace {

// Every legal design of an era, by brute force over the rule itself: the values lie within
// lowest .. lowest + era.
int legalDesigns(int era) {
    int n = 0;
    for (int lo = 1; lo <= 35; ++lo) {
        const int hi = std::min(35, lo + era);
        ShipDesign d{};
        for (d[0] = lo; d[0] <= hi; ++d[0])
            for (d[1] = lo; d[1] <= hi; ++d[1])
                for (d[2] = lo; d[2] <= hi; ++d[2])
                    for (d[3] = lo; d[3] <= hi; ++d[3])
                        for (d[4] = lo; d[4] <= hi; ++d[4])
                            if (*std::min_element(d.begin(), d.end()) == lo &&
                                scr_HumanCustomDesignLegal(era, d))
                                ++n;
    }
    return n;
}

// A plain host of one open campaign whose seat 1 takes the client's design orders.
struct DesignHost : OrdersWorld {
    obj_ServerController& s = g.ServerController;
    DesignHost() : OrdersWorld(2, 2) {
        s.NetworkMode = 1;
        scr_SaveInit(g);
        EXPECT_TRUE(scr_SaveBeginCampaign(g, 20000, 77).run());
        s.SessionPhase = 1;
        s.RosterPlayerCount = 2;
        for (int seat = 0; seat < 2; ++seat) {
            s.PlayerOpaqueHighAR[size_t(seat)] = uint32_t(11 + seat);
            s.PlayerOpaqueLowAR[size_t(seat)] = uint32_t(21 + seat);
        }
        w.HumanCustomEnabled = true;
    }
    // The seat's whole turn is the one row; a pass is taken back at once.
    bool accepts(const OrderRow& row) {
        OrdersMessage m;
        m.campaignHigh = s.CampaignIDHigh;
        m.campaignLow = s.CampaignIDLow;
        m.round = uint32_t(w.TurnNumber);
        m.rows = {row};
        if (!scr_NetworkAcceptTurn(g, 1, ordersMessageBytes(m)).run()) return false;
        EXPECT_TRUE(
            scr_NetworkCancelSubmission(g, 1, s.CampaignIDHigh, s.CampaignIDLow, w.TurnNumber)
                .run());
        return true;
    }
};

}  // namespace

// Walking the shipyard's own adjust rules from where it starts reaches every legal design of
// the era; its submit queues each one, and the host accepts them (a spread of each race's and
// era's designs is sent) while refusing those below the band, which the submit refuses.
TEST(ShipyardAgreement, EveryDesignTheShipyardSavesTheHostAccepts) {
    DesignHost host;
    Yard k;
    std::array<int, 5> legal{};
    for (int era = 1; era <= 5; ++era) legal[size_t(era - 1)] = legalDesigns(era);
    for (int race = 1; race <= 21; ++race)
        for (int era = 1; era <= 5; ++era) {
            host.w.PlayerRaceIDAR[0] = k.c.PlayerRaceIDAR[0] = race;
            host.w.PlayerEraAR[0] = era;
            k.era(era);
            k.c.PendingCount = 0;
            std::set<ShipyardStats> reached{k.prepared()};
            std::vector<ShipyardStats> open{*reached.begin()};
            while (!open.empty()) {
                const ShipyardStats at = open.back();
                open.pop_back();
                for (int stat = 0; stat < 5; ++stat)
                    for (int step : {-1, 1}) {
                        k.ui.ShipyardAssignedAR = at;
                        if (!k.can(stat, step)) continue;
                        ShipyardStats next = at;
                        next[size_t(stat)] += step;
                        if (reached.insert(next).second) open.push_back(next);
                    }
            }
            int saved = 0, index = 0;
            for (const ShipyardStats& d : reached) {
                k.c.PendingCount = 0;
                k.ui.ShipyardAssignedAR = d;
                k.cmd("SubmitShipDesign");
                const bool queued = k.c.PendingCount == 1;
                // The band's least is the one rule the shipyard leaves to the submission.
                EXPECT_EQ(queued, scr_ShipyardPointTotal(d) >= scr_ShipyardPointRange(era).first)
                    << "race " << race << " era " << era;
                if (!queued) {
                    if (race == 1) {
                        OrderRow row{};
                        row[kOrderQuantity] = 1;
                        row[kOrderPurchaseCode] = uint32_t(3000 + era);
                        for (int v = 0; v < 5; ++v)
                            row[size_t(kOrderRouteFirst + v)] = uint32_t(d[size_t(v)]);
                        EXPECT_FALSE(host.accepts(row)) << "era " << era;
                    }
                    continue;
                }
                ++saved;
                // Each race and era sends a few of its designs, a different few for each race.
                if ((index++ + race) % std::max(1, legal[size_t(era - 1)] / 2) == 0) {
                    ASSERT_TRUE(host.accepts(k.c.PendingOrderAR[0]))
                        << "race " << race << " era " << era << " design " << d[0] << d[1] << d[2]
                        << d[3] << d[4];
                }
            }
            EXPECT_EQ(saved, legal[size_t(era - 1)]) << "race " << race << " era " << era;
        }
}
