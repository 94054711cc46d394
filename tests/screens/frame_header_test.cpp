/*
 * Checks the header text at the top of a frame, both as strings returned by frameSessionLine and
 * frameRosterLine and as text that a full frame() draws. Each test builds a ScreensGame, sets
 * session, client and UI fields by hand, and compares the result with exact wording. The table
 * tests build a new game for every row, so no state carries over between rows. The last two tests
 * read the draw log to find the x position at which the session line starts.
 */
#include "screens/frame_header.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "screens/reader/reader_draw.h"
#include "screens_fixture.h"
#include "sim/world_state.h"
#include "ui/layout_pass.h"

namespace {

TEST(FrameHeader, AnOfflineDraftShowsTheLastHostAndThePlayersNameEraAndRace) {
    ScreensGame t;
    // Mode 4 reads as an offline draft even in session phase 0, which the second expectation
    // depends on; in the default mode, phase 0 would read as the main menu.
    t.s().NetworkMode = 4;
    t.s().HostAddress = "10.0.0.5";
    t.s().HostPort = 6510;
    t.c().SessionPhase = 1;
    // Player ids count from 1 and the arrays from 0, so id 1 reads index 0 here and id 3 reads
    // PlayerNameAR[2] further down.
    t.c().LocalPlayerID = 1;
    t.seat(0, "Ann");
    t.c().PlayerEraAR[0] = 2;
    t.c().PlayerRaceIDAR[0] = 1;
    const int race = scr_RaceIndexFromLibrary(t.c(), 1);
    // A negative index means the race was not found; stopping here keeps it from being cast to a
    // huge size_t in the next lookup.
    ASSERT_GE(race, 0);
    const std::string raceName = t.c().RaceNameAR[size_t(race)];
    ASSERT_FALSE(raceName.empty());
    EXPECT_EQ(frameSessionLine(t.g),
              "OFFLINE DRAFT / Last host 10.0.0.5:6510 / Build 30 / Ann / Era 2 / " + raceName);

    // In the lobby phase there is no era yet; a race id the table lacks adds nothing.
    t.c().SessionPhase = 0;
    t.c().PlayerRaceIDAR[0] = 77;
    EXPECT_EQ(frameSessionLine(t.g), "OFFLINE DRAFT / Last host 10.0.0.5:6510 / Build 30 / Ann");
    // A local id beyond the galaxy's players keeps only the name.
    t.c().LocalPlayerID = 3;
    t.c().SessionPhase = 1;
    t.c().PlayerNameAR[2] = "Cy";
    EXPECT_EQ(frameSessionLine(t.g), "OFFLINE DRAFT / Last host 10.0.0.5:6510 / Build 30 / Cy");

    // The header draws the three lines; the status is cut off by nothing here.
    t.c().LocalPlayerID = 1;
    t.c().PlayerRaceIDAR[0] = 1;
    t.c().TurnNumber = 6;
    t.c().OrderStatus = "Draft saved.";
    t.frame();
    EXPECT_TRUE(t.drew("ROUND 6"));
    // The seat reads offline because the phase is 1 and ConnectedAR[0] was not set.
    EXPECT_TRUE(t.drew("Ann [offline]  "));
    EXPECT_TRUE(t.drew("Draft saved."));
}

// Conditions overlap, so their order matters: mode 1 alone gives the local host line, but an
// active directory, or a socket together with the LAN choice, must be recognised before it.
TEST(FrameHeader, SessionLineByModeFirstTrueRowWins) {
    struct Case {
        const char* line;
        std::function<void(ScreensGame&)> setUp;
    };
    const Case cases[] = {
        {"MAIN MENU / Build 30", [](ScreensGame&) {}},
        {"SERVER DIRECTORY / TCP 6510 / Build 30",
         [](ScreensGame& t) {
             t.s().NetworkMode = 1;
             t.s().DirectoryHostActive = true;
         }},
        {"HOSTING LAN 192.168.1.20:6510 / Build 30",
         [](ScreensGame& t) {
             t.s().NetworkMode = 1;
             t.s().ServerSocket = 4;
             t.s().HostModeChoice = 1;
         }},
        {"LOCAL HOST / Build 30", [](ScreensGame& t) { t.s().NetworkMode = 1; }},
        {"CONNECTED 192.168.1.20:6510 / Build 30",
         [](ScreensGame& t) {
             t.s().NetworkMode = 2;
             // This flag is all that separates the connected line from the connecting one; both
             // use mode 2 and the same address.
             t.s().ClientRegistrationConfirmed = true;
         }},
        {"CONNECTING 192.168.1.20:6510 / Build 30", [](ScreensGame& t) { t.s().NetworkMode = 2; }},
        // Not the main menu once the client holds a galaxy in its lobby.
        {"OFFLINE DRAFT / Last host 192.168.1.20:6510 / Build 30",
         [](ScreensGame& t) { t.c().SessionPhase = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScreensGame t;
        t.s().HostAddress = "192.168.1.20";
        t.s().HostPort = 6510;
        // Runs after the shared address and port are set, so a row could override them, and before
        // the line is computed.
        c.setUp(t);
        EXPECT_EQ(frameSessionLine(t.g), c.line);
    }
}

TEST(FrameHeader, RouterLineByPortMapperStateFirstTrueRowWins) {
    // The mapping state does not decide the line alone: state 2 also needs an owned mapping and a
    // public address, and state 0 depends on whether a mapper is available.
    struct Case {
        int state;
        bool owned, available;
        const char* publicAddress;
        const char* line;
    };
    const Case cases[] = {
        {2, true, true, "203.0.113.7", "UPnP HOST 203.0.113.7:6600 (unverified) / Build 30"},
        {2, false, true, "203.0.113.7", "UPnP HOST / Waiting / LAN 192.168.1.20:6510"},
        {2, true, true, "", "UPnP HOST / Waiting / LAN 192.168.1.20:6510"},
        {1, false, true, "", "UPnP HOST / Opening TCP 6510 / Build 30"},
        {3, false, true, "", "UPnP HOST / Port conflict / LAN 192.168.1.20:6510"},
        {4, false, true, "", "UPnP HOST / Gateway unavailable / LAN 192.168.1.20:6510"},
        {0, false, false, "", "UPnP HOST / Gateway unavailable / LAN 192.168.1.20:6510"},
        {5, false, true, "", "UPnP HOST / Mapping failed / LAN 192.168.1.20:6510"},
        {9, false, true, "", "UPnP HOST / Mapping failed / LAN 192.168.1.20:6510"},
        {6, false, true, "", "UPnP HOST / Checking mapping / LAN 192.168.1.20:6510"},
        {10, false, true, "", "UPnP HOST / Checking mapping / LAN 192.168.1.20:6510"},
        {0, false, true, "", "UPnP HOST / Waiting / LAN 192.168.1.20:6510"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScreensGame t;
        t.s().NetworkMode = 1;
        t.s().ServerSocket = 4;
        t.s().HostModeChoice = 1;
        // With the same mode, socket and host choice but without this flag, the line would be the
        // plain LAN one from the test above.
        t.s().HostUPnPEnabled = true;
        t.s().HostAddress = "192.168.1.20";
        t.s().HostPort = 6510;
        t.s().PortMapperMappingState = c.state;
        t.s().PortMapperMappingOwned = c.owned;
        t.s().PortMapperAvailable = c.available;
        t.s().PortMapperPublicAddress = c.publicAddress;
        // Differs from HostPort on purpose of the comparison: the public address must be shown
        // with 6600, while the LAN texts keep 6510.
        t.s().PortMapperMappingExternalPort = 6600;
        EXPECT_EQ(frameSessionLine(t.g), c.line);
    }
    // As this build ships: no port mapper, so router setup reads "Gateway unavailable".
    ScreensGame t;
    t.s().NetworkMode = 1;
    t.s().ServerSocket = 4;
    t.s().HostModeChoice = 1;
    t.s().HostUPnPEnabled = true;
    t.s().HostAddress = "192.168.1.20";
    t.s().HostPort = 6510;
    EXPECT_EQ(frameSessionLine(t.g), "UPnP HOST / Gateway unavailable / LAN 192.168.1.20:6510");
}

TEST(FrameHeader, RosterLineOfASeatedPlayerAndOfAHostWithoutASeat) {
    ScreensGame t;
    t.c().LocalPlayerID = 1;
    t.seat(0, "Ann");
    EXPECT_EQ(frameRosterLine(t.g), "Ann [choosing]  ");
    t.c().SubmittedAR[0] = true;
    EXPECT_EQ(frameRosterLine(t.g), "Ann [ready]  ");
    // From phase 1 on, a missing connection outranks submitted orders: SubmittedAR[0] is still
    // true here, yet the seat reads offline.
    t.c().SessionPhase = 1;
    EXPECT_EQ(frameRosterLine(t.g), "Ann [offline]  ");
    t.c().ConnectedAR[0] = true;
    EXPECT_EQ(frameRosterLine(t.g), "Ann [orders submitted]  ");
    t.c().SubmittedAR[0] = false;
    EXPECT_EQ(frameRosterLine(t.g), "Ann [planning]  ");

    // Without a seat: every human seat (opaque id not 0, 0) in seat order; NPC seats are left
    // out, and the host's own view of a directory lists nobody.
    ScreensGame h;
    h.s().NetworkMode = 1;
    // A slot of -1 leaves the host without a seat, which switches the roster from one player to
    // the list of human seats.
    h.s().HostPlayerSlot = -1;
    h.c().SessionPhase = 1;
    const char* names[] = {"Ann", "Npc", "Bo", "Cy"};
    for (int i = 0; i < 4; ++i) h.seat(i, names[i]);
    // Index 1 is skipped, so Npc keeps the id 0, 0 and stays out of the roster even though it is
    // connected below.
    for (size_t i : {0u, 2u, 3u}) h.c().PlayerOpaqueLowAR[i] = uint32_t(10 + i);
    h.c().PlayerOpaqueHighAR[3] = 5;
    h.c().ConnectedAR = {true, true, true, false};
    // The assignment above leaves only four entries; growing the list again with false values
    // keeps later seat indexes in range.
    h.c().ConnectedAR.resize(225);
    h.c().SubmittedAR[0] = true;
    EXPECT_EQ(frameRosterLine(h.g), "Ann [orders submitted]  Bo [planning]  Cy [offline]  ");
    const GuiFrameReport r = h.frame();
    EXPECT_EQ(r.panel, "DedicatedHostView");
    EXPECT_TRUE(h.drew("Ann [orders submitted]  Bo [planning]  Cy [offline]  "));
    h.s().DirectoryHostActive = true;
    EXPECT_EQ(frameRosterLine(h.g), "");
}

TEST(FrameHeader, TheOrdersReportHidesOnlyABatchAnnouncementFromTheStatus) {
    ScreensGame t;
    t.inPlay();
    t.c().OrderStatus = "Queued 3 batch order(s).";
    t.frame();
    EXPECT_TRUE(t.drew("Queued 3 batch order(s)."));
    // Only the open reader changes between the two frames, so the same status text must vanish
    // because of it. The check needs drew() to see just the newest frame.
    t.ui().ReaderKind = 7;
    t.frame();
    EXPECT_FALSE(t.drew("Queued 3 batch order(s)."));
    t.c().OrderStatus = "Order removed.";
    t.frame();
    EXPECT_TRUE(t.drew("Order removed."));
}

TEST(FrameHeader, TheHeaderStartsRightOfABackButtonAndTheLobbyShowsOnlyTheSessionLine) {
    ScreensGame t;
    uiButtonAdd(t.ui(), "TitleBack", "Back [Esc]", 0, 12, 12, 150);
    t.frame();
    const int at = t.position("MAIN MENU / Build 30");
    ASSERT_GE(at, 0);
    // The start is the button's left edge plus its width plus a gap: 12 + 150 + 12 = 174.
    EXPECT_NE(t.d.log[size_t(at)].find(" at 174,"), std::string::npos) << t.d.log[size_t(at)];

    ScreensGame l;
    l.c().LocalPlayerID = 1;
    l.seat(0, "Ann");
    l.s().NetworkMode = 1;
    l.ui().LobbyLayoutActive = true;
    const GuiFrameReport r = l.frame();
    EXPECT_EQ(r.panel, "Lobby");
    EXPECT_TRUE(l.drew("LOCAL HOST / Build 30 / Ann"));
    EXPECT_FALSE(l.drew("Ann [choosing]  "));
    EXPECT_FALSE(l.drew("ROUND 0"));
}

// A way back in the top-left corner pushes the header right of it, whichever screen put it
// there, so the session line is never drawn under it.
TEST(FrameHeader, TheHeaderStartsRightOfWhateverStandsInTheTopLeftCorner) {
    struct Case {
        const char* what;
        std::function<void(ScreensGame&)> setUp;
        // Computes the expected x from the controls as laid out, so it must be called after the
        // layout passes.
        std::function<double(const obj_UIController&)> start;
    } cases[] = {
        {"nothing", [](ScreensGame&) {}, [](const obj_UIController&) { return 16.0; }},
        {"a fleet being built",
         [](ScreensGame& t) {
             t.c().MoveShipMenuOpen = true;
             t.c().MoveSourceID = 1;
         },
         [](const obj_UIController& ui) {
             for (size_t b = 0; b < ui.ButtonCommandAR.size(); ++b)
                 if (ui.ButtonCommandAR[b] == "CancelDraft")
                     return ui.ButtonXAR[b] + ui.ButtonWidthAR[b] + 12;
             // Reached when no cancel button was laid out; the check that start is above 0 then
             // fails the row.
             return -1.0;
         }},
        {"the orders report", [](ScreensGame& t) { t.ui().ReaderKind = 7; },
         [](const obj_UIController& ui) { return ui.ReaderCloseX + ui.ReaderCloseWidth + 12; }},
        {"the in-game menu", [](ScreensGame& t) { t.ui().ReaderKind = 8; },
         [](const obj_UIController& ui) { return ui.ReaderCloseX + ui.ReaderCloseWidth + 12; }},
    };
    for (int size : {1, 2})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + " at menu size " + std::to_string(size));
            ScreensGame t;
            t.inPlay();
            sixStarMirror(t.c());
            t.ui().MenuSize = size;
            k.setUp(t);
            // Layout has to follow setUp, since the button and close positions that start() reads
            // depend on the menu or reader opened there.
            scr_UpdateLayout(t.g);
            scr_UpdateLayout(t.g);
            scr_ReaderLayout(t.g);
            t.frame();
            const double start = k.start(t.ui());
            ASSERT_GT(start, 0);
            std::string line;
            for (const std::string& l : t.d.log)
                if (l.rfind("text \"LOCAL HOST", 0) == 0) line = l;
            ASSERT_FALSE(line.empty());
            const size_t at = line.rfind(" at ");
            ASSERT_NE(at, std::string::npos);
            // Searching from the end skips any " at " inside the drawn text. Adding 4 steps over
            // that separator, and stod stops at the comma, so "174,20" would give 174.
            EXPECT_DOUBLE_EQ(std::stod(line.substr(at + 4)), start) << line;
        }
}

}  // namespace
