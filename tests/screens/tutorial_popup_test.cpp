// Tutorial pop-ups in the lobby of a new galaxy: opening, the choice of tip, closing through the
// real input step and dispatcher, the saved settings, the panel's place and its drawing.
#include "screens/tutorials/tutorial_popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "accounts/text_entry_dialog.h"
#include "client/client_command.h"
#include "platform/ini.h"
#include "screens/gui_frame.h"
#include "ui/input_fixture.h"
#include "ui/layout_pass.h"
#include "ui/ui_startup.h"

namespace {

// A host lobby's controls, hand-placed: options along the top, colours, ready and start.
const std::vector<TestButton> kLobby = {
    {"ToggleLobbyReady", 0, 100, 640, 200}, {"CycleGalaxySize", 0, 520, 60, 120},
    {"OpenColorSelect", 0, 900, 300, 120},  {"CycleTurnTimeLimit", 0, 100, 60, 120},
    {"ToggleNPCs", 0, 240, 60, 120},        {"StartGame", 0, 400, 640, 200},
    {"OpenColorSelect", 1, 1040, 300, 120}, {"CycleOpponentVisibility", 0, 380, 60, 120},
    {"OpenColorSelect", 2, 1180, 300, 90},  {"ReturnToMenu", 0, 10, 10, 100},
};

// Extends the input fixture with a lobby that can show tips: player 1 holds a seat, kLobby
// supplies the controls, and one layout run sets the panel's sizes before a test reads them. A
// test that changes the menu size or the lobby's state afterwards has to run scr_UpdateLayout
// again.
struct TutorialGame : InputGame {
    TutorialGame() {
        g.ClientController.LocalPlayerID = 1;
        buttons = kLobby;
        scr_UpdateLayout(g);
    }
    obj_UIController& ui() { return g.UIController; }
    // The layout pass's last step on the current (hand-built) button list.
    void place() {
        // Runs the one step by name instead of the whole pass, so the hand-placed buttons keep
        // their positions. The ASSERT leaves place() only; the calling test carries on after it
        // fails.
        for (const LayoutStep& s : layoutSteps())
            if (s.name == "TutorialTarget") {
                ASSERT_NE(s.run, nullptr);
                s.run(g);
            }
    }
    void putButtons() {
        // Clearing first makes a second call replace the list instead of adding to it. A tip that
        // has a target needs this before place(), which looks the target up among these buttons.
        uiButtonClear(ui());
        for (const TestButton& b : buttons)
            uiButtonAdd(ui(), b.command, b.command, b.value, b.x, b.y, b.width);
    }
    // Opens the settings file afresh, so a check sees what was written out and not the
    // controller's own fields. A missing key reads as -1, which no test expects as a stored value.
    double stored(const char* key) {
        IniFile ini;
        ini.open(t->platform.files(), g.platform.settingsPath("HalvexSettings.ini"));
        return ini.readReal("Tutorials", key, -1);
    }
    // Creates the controller again after the text is set, because the mask and the on/off switch
    // are taken from the settings at creation.
    void reload(const std::string& text) {
        settings(text);
        scr_UIControllerCreate(g);
    }
};

TEST(TutorialPopup, FreshSettingsIntroThenTopLeftControl) {
    TutorialGame t;
    t.frame();
    ASSERT_TRUE(t.ui().TutorialOpen);
    EXPECT_EQ(t.ui().TutorialTopicID, 1);
    EXPECT_EQ(t.ui().TutorialTitle, "TUTORIAL POP-UPS");
    EXPECT_EQ(t.ui().TutorialTargetCommand, "");
    EXPECT_EQ(t.ui().TutorialPendingTopicID, 0);
    t.place();
    // Menu size 2 by default: a 980 x 380 panel centred on 1280 x 720.
    EXPECT_EQ(t.ui().TutorialTargetWidth, 0);
    // Centring gives (1280 - 980) / 2 = 150 across and (720 - 380) / 2 = 170 down. The dismiss
    // button, 360 x 60, is placed apart from the panel, 12 in from the right and bottom edges.
    EXPECT_EQ(t.ui().TutorialPanelX, 150);
    EXPECT_EQ(t.ui().TutorialPanelY, 170);
    EXPECT_EQ(t.ui().TutorialButtonX, 1280 - 12 - 360);
    EXPECT_EQ(t.ui().TutorialButtonY, 720 - 12 - 60);

    t.in.press(Key::Enter);
    t.frame();
    EXPECT_FALSE(t.ui().TutorialOpen);
    // Topic n owns the bit worth 2 to the power n - 1, so the intro, topic 1, stores 1. Enabled
    // stays 1 because the default choice closes this pop-up only.
    EXPECT_EQ(t.stored("SeenMask"), 1);
    EXPECT_EQ(t.stored("Enabled"), 1);

    // The frame that closes a tip does not open the next one, so it takes a further frame to reach
    // topic 2.
    t.frame();
    ASSERT_TRUE(t.ui().TutorialOpen);
    EXPECT_EQ(t.ui().TutorialTopicID, 2);
    EXPECT_EQ(t.ui().TutorialTitle, "TURN TIME");
    EXPECT_EQ(t.ui().TutorialTargetCommand, "CycleTurnTimeLimit");
    t.putButtons();
    t.place();
    // The focus is the control grown by 4 on each side: 100 - 4 = 96, 60 - 4 = 56, 120 + 8 = 128
    // wide, and the button's height plus 8.
    EXPECT_EQ(t.ui().TutorialTargetX, 96);
    EXPECT_EQ(t.ui().TutorialTargetY, 56);
    EXPECT_EQ(t.ui().TutorialTargetWidth, 128);
    EXPECT_EQ(t.ui().TutorialTargetHeight, t.ui().ButtonHeight + 8);
    // Below the focus when it fits.
    EXPECT_EQ(t.ui().TutorialPanelY, 56 + t.ui().TutorialTargetHeight + 12);
    EXPECT_EQ(t.ui().TutorialChoiceY, t.ui().TutorialPanelY + 380 - 160);
}

TEST(TutorialPopup, LobbyTipsComeTopToBottomThenLeftToRight) {
    TutorialGame t;
    // Marks the intro as seen, so the first frame goes straight to a control's tip.
    t.ui().TutorialSeenMask = 1;
    std::vector<std::string> order;
    // The limit lies above the nine tips expected, so a good run leaves through the break. A tip
    // that kept coming back would show up as extra entries instead of looping for ever.
    for (int k = 0; k < 12 && order.size() < 12; ++k) {
        t.frame();
        if (!t.ui().TutorialOpen) break;
        order.push_back(t.ui().TutorialTitle + " " + t.ui().TutorialTargetCommand);
        scr_ClientCommand(t.g, "TutorialDismiss");
    }
    // Rows go by y first (60, 300, 640) and then by x, whatever the order in kLobby: the options
    // at y 60 come at x 100, 240, 380 and 520. ReturnToMenu is the highest control but has no
    // topic. The colour controls share one command, and their values 0, 1 and 2 tell their topics
    // apart.
    const std::vector<std::string> expected = {
        "TURN TIME CycleTurnTimeLimit",
        "NPC FACTIONS ToggleNPCs",
        "OPPONENT VISIBILITY CycleOpponentVisibility",
        "GALAXY SIZE CycleGalaxySize",
        "MAIN COLOR OpenColorSelect",
        "MINOR COLOR 1 OpenColorSelect",
        "MINOR COLOR 2 OpenColorSelect",
        "READY UP ToggleLobbyReady",
        "START GALAXY StartGame",
    };
    EXPECT_EQ(order, expected);
    // Every lobby topic of this lobby is seen: a new lobby shows nothing.
    EXPECT_EQ(t.ui().TutorialSeenMask, 1 + 2 + 4 + 8 + 16 + 1024 + 2048 + 4096 + 8192 + 16384);
    // Topics 6 to 10 have no control in this lobby, so their bits are still clear, yet they do not
    // make a tip open.
    EXPECT_FALSE(scr_LobbyTutorialOpen(t.g));
}

TEST(TutorialPopup, AllPopUpsTurnsTutorialsOffAndKeepsTheBit) {
    TutorialGame t;
    t.frame();
    ASSERT_TRUE(t.ui().TutorialOpen);
    // Right moves the choice to "All pop-ups" without closing anything; only the Enter of a later
    // frame acts on it.
    t.in.press(Key::Right);
    t.frame();
    EXPECT_TRUE(t.ui().TutorialDismissAll);
    t.in.press(Key::Enter);
    t.frame();
    EXPECT_FALSE(t.ui().TutorialOpen);
    EXPECT_EQ(t.stored("Enabled"), 0);
    EXPECT_EQ(t.stored("SeenMask"), 1);
    // Topic 2 is still unseen, so it is the stored switch, not the mask, that keeps this frame
    // from opening a tip.
    t.frame();
    EXPECT_FALSE(t.ui().TutorialOpen);
}

// A tip takes every input, so a script (or any reader of the visible controls) is offered its
// two choices and its dismiss button and nothing of the lobby under its veil; a tap at the
// centre of each offered control does what that control says.
TEST(TutorialPopup, OpenTipOffersOnlyItsOwnControls) {
    TutorialGame t;
    t.frame();
    ASSERT_TRUE(t.ui().TutorialOpen);
    std::vector<VisibleButton> shown;
    uiVisibleButtons(t.g, 1, shown);
    std::vector<std::string> labels;
    for (const VisibleButton& b : shown) labels.push_back(b.label);
    // The order counts as well as the content, since the taps below pick the controls by index.
    EXPECT_EQ(labels,
              (std::vector<std::string>{"This pop-up only", "All pop-ups", "Dismiss [Enter]"}));
    // Pressing and releasing at the same point makes a plain tap, without any drag.
    auto tap = [&t](const VisibleButton& b) {
        const double x = b.x + b.width / 2, y = b.y + b.height / 2;
        t.pressMoveRelease(x, y, x, y);
    };
    // "All pop-ups" is tapped first because the other choice is the default: going to true and
    // back to false shows that both taps did something. Neither of them closes the tip.
    tap(shown[1]);
    EXPECT_TRUE(t.ui().TutorialDismissAll);
    tap(shown[0]);
    EXPECT_FALSE(t.ui().TutorialDismissAll);
    tap(shown[2]);
    EXPECT_FALSE(t.ui().TutorialOpen);
    EXPECT_EQ(t.stored("SeenMask"), 1);
    // With tips off no tip opens, and the lobby's own controls are offered.
    TutorialGame off;
    off.reload("[Tutorials]\nEnabled=0\n");
    off.frame();
    ASSERT_FALSE(off.ui().TutorialOpen);
    shown.clear();
    uiVisibleButtons(off.g, 1, shown);
    labels.clear();
    for (const VisibleButton& b : shown) labels.push_back(b.label);
    // Looks for each lobby control by its label, which here is its command, and allows other
    // controls to be present too.
    for (const TestButton& b : kLobby)
        EXPECT_NE(std::find(labels.begin(), labels.end(), b.command), labels.end()) << b.command;
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "Dismiss [Enter]"), labels.end());
}

TEST(TutorialPopup, ParkedTopicReopensAfterTheIntroWithoutTarget) {
    TutorialGame t;
    t.putButtons();
    // Opening is called directly here, without a frame. The first lobby tip would be TURN TIME,
    // but the intro is still unseen, so the intro opens and topic 2 waits in
    // TutorialPendingTopicID.
    ASSERT_TRUE(scr_LobbyTutorialOpen(t.g));
    EXPECT_EQ(t.ui().TutorialTopicID, 1);
    EXPECT_EQ(t.ui().TutorialTargetCommand, "");
    EXPECT_EQ(t.ui().TutorialPendingTopicID, 2);
    // The dismissal itself opens the parked topic, with no frame in between. The topic's text
    // returns but its control does not, so the target stays empty.
    scr_ClientCommand(t.g, "TutorialDismiss");
    ASSERT_TRUE(t.ui().TutorialOpen);
    EXPECT_EQ(t.ui().TutorialTopicID, 2);
    EXPECT_EQ(t.ui().TutorialBody,
              "Choose how many days players have to submit each turn. A missed deadline passes "
              "that player's turn.");
    EXPECT_EQ(t.ui().TutorialTargetCommand, "");
    EXPECT_EQ(t.ui().TutorialPendingTopicID, 0);
    // "All pop-ups" on the intro drops the parked topic.
    TutorialGame u;
    u.putButtons();
    ASSERT_TRUE(scr_LobbyTutorialOpen(u.g));
    scr_ClientCommand(u.g, "TutorialDisable");
    EXPECT_FALSE(u.ui().TutorialOpen);
    // Only the intro's bit is set: the dropped topic was not shown and does not count as seen.
    EXPECT_EQ(u.ui().TutorialSeenMask, 1);
}

TEST(TutorialPopup, OpeningIsRefusedWithNothingChanged) {
    struct Case {
        const char* why;
        double topic;
        std::function<void(Game&)> setUp;
    };
    // Each case adds one obstacle to a state in which topic 3 would open. Topics 0 and 31 lie just
    // outside the accepted range, and the "seen" case sets 4, the bit of topic 3.
    const Case cases[] = {
        {"topic 0", 0, [](Game&) {}},
        {"topic 31", 31, [](Game&) {}},
        {"not a number", std::nan(""), [](Game&) {}},
        {"title still shows", 3, [](Game& g) { g.global.StartupPresentationPhase = 1; }},
        {"tutorials off", 3, [](Game& g) { g.UIController.TutorialsEnabled = false; }},
        {"seen", 3, [](Game& g) { g.UIController.TutorialSeenMask |= 4; }},
        {"colour picker", 3, [](Game& g) { g.ClientController.ColorSelectOpen = true; }},
        {"galaxy help", 3, [](Game& g) { g.UIController.GalaxyOptionsHelpOpen = true; }},
        {"reader", 3, [](Game& g) { g.UIController.ReaderKind = 8; }},
        {"sign-in", 3, [](Game& g) { g.ClientController.AccountLoginOpen = true; }},
        {"text entry", 3,
         [](Game& g) {
             textEntryOpen(g, "HostName", "Enter your player name (3-24 characters):", "");
         }},
        {"cheat menu", 3, [](Game& g) { g.ClientController.CheatMenuOpen = true; }},
        {"turn replay", 3, [](Game& g) { g.TurnReplay.Exists = true; }},
        {"combat replay", 3, [](Game& g) { g.CombatReplay.Exists = true; }},
    };
    for (const Case& k : cases) {
        TutorialGame t;
        // With the intro already seen, a refusal can only come from the case's own obstacle and
        // not from the intro stepping in front.
        t.ui().TutorialSeenMask = 1;
        k.setUp(t.g);
        // Read after setUp, because the "seen" case changes the mask itself. A refused topic must
        // neither be marked as seen nor be parked for later.
        const int64_t mask = t.ui().TutorialSeenMask;
        EXPECT_FALSE(scr_TutorialOpen(t.g, k.topic, "TURN TIME", "TURN TIME")) << k.why;
        EXPECT_FALSE(t.ui().TutorialOpen) << k.why;
        EXPECT_EQ(t.ui().TutorialPendingTopicID, 0) << k.why;
        EXPECT_EQ(t.ui().TutorialSeenMask, mask) << k.why;
    }
    // A second tip never opens over the first; a fractional topic is taken down.
    TutorialGame t;
    t.ui().TutorialSeenMask = 1;
    // 3.9 becomes 3, not the nearest whole number 4, so topic 4 is still unseen below and is
    // refused only because a tip is open.
    ASSERT_TRUE(scr_TutorialOpen(t.g, 3.9, "NPC FACTIONS", "NPC FACTIONS"));
    EXPECT_EQ(t.ui().TutorialTopicID, 3);
    EXPECT_FALSE(scr_TutorialOpen(t.g, 4, "GALAXY SIZE", "GALAXY SIZE"));
    EXPECT_EQ(t.ui().TutorialTitle, "NPC FACTIONS");
}

TEST(TutorialPopup, StoredMaskOfFifteenBitsMeansEveryLobbyTopicSeen) {
    TutorialGame t;
    t.reload("[Tutorials]\nSeenMask=32767\n");
    // 32767 is 2 to the power 15 less 1, the bits of topics 1 to 15 together.
    for (int topic = 1; topic <= 15; ++topic)
        EXPECT_FALSE(scr_TutorialOpen(t.g, topic, "", "")) << topic;
    t.frame();
    EXPECT_FALSE(t.ui().TutorialOpen);
    // Topic 16 has the next bit, 32768, which is clear. That it opens with the same empty texts
    // shows that the mask caused the refusals above. It comes last because an open tip would block
    // the other checks.
    EXPECT_TRUE(scr_TutorialOpen(t.g, 16, "", ""));
}

TEST(TutorialPopup, LobbyEligibility) {
    struct Case {
        const char* why;
        std::function<void(Game&)> setUp;
        bool eligible;
    };
    // The cases start from the fixture's host lobby with seat 1. The two directory cases show that
    // the snapshot decides there: without it a seat does not help, and with it a seat of 0 is
    // enough.
    const Case cases[] = {
        {"host lobby with a seat", [](Game&) {}, true},
        {"no seat", [](Game& g) { g.ClientController.LocalPlayerID = 0; }, false},
        {"stored campaign", [](Game& g) { g.ClientController.CampaignIDHigh = 20000; }, false},
        {"game in progress", [](Game& g) { g.ClientController.SessionPhase = 1; }, false},
        {"directory lobby before its snapshot",
         [](Game& g) {
             g.ServerController.DirectoryClientActive = true;
             g.ServerController.DirectoryClientInLobby = true;
         },
         false},
        {"directory lobby with its snapshot",
         [](Game& g) {
             g.ClientController.LocalPlayerID = 0;
             g.ServerController.DirectoryClientActive = true;
             g.ServerController.DirectoryClientInLobby = true;
             g.ServerController.DirectoryClientSnapshotReady = true;
         },
         true},
    };
    for (const Case& k : cases) {
        TutorialGame t;
        k.setUp(t.g);
        // Repeats the layout, since setUp changed the lobby after the constructor's run.
        // Eligibility is then checked twice, by the direct call and by whether a real frame opens
        // a tip.
        scr_UpdateLayout(t.g);
        EXPECT_EQ(scr_LobbyTutorialEligible(t.g), k.eligible) << k.why;
        t.frame();
        EXPECT_EQ(t.ui().TutorialOpen, k.eligible) << k.why;
    }
}

TEST(TutorialPopup, ControlsMapToTopics) {
    struct Case {
        const char* command;
        double value;
        bool npcs, creator, published;
        int topic;
        const char* title;
    };
    // A greyed-out option arrives as "Disabled" and only its value tells which one it is, so it
    // shares a topic with its live form: 103 is topic 4. Value 106 also depends on NPCs: topic 7
    // with them, topic 8 without. DirectoryReady is titled PUBLISH GALAXY only for a creator who
    // has not published, but keeps topic 14 and so the same seen bit. Topic 0 with an empty title
    // means no tip.
    const Case cases[] = {
        {"Disabled", 101, true, false, false, 2, "TURN TIME"},
        {"DirectoryNPC", 0, true, false, false, 3, "NPC FACTIONS"},
        {"Disabled", 103, true, false, false, 4, "OPPONENT VISIBILITY"},
        {"DirectoryGalaxySize", 0, true, false, false, 5, "GALAXY SIZE"},
        {"Disabled", 105, true, false, false, 6, "LOBBY DURATION"},
        {"Disabled", 106, true, false, false, 7, "SOLO START"},
        {"Disabled", 106, false, false, false, 8, "BELOW CAPACITY"},
        {"DirectoryAllowShort", 0, true, false, false, 8, "BELOW CAPACITY"},
        {"Disabled", 107, true, false, false, 9, "AUTO-START"},
        {"Disabled", 109, true, false, false, 10, "AUTO-START MINIMUM"},
        {"Disabled", 108, true, false, false, 15, "START GALAXY"},
        {"DirectoryPlayWithNPCs", 0, true, false, false, 15, "START GALAXY"},
        {"OpenColorSelect", 2, true, false, false, 13, "MINOR COLOR 2"},
        {"OpenColorSelect", 3, true, false, false, 0, ""},
        {"DirectoryReady", 0, true, true, false, 14, "PUBLISH GALAXY"},
        {"DirectoryReady", 0, true, true, true, 14, "READY UP"},
        {"DirectoryReady", 0, true, false, false, 14, "READY UP"},
        {"Disabled", 110, true, false, false, 0, ""},
        {"", 0, true, false, false, 0, ""},
    };
    TutorialGame t;
    for (const Case& k : cases) {
        // All three flags are set for each case, so one Game serves the whole table without
        // carrying anything over.
        t.g.ServerController.DirectoryClientNPCs = k.npcs;
        t.g.ServerController.DirectoryClientCreator = k.creator;
        t.g.ServerController.DirectoryClientPublished = k.published;
        const TutorialTopic topic = tutorialTopicOf(t.g, k.command, k.value);
        EXPECT_EQ(topic.id, k.topic) << k.command << " " << k.value;
        EXPECT_EQ(topic.title, k.title) << k.command << " " << k.value;
    }
}

TEST(TutorialPopup, PanelPlacementBesideItsTarget) {
    struct Case {
        const char* why;
        int menuSize;
        double targetY;
        double panelY;  // -1: stays centred
        bool focus;
    };
    // At menu size 1 the panel is 280 high and the focus 38. For y 60 it starts at 106 and fits.
    // For y 650 it would start at 696 and run off the bottom, so it goes above, at 354. At size 2,
    // y 330 gives a focus from 326 to 376: below, the 380-high panel would end at 768, and above
    // it would start at -66, so it stays centred.
    const Case cases[] = {
        {"below", 1, 60, 60 - 4 + 38 + 12, true},
        {"above", 1, 650, 650 - 4 - 12 - 280, true},
        {"neither: centred, focus kept", 2, 330, -1, true},
    };
    for (const Case& k : cases) {
        TutorialGame t;
        t.ui().MenuSize = k.menuSize;
        // The panel, button and dismiss sizes follow the menu size, so the layout has to run again
        // before they are read.
        scr_UpdateLayout(t.g);
        t.buttons = {{"CycleGalaxySize", 0, 400, k.targetY, 120}};
        t.putButtons();
        // The tip is set up by hand, which leaves the choice of topic out and tests the placement
        // alone.
        t.ui().TutorialOpen = true;
        t.ui().TutorialTargetCommand = "CycleGalaxySize";
        // Taken before place() moves the panel, as the value for cases that must stay centred.
        const double centred = t.ui().TutorialPanelY;
        t.place();
        // A width above 0 is the sign that a focus exists; without one the width is 0.
        EXPECT_EQ(t.ui().TutorialTargetWidth > 0, k.focus) << k.why;
        EXPECT_EQ(t.ui().TutorialPanelY, k.panelY < 0 ? centred : k.panelY) << k.why;
        EXPECT_EQ(t.ui().TutorialButtonX, 1280 - 12 - t.ui().TutorialButtonWidth) << k.why;
        EXPECT_EQ(t.ui().TutorialButtonY, 720 - 12 - t.ui().TutorialDismissHeight) << k.why;
    }
    // A target that left the list: no focus, centred.
    TutorialGame t;
    t.buttons = {};
    t.putButtons();
    t.ui().TutorialOpen = true;
    t.ui().TutorialTargetCommand = "CycleGalaxySize";
    const double centred = t.ui().TutorialPanelY;
    t.place();
    EXPECT_EQ(t.ui().TutorialTargetWidth, 0);
    EXPECT_EQ(t.ui().TutorialPanelY, centred);
}

TEST(TutorialPopup, OverlayLeavesTheFocusClearAndDrawsTheChoices) {
    TutorialGame t;
    t.ui().TutorialSeenMask = 1;
    t.frame();
    t.putButtons();
    t.place();
    // Drops what earlier steps logged, so the checks see this one draw only.
    t.d.log.clear();
    scr_UIGuiDraw(t.g, t.d, t.g.UIController);
    std::vector<std::string> fills, texts;
    // Keeps the black fills, which make up the veil, and the drawn texts. The opening of a text
    // line is 6 characters long, so the text runs from there to the next quote.
    for (const std::string& l : t.d.log) {
        if (l.rfind("fill ", 0) == 0 && l.find("#000000") != std::string::npos) fills.push_back(l);
        if (l.rfind("text \"", 0) == 0) texts.push_back(l.substr(6, l.find('"', 6) - 6));
    }
    // The veil: four bands around the focus (96, 56)-(224, 106) (the lobby's large-menu
    // buttons are 42 high), no full-GUI fill.
    auto hasFill = [&](const std::string& corners) {
        for (const std::string& f : fills)
            if (f.rfind("fill " + corners, 0) == 0) return true;
        return false;
    };
    // The top and bottom bands span the full width, while the side bands cover only y 56 to 106,
    // so the four meet around the focus without overlapping.
    EXPECT_TRUE(hasFill("0,0 1280,56")) << ::testing::PrintToString(fills);
    EXPECT_TRUE(hasFill("0,106 1280,720"));
    EXPECT_TRUE(hasFill("0,56 96,106"));
    EXPECT_TRUE(hasFill("224,56 1280,106"));
    EXPECT_FALSE(hasFill("0,0 1280,720"));
    auto at = [&](const std::string& s) {
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == s) return int(i);
        return -1;
    };
    // at() gives -1 for a text that was not drawn, which would pass as "earlier" below. Once the
    // title is known to be present, each later comparison also fails if its right-hand text is
    // missing.
    ASSERT_GE(at("TURN TIME"), 0);
    EXPECT_LT(at("TURN TIME"), at("This pop-up only"));
    EXPECT_LT(at("This pop-up only"), at("All pop-ups"));
    EXPECT_LT(at("All pop-ups"), at("Dismiss [Enter]"));
    EXPECT_TRUE(t.g.UIController.UIPlateVisibleAR[10]);
    // Closed: nothing drawn and slot 10 hidden.
    scr_ClientCommand(t.g, "TutorialDismiss");
    // Without this the lines of the open tip would still be in the log and the search below would
    // find them.
    t.d.log.clear();
    scr_UIGuiDraw(t.g, t.d, t.g.UIController);
    EXPECT_FALSE(t.g.UIController.UIPlateVisibleAR[10]);
    for (const std::string& l : t.d.log) EXPECT_EQ(l.find("This pop-up only"), std::string::npos);
}

}  // namespace
