// The lobby through the real layout pass and the GUI frame on the recording back end: the full
// lobby's geometry and controls, the plain lobby, the colour menu's input and drawing, and the
// race list's hit test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/client_command.h"
#include "host/network_lifecycle.h"
#include "platform/recording_drawing.h"
#include "screens/lobby/colour_menu.h"
#include "screens/lobby/lobby_layout.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/reader/reader_geometry.h"
#include "screens/rules/rule_texts.h"
#include "screens_fixture.h"
#include "ui/input_step.h"
#include "ui/layout_grid.h"
#include "ui/layout_pass.h"

namespace {

struct LobbyGame : ScreensGame {
    explicit LobbyGame(int width = 1280, int height = 720) {
        d.width = width;
        d.height = height;
        ui().MenuSize = 1;
        // The lobby's tips have their own tests; here they would hold the lobby's input.
        ui().TutorialsEnabled = false;
    }
    // The host plays seat 1 of a new galaxy, named and connected.
    void hostSeat() {
        s().NetworkMode = 1;
        s().SessionPhase = 0;
        s().HostModeChoice = 1;
        s().HostPlayerSlot = 0;
        s().ConnectedAR[0] = true;
        s().PlayerNameAR[0] = "Ann";
        s().RosterPlayerCount = 1;
        c().SessionPhase = 0;
        c().LocalPlayerID = 1;
        c().CampaignIDHigh = 0;
        seat(0, "Ann");
    }
    void layout() {
        scr_UpdateLayout(g);
        scr_UpdateLayout(g);
    }
    int find(const std::string& command, double value = 0) const {
        const obj_UIController& u = g.UIController;
        for (size_t i = 0; i < u.ButtonCommandAR.size(); ++i)
            if (u.ButtonCommandAR[i] == command && u.ButtonValueAR[i] == value) return int(i);
        return -1;
    }
    std::vector<std::string> commands() const { return g.UIController.ButtonCommandAR; }
    // One input frame through the real chain, after the frame's layout.
    std::vector<InputSent> inputFrame() {
        uiRelayoutIfDue(g);
        scr_InputControllerStep(g);
        std::vector<InputSent> out = g.InputController.SentThisStep;
        t->platform.input_.nextFrame();
        return out;
    }
    // Each text drawn after the one before it (a text may come again later).
    void expectInOrder(const std::vector<std::string>& want) const {
        const std::vector<std::string> all = texts();
        size_t at = 0;
        for (const std::string& w : want) {
            while (at < all.size() && all[at] != w) ++at;
            EXPECT_LT(at, all.size()) << "missing or out of order: " << w;
            ++at;
        }
    }
    bool drewSprite(const std::string& name) const {
        return std::any_of(d.log.begin(), d.log.end(), [&](const std::string& l) {
            return l.rfind("sprite " + name + " ", 0) == 0;
        });
    }
};

struct Place {
    std::string command;
    double value, x, y, width;
};

}  // namespace

TEST(LobbyLayout, TheFullLobbyAt1280x720PlacesItsColumnsPicturesAndControls) {
    LobbyGame t;
    t.hostSeat();
    t.layout();
    const obj_UIController& u = t.ui();
    ASSERT_TRUE(u.LobbyLayoutActive);
    const std::vector<std::pair<const char*, double>> geometry = {
        {"race x", u.LobbyRaceX},
        {"race y", u.LobbyRaceY},
        {"race width", u.LobbyRaceWidth},
        {"detail y", u.LobbyDetailY},
        {"name width", u.LobbyRaceNameWidth},
        {"text right", u.LobbyRaceTextRight},
        {"representative x", u.LobbyRepresentativeX},
        {"representative width", u.LobbyRepresentativeWidth},
        {"alternate x", u.LobbyAlternateX},
        {"alternate y", u.LobbyAlternateY},
        {"alternate width", u.LobbyAlternateWidth},
        {"alternate height", u.LobbyAlternateHeight},
        {"list bottom", u.LobbyRaceListBottom},
        {"right x", u.LobbyRightX},
        {"right width", u.LobbyRightWidth},
        {"colour buttons y", u.LobbyColorButtonY},
        {"emblem size", u.LobbyEmblemSize},
        {"emblem x", u.LobbyEmblemX},
        {"emblem right x", u.LobbyEmblemRightX},
        {"emblem y", u.LobbyEmblemY},
    };
    const double want[] = {24,  162, 766, 574, 237, 261, 273, 499, 32,    439,
                           223, 103, 413, 802, 454, 373, 112, 36,  980.5, 591};
    for (size_t i = 0; i < geometry.size(); ++i)
        EXPECT_DOUBLE_EQ(geometry[i].second, want[i]) << geometry[i].first;
    EXPECT_TRUE(u.LobbyRepresentativeVisible);
    // The 21 playable races, the test race left out, share the list's height.
    EXPECT_EQ(u.LobbyRaceRowCount, 21);
    EXPECT_EQ(u.LobbyRaceVisibleRows, 21);
    // One column of 21 would shrink every name to fit: they run on into a second column.
    EXPECT_EQ(u.LobbyRaceColumns, 2);
    EXPECT_EQ(u.LobbyRaceRowsPerColumn, 11);
    EXPECT_DOUBLE_EQ(u.LobbyRaceRowHeight, (413.0 - 162) / 11);

    // The host's controls: colour roles across the column, Ready half wide (the host also has a
    // start corner), the four live options across the top row.
    const double optionWidth = (1256.0 - 32 - 3 * 8) / 4;
    const std::vector<Place> places = {
        {"OpenColorSelect", 0, 810, 373, 142},
        {"OpenColorSelect", 1, 958, 373, 142},
        {"OpenColorSelect", 2, 1106, 373, 142},
        {"ToggleLobbyReady", 0, 810, 536, 215},
        {"CycleTurnTimeLimit", 0, 28, 89, optionWidth},
        {"ToggleNPCs", 0, 28 + optionWidth + 8, 89, optionWidth},
        {"CycleOpponentVisibility", 0, 28 + 2 * (optionWidth + 8), 89, optionWidth},
        {"CycleGalaxySize", 0, 28 + 3 * (optionWidth + 8), 89, optionWidth},
    };
    for (const Place& p : places) {
        const int i = t.find(p.command, p.value);
        ASSERT_GE(i, 0) << p.command << " " << p.value;
        EXPECT_DOUBLE_EQ(u.ButtonXAR[size_t(i)], p.x) << p.command << " " << p.value;
        EXPECT_DOUBLE_EQ(u.ButtonYAR[size_t(i)], p.y) << p.command << " " << p.value;
        EXPECT_DOUBLE_EQ(u.ButtonWidthAR[size_t(i)], p.width) << p.command << " " << p.value;
    }
    // The start button takes the confirm corner.
    const int start = t.find("StartBlocked");
    ASSERT_GE(start, 0);
    EXPECT_DOUBLE_EQ(u.ButtonXAR[size_t(start)] + u.ButtonWidthAR[size_t(start)], 1280 - 12);
    // The right emblem stands 8 left of it rather than under it.
    EXPECT_DOUBLE_EQ(u.LobbyEmblemRightX + u.LobbyEmblemSize + 8, u.ButtonXAR[size_t(start)]);
}

TEST(LobbyLayout, ARaceColumnBelow560OrAShortListHidesTheArt) {
    // 941 wide: the column is floor(917 x 0.61) = 559.  1280 x 480: 330 would be needed.
    for (auto [w, h] : {std::pair{941, 720}, std::pair{1280, 440}}) {
        LobbyGame t(w, h);
        t.hostSeat();
        t.layout();
        const obj_UIController& u = t.ui();
        EXPECT_FALSE(u.LobbyRepresentativeVisible) << w << "x" << h;
        EXPECT_DOUBLE_EQ(u.LobbyRaceNameWidth, u.LobbyRaceWidth - 16);
        EXPECT_DOUBLE_EQ(u.LobbyRaceListBottom, u.LobbyDetailY - 32);
        EXPECT_DOUBLE_EQ(u.LobbyAlternateWidth, 0);
        t.frame();
        EXPECT_FALSE(t.drew("REPRESENTATIVE"));
        EXPECT_FALSE(t.drew("CIVILIZATION"));
        EXPECT_TRUE(t.drew("RACE"));
    }
    LobbyGame wide(943, 720);
    wide.hostSeat();
    wide.layout();
    EXPECT_DOUBLE_EQ(wide.ui().LobbyRaceWidth, 560);
    EXPECT_TRUE(wide.ui().LobbyRepresentativeVisible);
}

TEST(LobbyLayout, TheStartButtonFollowsTheStartRule) {
    struct Case {
        const char* name;
        bool npcs, ready, loaded, secondSeatAway;
        const char* command;
        const char* label;
    } cases[] = {
        {"one human, NPCs off", false, true, false, false, "StartBlocked", "Start (waiting)"},
        {"one human, NPCs on, not ready", true, false, false, false, "StartBlocked",
         "Start (waiting)"},
        {"one ready human, NPCs on", true, true, false, false, "StartGame", "Start [F7]"},
        {"a saved human seat away", true, true, true, true, "StartBlocked", "Resume (waiting)"},
        {"every saved human back and ready", true, true, true, false, "StartGame", "Resume [F7]"},
    };
    for (const Case& k : cases) {
        LobbyGame t;
        t.hostSeat();
        t.s().NPCsEnabled = k.npcs;
        t.s().LobbyReadyAR[0] = k.ready;
        if (k.loaded) {
            t.s().LoadedCampaign = true;
            t.c().CampaignIDHigh = 9;
            t.s().RosterPlayerCount = 2;
            t.s().PlayerIdentityKindAR[0] = t.s().PlayerIdentityKindAR[1] = 1;
            t.s().ConnectedAR[1] = !k.secondSeatAway;
            t.s().LobbyReadyAR[1] = true;
        }
        t.layout();
        const int i = t.find(k.command);
        ASSERT_GE(i, 0) << k.name;
        EXPECT_EQ(t.ui().ButtonLabelAR[size_t(i)], k.label) << k.name;
        // A resumed campaign shows the plain lobby: no colours and no options there.
        EXPECT_EQ(t.find("OpenColorSelect") >= 0, !k.loaded) << k.name;
        EXPECT_EQ(t.find("ToggleNPCs") >= 0, !k.loaded) << k.name;
    }
}

TEST(LobbyLayout, ASeatedClientSeesTheHostsOptionsGreyedAndNoStart) {
    LobbyGame t;
    t.s().NetworkMode = 2;
    t.c().LocalPlayerID = 2;
    t.seat(1, "Bo");
    t.s().TurnTimeLimitDays = 3;
    t.s().NPCsEnabled = false;
    t.s().OpponentVisibilityMode = 2;
    t.s().GameSectorWidth = 7;
    t.layout();
    const obj_UIController& u = t.ui();
    const std::vector<std::pair<double, std::string>> want = {
        {101, "Time: 3 Days"}, {102, "NPCs: OFF"}, {103, "Friendly"}, {104, "Galaxy: 7x7"}};
    for (const auto& [code, label] : want) {
        const int i = t.find("Disabled", code);
        ASSERT_GE(i, 0) << code;
        EXPECT_EQ(u.ButtonLabelAR[size_t(i)], label);
        EXPECT_DOUBLE_EQ(u.ButtonYAR[size_t(i)], 36 + 53);
    }
    EXPECT_LT(t.find("StartBlocked"), 0);
    EXPECT_LT(t.find("StartGame"), 0);
    // Without a start corner the client's Ready spans the control column.
    const int ready = t.find("ToggleLobbyReady");
    ASSERT_GE(ready, 0);
    EXPECT_DOUBLE_EQ(u.ButtonWidthAR[size_t(ready)], 438);
}

TEST(LobbyLayout, AnOpenColourPickerKeepsOnlyTheRolesAndItsTwoButtons) {
    LobbyGame t;
    t.hostSeat();
    t.c().ColorSelectOpen = true;
    t.layout();
    const std::vector<std::string> cmds = t.commands();
    for (const char* gone : {"ToggleLobbyReady", "CycleTurnTimeLimit", "StartBlocked", "StartGame",
                             "GalaxyOptionsHelp"})
        EXPECT_EQ(std::count(cmds.begin(), cmds.end(), gone), 0) << gone;
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "OpenColorSelect"), 3);
    EXPECT_GE(t.find("ColorApply"), 0);
    EXPECT_GE(t.find("ColorCancel"), 0);
    const obj_UIController& u = t.ui();
    EXPECT_DOUBLE_EQ(u.ColorSwatchX, 810);
    // Below the role buttons, with room for the role's name: its own place lies on them.
    EXPECT_DOUBLE_EQ(u.ColorSwatchY, 373.0 + 30 + 30);
    EXPECT_DOUBLE_EQ(u.ColorSwatchWidth, (454.0 - 16) / 9);
    EXPECT_DOUBLE_EQ(u.ColorPreviewX, 802 + 454 * 0.5);
}

TEST(LobbyLayout, TheSeatlessHostInPlayGetsZoomRestartAndNoLobbyControls) {
    LobbyGame t;
    t.s().NetworkMode = 1;
    t.s().HostPlayerSlot = -1;
    t.s().SessionPhase = 1;
    t.c().SessionPhase = 1;
    t.layout();
    const std::vector<std::string> want = {"ZoomIn", "ZoomOut", "RestartGame"};
    EXPECT_EQ(t.commands(), want);
}

TEST(LobbyLayout, ATakenPortIsNamedAndItsRetryOfferedAtEveryWindowSize) {
    struct Size {
        int width, height, menu, text;
    };
    const Size sizes[] = {{1024, 768, 1, 1},  {1280, 720, 1, 0},  {1280, 720, 2, 2},
                          {1920, 1080, 1, 1}, {1920, 1080, 2, 1}, {3840, 2160, 2, 2}};
    const std::string why =
        "TCP port 6510 is in use on this PC: other computers cannot join. Close what uses it, "
        "then retry.";
    for (bool restored : {false, true}) {
        for (const Size& z : sizes) {
            SCOPED_TRACE(std::to_string(z.width) + "x" + std::to_string(z.height) + " menu " +
                         std::to_string(z.menu) + (restored ? " restored" : " new"));
            LobbyGame t(z.width, z.height);
            t.ui().MenuSize = z.menu;
            t.ui().TextSize = z.text;
            t.hostSeat();
            if (restored) {
                t.s().LoadedCampaign = true;
                t.c().CampaignIDHigh = 9;
            }
            // Another program holds the port as the host opens it.
            t.t->platform.sockets_.takePort(true);
            ASSERT_FALSE(networkHostListen(t.g, 4));
            t.layout();
            const obj_UIController& u = t.ui();
            const int retry = t.find("RetryHostPort");
            ASSERT_GE(retry, 0);
            EXPECT_EQ(u.ButtonLabelAR[size_t(retry)], "Retry TCP port 6510");
            for (size_t i = 0; i < u.ButtonCommandAR.size(); ++i) {
                EXPECT_GE(u.ButtonXAR[i], 0) << u.ButtonCommandAR[i];
                EXPECT_LE(u.ButtonXAR[i] + u.ButtonWidthAR[i], u.GUIWidth) << u.ButtonCommandAR[i];
                EXPECT_LE(u.ButtonYAR[i] + u.ButtonHeight, u.GUIHeight) << u.ButtonCommandAR[i];
                for (size_t k = i + 1; k < u.ButtonCommandAR.size(); ++k) {
                    const bool apart = u.ButtonXAR[i] + u.ButtonWidthAR[i] <= u.ButtonXAR[k] ||
                                       u.ButtonXAR[k] + u.ButtonWidthAR[k] <= u.ButtonXAR[i] ||
                                       u.ButtonYAR[i] + u.ButtonHeight <= u.ButtonYAR[k] ||
                                       u.ButtonYAR[k] + u.ButtonHeight <= u.ButtonYAR[i];
                    EXPECT_TRUE(apart) << u.ButtonCommandAR[i] << " over " << u.ButtonCommandAR[k];
                }
            }
            t.frame();
            EXPECT_TRUE(t.drew(why));

            // The port comes free; the retry through the input chain opens it.
            t.t->platform.sockets_.takePort(false);
            ScriptedInput& in = t.t->platform.input_;
            // Window pixels of a point inside the button.
            in.click((u.ButtonXAR[size_t(retry)] + 4) * z.width / u.GUIWidth,
                     (u.ButtonYAR[size_t(retry)] + 4) * z.height / u.GUIHeight);
            (void)t.inputFrame();
            EXPECT_GE(t.s().ServerSocket, 0) << t.c().OrderStatus;
            EXPECT_EQ(t.c().OrderStatus, "TCP port 6510 is open; other computers can join now.");
            t.layout();
            EXPECT_LT(t.find("RetryHostPort"), 0);
            t.frame();
            EXPECT_FALSE(t.drew(why));
        }
    }
}

TEST(LobbyScreen, TheTitleLineNamesOnlyFourSeatsOfAFriendlyDirectoryLobby) {
    LobbyGame t;
    obj_ServerController& s = t.s();
    s.DirectoryClientActive = s.DirectoryClientInLobby = s.DirectoryClientSnapshotReady = true;
    s.DirectoryClientLobbyName = "Rim";
    s.DirectoryClientReadyCount = 2;
    s.DirectoryClientRosterCount = 6;
    s.DirectoryClientPlayerNameAR = {"A", "B", "C", "D", "E", "F"};
    s.DirectoryClientVisibility = 2;
    EXPECT_EQ(lobbyTitleLine(t.g), "GAME LOBBY / Rim / 2 ready of 6 / A / B / C / D");
    s.DirectoryClientVisibility = 1;
    EXPECT_EQ(lobbyTitleLine(t.g), "GAME LOBBY / Rim / 2 ready of 6");
}

TEST(LobbyScreen, TheFullLobbyDrawsItsHeadingsRowsAndEmblemsOfTheChosenRace) {
    LobbyGame t;
    t.hostSeat();
    t.s().GalaxyName = "Vega";
    t.c().LobbyRaceID = 4;  // Dorvani, row 3
    t.layout();
    EXPECT_EQ(t.c().RaceChoiceIndex, 3);
    const GuiFrameReport r = t.frame();
    EXPECT_EQ(r.panel, "Lobby");
    EXPECT_TRUE(t.drew("GAME LOBBY / Vega / Opponent names and human/NPC status stay hidden."));
    t.expectInOrder({"RACE", "REPRESENTATIVE", "Bastari", "Dorvani", "Ironbound", "CIVILIZATION",
                     "SELECTED RACE", "Dorvani / " + scr_RaceAbilityLabel(t.g, 3)});
    // The lore paragraph under the colour buttons, while the colour menu is closed.
    EXPECT_TRUE(std::any_of(t.d.log.begin(), t.d.log.end(), [](const std::string& l) {
        return l.find("The Dorvani are") != std::string::npos;
    }));
    EXPECT_FALSE(t.drew("TST"));
    // The chosen row's bar, across its half of the name column, in its own green.
    const double rowH = (413.0 - 162) / 11;
    const std::vector<std::string> bar =
        t.lines("fill 24," + drawNum(162 + 3 * rowH) + " " + drawNum(24 + 237.0 / 2) + "," +
                drawNum(162 + 4 * rowH));
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_NE(bar[0].find("#1C694C"), std::string::npos);
    EXPECT_FALSE(t.lines("sprite spr_RaceMenuEmblems f6 ").empty());
    EXPECT_FALSE(t.lines("sprite spr_RaceMenuEmblems f7 ").empty());
    // The race's art frame in the large box, the other strip's in the small one.
    EXPECT_FALSE(t.lines("sprite spr_RaceRepresentatives f3 ").empty());
    EXPECT_FALSE(t.lines("sprite spr_RaceCivilizations f3 ").empty());
}

// The title line keeps clear of the back corner, the "?" and the quick Menu at both layouts
// and menu sizes: the host's lobby, the colour menu (Cancel) and a directory lobby (Back).
TEST(LobbyScreen, TheTitleLineStandsClearOfTheCornerButtons) {
    enum Kind { Host, Colours, Directory };
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1280, 720}, {1024, 768}}) {
        for (int menu : {1, 2}) {
            for (Kind kind : {Host, Colours, Directory}) {
                const std::string at = std::to_string(w) + "x" + std::to_string(h) + " menu " +
                                       std::to_string(menu) + " kind " + std::to_string(kind);
                LobbyGame t(w, h);
                t.ui().MenuSize = menu;
                if (kind == Directory) {
                    obj_ServerController& s = t.s();
                    s.NetworkMode = 2;
                    s.DirectoryClientActive = s.DirectoryClientInLobby = true;
                    s.DirectoryClientSnapshotReady = true;
                    s.DirectoryClientLobbyName = "A long lobby name for the title line";
                    s.DirectoryClientViewerSeat = 0;
                    s.DirectoryClientRaceAR = {3};
                } else {
                    t.hostSeat();
                    t.s().GalaxyName = "Vega";
                }
                if (kind == Colours) scr_ClientCommand(t.g, "OpenColorSelect", 0);
                t.layout();
                t.frame();
                const std::string title = lobbyTitleLine(t.g);
                const int line = t.position(title);
                ASSERT_GE(line, 0) << at;
                double x = 0, y = 0, sx = 0, sy = 0;
                int size = 0;
                const std::string& l = t.d.log[size_t(line)];
                ASSERT_EQ(std::sscanf(l.c_str() + l.find("\" at ") + 5, "%lf,%lf s%lf,%lf", &x, &y,
                                      &sx, &sy),
                          4)
                    << l;
                ASSERT_EQ(std::sscanf(l.c_str() + l.find('@') + 1, "%d", &size), 1) << l;
                // The recording back end's metrics: half the size per character, the size high.
                const double right = x + double(title.size()) * size * 0.5 * sx;
                const double bottom = y + size * sy;
                const obj_UIController& u = t.ui();
                for (size_t i = 0; i < u.ButtonCommandAR.size(); ++i) {
                    if (u.ButtonWidthAR[i] <= 0) continue;
                    const double bx = u.ButtonXAR[i], by = u.ButtonYAR[i];
                    const bool apart = bx >= right || bx + u.ButtonWidthAR[i] <= x ||
                                       by >= bottom || by + u.ButtonHeight <= y;
                    EXPECT_TRUE(apart) << at << ": " << u.ButtonLabelAR[i];
                }
                const ReaderQuickRects q = readerQuickRectsFor(u);
                EXPECT_TRUE(q.menuX >= right || q.menuY >= bottom || q.menuY + q.height <= y)
                    << at << ": quick Menu";
            }
        }
    }
}

TEST(LobbyScreen, ThePlainLobbyListsEverySeatWithItsReadyState) {
    LobbyGame t;
    t.hostSeat();
    t.c().CampaignIDHigh = 9;
    t.s().LoadedCampaign = true;
    t.seat(1, "Bo");
    t.c().SubmittedAR[1] = true;
    t.layout();
    EXPECT_FALSE(t.ui().LobbyLayoutActive);
    t.frame();
    t.expectInOrder({"GAME LOBBY", "When every connected player is Ready, select Start.",
                     "Time: 24 Hours  /  NPCs: ON  /  Visibility: Anonymous", "Ann / CHOOSING",
                     "Bo / READY"});
}

TEST(ColourMenu, TheEmblemFrameFollowsTheSeatsSelectableRace) {
    LobbyGame t;
    EXPECT_EQ(scr_SelectedRaceEmblemFrame(t.g), -1);  // no seat
    t.hostSeat();
    t.c().PlayerRaceIDAR[0] = 0;
    t.c().LobbyRaceID = 5;
    EXPECT_EQ(scr_SelectedRaceEmblemFrame(t.g), 8);
    t.c().PlayerRaceIDAR[0] = 21;
    EXPECT_EQ(scr_SelectedRaceEmblemFrame(t.g), 40);
    t.c().PlayerRaceIDAR[0] = t.c().RaceIDAR[21];  // the test race is not selectable
    EXPECT_EQ(scr_SelectedRaceEmblemFrame(t.g), -1);
}

// The race picked in the lobby is the emblem pair on the wide command buttons once the round
// runs ("Submit Orders [Enter]" among them) and on the victory overlay, whose two buttons are
// then the only ones drawn (its layer takes every tap).
TEST(ColourMenu, TheChosenRacesEmblemsShowOnTheCommandButtonsAndTheVictoryOverlay) {
    LobbyGame t;
    // A face as narrow as the program's own: "Submit Orders [Enter]" leaves its 240-unit button
    // room for an emblem at each end.
    t.d.charWidth = 0.3;
    t.hostSeat();
    scr_ClientCommand(t.g, "LobbyChooseRace", 3);
    t.layout();
    EXPECT_EQ(t.ui().SelectedRaceEmblemFrame, 6);

    // The round begins; the seat's mirror row names no race yet, so the lobby choice holds.
    t.s().SessionPhase = 1;
    t.c().SessionPhase = 1;
    t.layout();
    t.frame();
    ASSERT_TRUE(t.drew("Submit Orders [Enter]"));
    std::vector<std::string> got;
    const auto emblems = [&] {
        for (const std::string& l : t.d.log)
            if (l.rfind("sprite spr_RaceMenuEmblems", 0) == 0) got.push_back(l);
    };
    emblems();
    // The submit button (1024,678, 240 by 30) carries the pair at its two ends.
    EXPECT_TRUE(t.drew("Submit Orders [Enter]"));
    EXPECT_NE(std::find(got.begin(), got.end(),
                        "sprite spr_RaceMenuEmblems f6 at 1055,693 s0.086,0.086 r0 #FFFFFF a1"),
              got.end());
    got.push_back("-- victory");
    t.c().VictoryOpen = true;
    t.c().VictoryRound = 12;
    t.layout();
    t.frame();
    emblems();

    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/race_emblems_frame.txt");
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    std::ostringstream shown;
    for (const std::string& l : got) shown << l << "\n";
    EXPECT_EQ(got, expected) << shown.str();
}

TEST(ColourMenu, ArrowsStepTheChoiceAndAGeneratedMainColourStaysUntilASwatch) {
    struct Case {
        int from;
        Key key;
        int want;
    } cases[] = {
        {10, Key::Left, 10}, {9, Key::Left, 8},  {10, Key::Right, 8},
        {0, Key::Left, 0},   {8, Key::Right, 8}, {4, Key::Right, 5},
    };
    for (const Case& k : cases) {
        LobbyGame t;
        t.hostSeat();
        t.c().PlayerPaletteAR[0] = k.from;
        scr_ClientCommand(t.g, "OpenColorSelect", 0);
        ASSERT_TRUE(t.c().ColorSelectOpen);
        ASSERT_EQ(t.c().ColorChoiceAR[0], k.from);
        t.t->platform.input_.press(k.key);
        (void)t.inputFrame();
        EXPECT_EQ(t.c().ColorChoiceAR[0], k.want) << k.from;
    }
}

TEST(ColourMenu, EnterAppliesButAltEnterDoesNotAndEscCancels) {
    LobbyGame t;
    t.hostSeat();
    scr_ClientCommand(t.g, "OpenColorSelect", 0);
    ScriptedInput& in = t.t->platform.input_;
    in.hold(Key::Alt);
    in.press(Key::Enter);
    for (const InputSent& s : t.inputFrame()) EXPECT_NE(s.what, "ColorApply");
    EXPECT_TRUE(t.c().ColorSelectOpen);
    in.hold(Key::Alt, false);
    in.press(Key::Esc);
    (void)t.inputFrame();
    EXPECT_FALSE(t.c().ColorSelectOpen);
}

TEST(ColourMenu, ATapOnASwatchChoosesItAndOtherButtonsAreIgnored) {
    LobbyGame t;
    t.hostSeat();
    scr_ClientCommand(t.g, "OpenColorSelect", 1);
    t.layout();
    const obj_UIController& u = t.ui();
    ScriptedInput& in = t.t->platform.input_;
    in.click(u.ColorSwatchX + 6.5 * u.ColorSwatchWidth, u.ColorSwatchY + 10);
    (void)t.inputFrame();
    EXPECT_EQ(t.c().ColorChoiceAR[1], 6);
    // The "?" of the galaxy help is hidden while the menu is open; a role button answers.
    const int minor2 = t.find("OpenColorSelect", 2);
    ASSERT_GE(minor2, 0);
    in.nextFrame();
    in.click(u.ButtonXAR[size_t(minor2)] + 4, u.ButtonYAR[size_t(minor2)] + 4);
    (void)t.inputFrame();
    EXPECT_EQ(t.c().ColorChoiceRole, 2);
    EXPECT_EQ(t.c().ColorChoiceAR[1], 6);
}

// At every window size and menu size: the strip and the role's name above it lie on no button,
// and a tap on a swatch's lower half chooses the swatch without switching the role.
TEST(ColourMenu, TheSwatchStripStandsClearOfEveryButtonAndATapAnywhereOnItChooses) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1280, 720}, {1024, 768}, {1920, 1080}}) {
        for (int menu : {1, 2}) {
            const std::string at =
                std::to_string(w) + "x" + std::to_string(h) + " menu " + std::to_string(menu);
            LobbyGame t(w, h);
            t.ui().MenuSize = menu;
            t.hostSeat();
            scr_ClientCommand(t.g, "OpenColorSelect", 1);
            t.layout();
            const obj_UIController& u = t.ui();
            const double left = u.ColorSwatchX, right = left + 9 * u.ColorSwatchWidth;
            const double top = u.ColorSwatchY - 22, bottom = u.ColorSwatchY + 26;
            for (size_t i = 0; i < u.ButtonCommandAR.size(); ++i) {
                const double bx = u.ButtonXAR[i], by = u.ButtonYAR[i];
                if (u.ButtonWidthAR[i] <= 0) continue;
                const bool apart = bx >= right || bx + u.ButtonWidthAR[i] <= left || by >= bottom ||
                                   by + u.ButtonHeight <= top;
                EXPECT_TRUE(apart) << at << ": " << u.ButtonLabelAR[i];
            }
            // The strip still ends above the detail band.
            EXPECT_LE(bottom, u.LobbyDetailY - 8) << at;
            ScriptedInput& in = t.t->platform.input_;
            // The pointer is in window pixels; the layout in GUI units.
            const double px = double(w) / u.GUIWidth;
            in.click((left + 4.5 * u.ColorSwatchWidth) * px, (u.ColorSwatchY + 24) * px);
            (void)t.inputFrame();
            EXPECT_EQ(t.c().ColorChoiceAR[1], 4) << at;
            EXPECT_EQ(t.c().ColorChoiceRole, 1) << at;
        }
    }
}

// The ship's dark box takes in the whole race picture, so no emblem is left cut in two.
TEST(ColourMenu, TheShipsBoxCoversTheRacePictureWhole) {
    LobbyGame t;
    t.hostSeat();
    scr_ClientCommand(t.g, "OpenColorSelect", 0);
    t.layout();
    t.frame();
    double px = 0, py = 0, sx = 0, sy = 0;
    const std::vector<std::string> picture = t.lines("sprite spr_RaceLobbyPreview ");
    ASSERT_EQ(picture.size(), 1u);
    ASSERT_EQ(
        std::sscanf(picture[0].c_str(), "sprite spr_RaceLobbyPreview f%*d at %lf,%lf s%lf,%lf", &px,
                    &py, &sx, &sy),
        4);
    const std::vector<std::string> boxes = t.lines("fill ");
    double l = 0, tp = 0, r = 0, b = 0;
    bool found = false;
    for (const std::string& line : boxes) {
        if (line.find("#000000 a0.86") == std::string::npos) continue;
        found = std::sscanf(line.c_str(), "fill %lf,%lf %lf,%lf", &l, &tp, &r, &b) == 4;
    }
    ASSERT_TRUE(found);
    EXPECT_LE(l, px);
    EXPECT_LE(tp, py);
    EXPECT_GE(r, px + 400 * sx - 0.01);
    EXPECT_GE(b, py + 220 * sy - 0.01);
    // Still inside the identity area: the right column less 24 units, above the role buttons.
    const obj_UIController& u = t.ui();
    EXPECT_GE(l, u.LobbyRightX + 24 - 0.01);
    EXPECT_LE(r, u.LobbyRightX + u.LobbyRightWidth - 24 + 0.01);
    EXPECT_LE(b, u.LobbyColorButtonY - 6 + 0.01);
}

TEST(ColourMenu, TheOpenMenuDrawsNineSwatchesWithTheChoiceOutlined) {
    LobbyGame t;
    t.hostSeat();
    scr_ClientCommand(t.g, "OpenColorSelect", 0);
    scr_ClientCommand(t.g, "ColorChoose", 3);
    t.layout();
    t.frame();
    EXPECT_TRUE(t.drew("Main color"));
    const obj_UIController& u = t.ui();
    const double x = u.ColorSwatchX + 3 * u.ColorSwatchWidth;
    EXPECT_EQ(t.lines("rect " + drawNum(x) + "," + drawNum(u.ColorSwatchY)).size(), 1u);
    EXPECT_TRUE(t.drewSprite("spr_Ship_SC1") || t.drewSprite("spr_Paint_Ship_SC1"));
}

TEST(LobbyInput, ATapOnARaceRowChoosesItsTableRow) {
    LobbyGame t;
    t.hostSeat();
    t.layout();
    const obj_UIController& u = t.ui();
    ScriptedInput& in = t.t->platform.input_;
    in.click(u.LobbyRaceX + 20, u.LobbyRaceY + 4.5 * u.LobbyRaceRowHeight);
    const std::vector<InputSent> sent = t.inputFrame();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].what, "LobbyChooseRace");
    EXPECT_EQ(sent[0].value, 4);
    EXPECT_EQ(t.c().RaceChoiceIndex, 4);
    EXPECT_EQ(t.c().LobbyRaceID, 5);
}

// In two columns the names keep their font's size, so the text size changes them, and a tap
// in the second column picks the row drawn there.
TEST(LobbyLayout, TheRaceListRunsIntoTwoColumnsAtItsFontsSizeAndATapFindsTheRowDrawn) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1280, 720}, {1024, 768}}) {
        const std::string at = std::to_string(w) + "x" + std::to_string(h);
        LobbyGame t(w, h);
        t.hostSeat();
        std::vector<std::string> fonts;
        for (int step = 0; step < 3; ++step) {
            t.layout();
            t.frame();
            const int line = t.position("Unity");
            ASSERT_GE(line, 0) << at;
            const std::string& l = t.d.log[size_t(line)];
            EXPECT_NE(l.find(" s1,1 "), std::string::npos) << at << ": " << l;
            fonts.push_back(l.substr(l.find('@')));
            scr_ClientCommand(t.g, "TextSize");
        }
        // Medium, Large, then Small: three sizes.
        EXPECT_NE(fonts[0], fonts[1]) << at;
        EXPECT_NE(fonts[1], fonts[2]) << at;
        EXPECT_NE(fonts[0], fonts[2]) << at;

        const obj_UIController& u = t.ui();
        ASSERT_EQ(u.LobbyRaceColumns, 2) << at;
        const int row = u.LobbyRaceRowsPerColumn + 3;
        const LobbyRaceCell cell = uiLobbyRaceCell(u, row);
        EXPECT_GT(cell.x, u.LobbyRaceX) << at;
        EXPECT_LE(cell.x + cell.width, u.LobbyRaceTextRight + 0.01) << at;
        ScriptedInput& in = t.t->platform.input_;
        in.click(cell.x + cell.width / 2, cell.y + cell.height / 2);
        (void)t.inputFrame();
        EXPECT_EQ(t.c().RaceChoiceIndex, u.LobbyRaceIndexAR[size_t(row)]) << at;
    }
}

TEST(LobbyLayout, ADirectoryLobbysControlsTakeTheOptionRowTheExitsAndTheReadyPlace) {
    // A non-creator's list, as the directory screens build it: every option greyed.
    LobbyGame t;
    obj_ServerController& s = t.s();
    s.DirectoryClientActive = s.DirectoryClientInLobby = s.DirectoryClientSnapshotReady = true;
    s.DirectoryClientViewerSeat = 1;
    s.DirectoryClientRaceAR = {3, 9};
    t.layout();
    obj_UIController& u = t.ui();
    ASSERT_TRUE(u.LobbyLayoutActive);
    EXPECT_EQ(t.c().RaceChoiceIndex, 8);  // the viewer seat's race, not the client's own
    uiButtonClear(u);
    uiButtonAdd(u, "DirectoryReady", "Not Ready - Ready Up", 0, 0, 0, 0);
    uiButtonAdd(u, "DirectoryLeave", "Leave Galaxy", 0, 0, 0, 0);
    for (double code : {101, 102, 103, 104, 105, 106, 107, 109})
        uiButtonAdd(u, "Disabled", "option", code, 0, 0, 0);
    uiButtonAdd(u, "Disabled", "Start (creator only)", 108, 0, 0, 0);
    inlineLobbyPlacementStep(t.g);
    const double w = (1256.0 - 32 - 7 * 8) / 8;
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_DOUBLE_EQ(u.ButtonXAR[2 + k], 28 + double(k) * (w + 8)) << k;
        EXPECT_DOUBLE_EQ(u.ButtonYAR[2 + k], 89) << k;
        EXPECT_DOUBLE_EQ(u.ButtonWidthAR[2 + k], w) << k;
    }
    EXPECT_DOUBLE_EQ(u.ButtonXAR[1], 1268 - 16 - 200);
    EXPECT_DOUBLE_EQ(u.ButtonYAR[1], 36 + 94);
    EXPECT_DOUBLE_EQ(u.ButtonXAR[0], 810);
    EXPECT_DOUBLE_EQ(u.ButtonYAR[0], u.LobbyDetailY - 38);
    EXPECT_DOUBLE_EQ(u.ButtonWidthAR[0], (438.0 - 8) / 2);
    // The greyed start is no option: it waits for its corner.
    EXPECT_DOUBLE_EQ(u.ButtonWidthAR[10], 0);
}

TEST(LobbyVerbsOnScreen, TheSwappedPictureReturnsToTheRepresentativeOnANewRace) {
    LobbyGame t;
    t.hostSeat();
    t.layout();
    scr_ClientCommand(t.g, "LobbySwapArt");
    t.layout();
    EXPECT_TRUE(t.ui().LobbyArtShowingCivilization);
    t.frame();
    t.expectInOrder({"CIVILIZATION", "REPRESENTATIVE"});
    scr_ClientCommand(t.g, "LobbyCycleRace", 1);
    t.layout();
    EXPECT_FALSE(t.ui().LobbyArtShowingCivilization);
    // With the colour menu open the swap is refused.
    scr_ClientCommand(t.g, "LobbySwapArt");
    scr_ClientCommand(t.g, "OpenColorSelect", 0);
    scr_ClientCommand(t.g, "LobbySwapArt");
    EXPECT_TRUE(t.ui().LobbyArtShowingCivilization);
}

TEST(LobbyVerbsOnScreen, ARandomRaceIsSelectableAndTheHighlightFollowsIt) {
    LobbyGame t;
    t.hostSeat();
    t.s().LobbyReadyAR[0] = true;
    t.c().SubmittedAR[0] = true;
    scr_ClientCommand(t.g, "RaceRandom");
    t.layout();
    const obj_ClientController& c = t.c();
    const int row = c.RaceChoiceIndex;
    ASSERT_GE(row, 0);
    ASSERT_LT(row, 21);
    EXPECT_EQ(c.RaceIDAR[size_t(row)], c.LobbyRaceID);
    EXPECT_FALSE(t.s().LobbyReadyAR[0]);
    EXPECT_EQ(c.OrderStatus.rfind("Random race selected: ", 0), 0u);
}
