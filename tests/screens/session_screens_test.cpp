// The join, host, campaign-chooser and directory host screens through the real layout pass,
// and their panels drawn by the GUI frame on the recording back end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/session_commands.h"
#include "net/host_address.h"
#include "screens/session/join_mode.h"
#include "screens_fixture.h"
#include "storage/campaign_chooser_state.h"
#include "ui/input_step.h"
#include "ui/layout_pass.h"
#include "ui/ui_fonts.h"

namespace {

// A place not checked: the corner buttons' widths follow their measured labels.
constexpr double kAny = -1;

// One button as the layout pass should leave it. Entries that give no value expect ButtonValueAR
// to hold 0, and entries that give no width skip the width check.
struct Placed {
    std::string command, label;
    double x = 0, y = 0, width = kAny;
    double value = 0;
};

// The side panel of a 1280-wide window: 360 wide from x 920, its top at the header's 80.
constexpr double PX = 920, PY = 80, PW = 360;
// Two columns with 16 units of margin and gap: GridW = (360 - 48) / 2 = 156, Col1 = 936, Col2 =
// 936 + 156 + 16 = 1108. The second column then ends at 1264, 16 short of the window's edge.
constexpr double GridW = (PW - 48) / 2, Col1 = PX + 16, Col2 = PX + 16 + GridW + 16;

// Sets the window height and menu size before any layout runs. A test then sets the server's
// state, calls layout() to fill the button arrays and, if it checks drawing, frame() to fill the
// log.
struct SessionGame : ScreensGame {
    explicit SessionGame(int menuSize = 1, int height = 720) {
        d.height = height;
        ui().MenuSize = menuSize;
    }
    // Two passes: the first one after a resize still pages by the old height.
    void layout() {
        scr_UpdateLayout(g);
        scr_UpdateLayout(g);
    }
    // Compares the button arrays entry by entry, so the order of the buttons is part of what is
    // expected.
    void expectButtons(const std::vector<Placed>& want, const std::string& context) {
        const obj_UIController& u = ui();
        // Stops the loop below from indexing past a shorter array. A failed ASSERT leaves only
        // this helper; the calling test carries on.
        ASSERT_EQ(u.ButtonCommandAR.size(), want.size()) << context;
        for (size_t i = 0; i < want.size(); ++i) {
            const Placed& w = want[i];
            const std::string at = context + " #" + std::to_string(i);
            EXPECT_EQ(u.ButtonCommandAR[i], w.command) << at;
            // Row labels are left empty in the expected lists and are not compared here; what the
            // rows show is checked through the drawn texts instead.
            if (w.command != "CampaignSelectRow") {
                EXPECT_EQ(u.ButtonLabelAR[i], w.label) << at;
            }
            EXPECT_EQ(u.ButtonValueAR[i], w.value) << at;
            EXPECT_DOUBLE_EQ(u.ButtonXAR[i], w.x) << at;
            EXPECT_DOUBLE_EQ(u.ButtonYAR[i], w.y) << at;
            // An exact comparison is fine here, because kAny is stored as it stands and not
            // computed.
            if (w.width != kAny) {
                EXPECT_DOUBLE_EQ(u.ButtonWidthAR[i], w.width) << at;
            }
        }
    }
    // The bottom-right corner's x for the confirm button in place i.
    double confirmX(size_t i) { return ui().GUIWidth - 12 - ui().ButtonWidthAR[i]; }
    // The texts drawn in the order given, each after the one before.
    void expectInOrder(const std::vector<std::string>& want, const std::string& context) {
        // position() gives -1 for a text that was not drawn, so starting at -1 makes a missing
        // first text fail as well.
        int last = -1;
        for (const std::string& w : want) {
            const int at = position(w);
            EXPECT_GT(at, last) << context << ": " << w;
            // Taking the larger value keeps a missing text from loosening the checks after it:
            // found at 5, then missing (-1), the next text must still come after 5.
            last = std::max(last, at);
        }
    }
};

TEST(SessionScreens, HostConnectionSetupListsItsButtonsBelowTheParagraphByRole) {
    // Five lines of the paragraph at 9 units a character in a 328-wide column: the grid
    // starts at 80 + 144 + 5 x 18 + 12.
    constexpr double Base = PY + 144 + 5 * 18 + 12;
    // HostModeChoice, the two UPnP settings and the buttons they should give.
    struct Case {
        const char* name;
        int mode;
        bool upnp, mapper;
        std::vector<Placed> want;
    };
    // Base is 80 + 144 + 90 + 12 = 326, so a second grid row stands at 362. Continue's y is 720 -
    // 12 - 30 = 678. The server-only case has both UPnP settings on, which shows that the mode
    // alone takes those buttons away.
    const std::vector<Case> cases = {
        {"host and play, UPnP off",
         1,
         false,
         false,
         {{"ToggleHostUPnP", "Automatic router setup (UPnP): OFF [U]", Col1, Base, GridW},
          {"DiscoverHostUPnP", "UPnP discovery unavailable", Col2, Base, GridW},
          {"PrepareHostNetwork", "Refresh LAN address", Col1, Base + 36, GridW},
          {"HostConnectionContinue", "Continue [Enter]", 0, 678},
          {"HostConnectionCancel", "Back [Esc]", 12, 12}}},
        {"host and play, UPnP on with a mapper",
         1,
         true,
         true,
         {{"ToggleHostUPnP", "Automatic router setup (UPnP): ON [U]", Col1, Base, GridW},
          {"DiscoverHostUPnP", "Retry UPnP discovery", Col2, Base, GridW},
          {"PrepareHostNetwork", "Refresh LAN address", Col1, Base + 36, GridW},
          {"HostConnectionContinue", "Continue [Enter]", 0, 678},
          {"HostConnectionCancel", "Back [Esc]", 12, 12}}},
        {"host and play, UPnP on without a mapper",
         1,
         true,
         false,
         {{"ToggleHostUPnP", "Automatic router setup (UPnP): ON [U]", Col1, Base, GridW},
          {"DiscoverHostUPnP", "UPnP discovery unavailable", Col2, Base, GridW},
          {"PrepareHostNetwork", "Refresh LAN address", Col1, Base + 36, GridW},
          {"HostConnectionContinue", "Continue [Enter]", 0, 678},
          {"HostConnectionCancel", "Back [Esc]", 12, 12}}},
        {"server only: no UPnP buttons",
         2,
         true,
         true,
         {{"PrepareHostNetwork", "Refresh LAN address", Col1, Base, GridW},
          {"StartPrivateDirectory", "Host private Galaxy directory", Col2, Base, GridW},
          {"HostConnectionContinue", "Continue [Enter]", 0, 678},
          {"HostConnectionCancel", "Back [Esc]", 12, 12}}},
    };
    // Taken by value because Continue's x is written into the expected list, while the table
    // itself is const.
    for (Case c : cases) {
        SessionGame t;
        t.s().HostConnectionSetupOpen = true;
        t.s().HostModeChoice = c.mode;
        t.s().HostUPnPEnabled = c.upnp;
        t.s().PortMapperAvailable = c.mapper;
        t.layout();
        // Continue stands second to last, just before Back: index 3 of the five buttons when
        // playing, index 2 of the four for a server only.
        const size_t confirm = c.want.size() - 2;
        // Must come after layout(), which measures the label. The check is then that the button's
        // right edge lies 12 units from the window's edge.
        c.want[confirm].x = t.confirmX(confirm);
        t.expectButtons(c.want, c.name);
        EXPECT_EQ(t.ui().GridBaseY, Base) << c.name;
    }
}

TEST(SessionScreens, HostActionKeepsTheGridFloorOrGoesBelowAWiderParagraph) {
    SessionGame t;
    t.s().HostActionSelectOpen = true;
    // The address and port are part of the paragraph, so their length affects how many lines it
    // wraps to and with that the grid's start.
    t.s().HostAddress = "192.168.1.20";
    t.s().HostPort = 6510;
    t.layout();
    // Two lines end at 80 + 56 + 36 + 12 = 184, above the floor of 80 + 112.
    t.expectButtons({{"HostNew", "New", Col1, PY + 112, GridW},
                     {"HostLoad", "Load", Col2, PY + 112, GridW},
                     {"HostActionCancel", "Back [Esc]", 12, 12}},
                    "side panel");

    // On the title's centred panel (760 wide, top 100) the setup's paragraph takes two lines.
    SessionGame wide;
    // This flag puts the panel in the middle of the window instead of at its side.
    wide.g.global.StartupTitleHierarchyActive = true;
    wide.s().HostConnectionSetupOpen = true;
    wide.s().HostModeChoice = 2;
    wide.layout();
    EXPECT_EQ(wide.ui().PanelY, 100);
    // The same sum as in the side panel, with the new top and two lines: 100 + 144 + 36 + 12 =
    // 292. The wider column wraps the text less, so the grid moves up relative to the panel.
    EXPECT_EQ(wide.ui().GridBaseY, 100 + 144 + 2 * 18 + 12);
    // A 760-wide panel centred in 1280 starts at (1280 - 760) / 2 = 260; the grid keeps its margin
    // of 16.
    EXPECT_EQ(wide.ui().ButtonXAR[0], 260 + 16);
}

TEST(SessionScreens, JoinModeStandsOnTheBottomEdgeAtBothMenuSizes) {
    // W is (360 - 40) / 2 = 160 and Mid is 920 + 100 = 1020, which centres a single button. Wide
    // leaves 8 units on each side of a recent host's row.
    constexpr double W = (PW - 40) / 2, Mid = PX + (PW - W) / 2, Wide = PX + 8;
    // The rows are stacked upwards from the bottom edge, so each extra row raises those above it.
    // With six rows at size 1 the first is at 682 - 5 x 38 = 492.
    struct Case {
        const char* name;
        int menuSize;
        int recent;
        bool retry;
        std::vector<Placed> want;
    };
    // Size 1: 30 tall, step 38; size 2: 60 tall, step 68. The last row ends at 712. The recent
    // hosts' long labels take a row each, nearly the panel's width, so they stay readable.
    const std::vector<Case> cases = {
        {"bare",
         1,
         0,
         false,
         {{"JoinKeswyn", "Keswyn", Mid, 644, W},
          {"JoinNew", "Enter host address", Col1, 682, W},
          {"JoinModeCancel", "Cancel [Esc]", 12, 12}}},
        {"bare at size 2",
         2,
         0,
         false,
         {{"JoinKeswyn", "Keswyn", Mid, 584, W},
          {"JoinNew", "Enter host address", Col1, 652, W},
          {"JoinModeCancel", "Cancel [Esc]", 12, 12}}},
        {"three recents and a retry",
         1,
         3,
         true,
         {{"RetryJoin", "Retry 10.0.0.9:6600", Mid, 492, W},
          {"JoinKeswyn", "Keswyn", Mid, 530, W},
          {"JoinNew", "Enter host address", Col1, 568, W},
          {"SelectRecentHost1", "Recent: Andromeda / 10.0.0.1:6510", Wide, 606, PW - 16},
          {"SelectRecentHost2", "Recent: Unknown galaxy / 10.0.0.2:6511", Wide, 644, PW - 16},
          {"SelectRecentHost3", "Recent: Cygnus / 10.0.0.3:6512 / 01-02-00|12:00", Wide, 682,
           PW - 16},
          {"JoinModeCancel", "Cancel [Esc]", 12, 12}}},
    };
    for (const Case& c : cases) {
        SessionGame t(c.menuSize);
        obj_ServerController& s = t.s();
        s.JoinModeSelectOpen = true;
        s.ConnectionRetryAvailable = c.retry;
        s.HostAddress = "10.0.0.9";
        s.HostPort = 6600;
        s.RecentHostCount = c.recent;
        // The empty second name must come out as "Unknown galaxy" in the label.
        const char* galaxies[] = {"Andromeda", "", "Cygnus"};
        // The three rows are filled even when the case counts no recent hosts, so the bare cases
        // show that RecentHostCount decides what is listed, not what the rows hold.
        for (int n = 0; n < 3; ++n) {
            s.RecentHostAddressAR[size_t(n)] = "10.0.0." + std::to_string(n + 1);
            s.RecentHostPortAR[size_t(n)] = 6510 + n;
            s.RecentHostGalaxyAR[size_t(n)] = galaxies[n];
        }
        // Day 1 is 1900-01-01 in the save timestamps' calendar: day 2.5 is noon next day.
        s.RecentHostUsedAR[2] = 0;
        t.layout();
        // A copy, since the sixth label is replaced below and the table is const.
        std::vector<Placed> want = c.want;
        if (c.recent == 3) {
            // The time is set after a first layout with 0, and the second layout is needed because
            // the labels compared are the ones the layout pass stored.
            s.RecentHostUsedAR[2] = 2.5;
            t.layout();
            // Index 5 is the third recent host, after Retry, Keswyn, the address button and two
            // recents. The expected label comes from the same function that names the row, so the
            // next check makes sure on its own that something follows the port.
            want[5].label = joinModeRecentLabel(t.g, 2);
            EXPECT_NE(want[5].label.find("Recent: Cygnus / 10.0.0.3:6512 / "), std::string::npos);
        }
        EXPECT_EQ(t.ui().ButtonHeight, c.menuSize == 2 ? 60 : 30) << c.name;
        t.expectButtons(want, c.name);
    }
}

// A tap on a recent host's label as drawn picks that host, at both menu sizes and the large
// text: each label is drawn on its own button.
TEST(SessionScreens, ATapOnARecentHostsLabelPicksThatHost) {
    const char* addresses[] = {"10.0.0.7", "play.example.org", "192.168.1.9"};
    for (int menu : {1, 2}) {
        SessionGame t(menu);
        // The larger text goes into both the controller's setting and the fonts before the layout
        // measures any label.
        t.ui().TextSize = 2;
        scr_UIFontSetTextSize(t.g, 2);
        scr_NetworkRememberHost(t.g, addresses[0], 6510, "", 1);
        scr_NetworkRememberHost(t.g, addresses[1], 7000, "Andromeda Reach", 1);
        scr_NetworkRememberHost(t.g, addresses[2], 6510, "Cygnus", 1);
        scr_NetworkCommand(t.g, "Join");
        t.layout();
        // The label and the expected address are both read from row n, so the test does not depend
        // on the order in which remembered hosts are kept.
        for (int n = 0; n < 3; ++n) {
            // Drawn again for each host: frame() empties the log first, so the position found
            // belongs to the current screen and not to the one before the last tap.
            t.frame();
            const std::string label = joinModeRecentLabel(t.g, n);
            const int at = t.position(label);
            // Guards the index into the log on the next line.
            ASSERT_GE(at, 0) << label;
            const std::string& line = t.d.log[size_t(at)];
            double x = 0, y = 0;
            // Searching from the end finds the coordinates behind the closing quote, whatever the
            // label itself contains. Both numbers must be read for the click to mean anything.
            ASSERT_EQ(std::sscanf(line.c_str() + line.rfind("\" at "), "\" at %lf,%lf", &x, &y), 2)
                << line;
            // Six units in from the place where the text was drawn, so the tap falls on the label
            // and not on its edge. Unlike clickDrawnLabel it does not multiply by guiScale(), so
            // it counts on one pixel per unit.
            t.t->platform.input_.click(x + 6, y + 6);
            // Any layout still due runs before the input step, so that the tap is tested against
            // up-to-date button places.
            uiRelayoutIfDue(t.g);
            scr_InputControllerStep(t.g);
            // Ends the click, so the next turn of the loop starts with a new one.
            t.t->platform.input_.nextFrame();
            EXPECT_EQ(t.s().HostAddress, t.s().RecentHostAddressAR[size_t(n)])
                << "menu " << menu << " " << label;
            // Picking a host fills in the address without leaving the screen; the next turn of the
            // loop needs the list still open.
            EXPECT_TRUE(t.s().JoinModeSelectOpen);
        }
    }
}

TEST(SessionScreens, JoinModeCountsNoMoreRecentHostsThanItKeeps) {
    SessionGame t;
    t.s().JoinModeSelectOpen = true;
    t.s().RecentHostCount = 9;
    t.layout();
    // Counts commands by prefix, since each recent host has its own number at the end; a match
    // adds 1.
    int recent = 0;
    for (const std::string& c : t.ui().ButtonCommandAR)
        recent += c.rfind("SelectRecentHost", 0) == 0;
    EXPECT_EQ(recent, 3);
}

// 10 campaigns at 1280 x 640, where the page holds floor((640 - 88 - 186) / 82) = 4 rows.
void tenCampaigns(SessionGame& t) {
    // Row i reads "Galaxy i" with turn i + 1, so a drawn text such as "Galaxy 2 / Turn 3" tells
    // which row it came from.
    obj_ServerController& s = t.s();
    s.CampaignSelectOpen = true;
    s.CampaignChoiceCount = 10;
    for (int i = 0; i < 10; ++i) {
        s.CampaignChoiceNameAR[size_t(i)] = "Galaxy " + std::to_string(i);
        s.CampaignChoiceTurnAR[size_t(i)] = i + 1;
    }
}

TEST(SessionScreens, CampaignChooserPagesItsRowsWithTheChoice) {
    // Load and Cancel take their corners, so Previous and Next share the row above the list.
    constexpr double W = (PW - 30) / 2;
    SessionGame t(1, 640);
    tenCampaigns(t);
    t.s().CampaignChoiceScroll = 2;
    // Three rows from scroll 2 would show 2 to 4 and hide the choice. The layout has to move the
    // scroll to 5 - 3 + 1 = 3, which gives rows 3 to 5.
    t.s().CampaignChoiceIndex = 5;
    t.layout();
    // Four rows fit the height, but the fourth would reach under "Load [Enter]" in its corner.
    EXPECT_EQ(t.s().CampaignRowsPerPage, 3);
    // The four controls come first and the rows after them, so row buttons start at index 4.
    // Load's y is 640 - 12 - 78 = 550; a fourth row would span 512 to 590 and overlap it.
    std::vector<Placed> want = {
        {"CampaignPrevious", "Previous [Up]", PX + 10, PY + 96, W},
        {"CampaignNext", "Next [Down]", PX + 10 + (W + 10), PY + 96, W},
        {"CampaignLoad", "Load [Enter]", 0, 640 - 12 - 78},
        {"CampaignCancel", "Cancel [Esc]", 12, 12},
    };
    // The value a row carries is the campaign's own index, not its place on the page; that is how
    // a click on a scrolled page picks the right campaign.
    for (int i = 3; i <= 5; ++i)
        want.push_back(
            {"CampaignSelectRow", "", PX + 10, PY + 186 + (i - 3) * 82, PW - 20, double(i)});
    want[2].x = t.confirmX(2);
    t.expectButtons(want, "rows 3 to 5");
    EXPECT_EQ(t.ui().ButtonHeight, 78);
    const obj_UIController& u = t.ui();
    EXPECT_LE(u.ButtonYAR.back() + 78, u.ButtonYAR[2]) << "the last row ends above Load";

    // The step moves the choice from 5 to 6, one past the page. The following layout scrolls by
    // just one row, to 6 - 3 + 1 = 4, and does not turn a whole page.
    ASSERT_TRUE(scr_SaveCampaignSelection(t.g, "Next"));
    t.layout();
    EXPECT_EQ(t.s().CampaignChoiceIndex, 6);
    EXPECT_EQ(t.s().CampaignChoiceScroll, 4);
    // Four controls and three rows. It is an ASSERT because the lines below index up to 6.
    ASSERT_EQ(t.ui().ButtonCommandAR.size(), 7u);
    EXPECT_EQ(t.ui().ButtonValueAR[4], 4);
    EXPECT_EQ(t.ui().ButtonValueAR[6], 6);
    EXPECT_EQ(t.ui().ButtonYAR[6], PY + 186 + 2 * 82);

    // Fewer campaigns than rows: only the rows that exist.
    t.s().CampaignChoiceCount = 2;
    // Choice and scroll are brought back inside the shorter list along with the count.
    t.s().CampaignChoiceIndex = 1;
    t.s().CampaignChoiceScroll = 0;
    t.layout();
    EXPECT_EQ(t.ui().ButtonCommandAR.size(), 6u);

    // An empty chooser has nothing to step to.
    t.s().CampaignChoiceCount = 0;
    t.s().CampaignChoiceIndex = 0;
    EXPECT_FALSE(scr_SaveCampaignSelection(t.g, "Next"));
    EXPECT_FALSE(scr_SaveCampaignSelection(t.g, "Previous"));
    EXPECT_EQ(t.s().CampaignChoiceIndex, 0);
    t.layout();
    // The controls stay in place even with no row to act on.
    EXPECT_EQ(t.ui().ButtonCommandAR.size(), 4u);
}

TEST(SessionScreens, DirectoryHostHasAPairingButtonOnlyWhenPrivate) {
    SessionGame t;
    t.s().DirectoryHostActive = true;
    t.layout();
    // A directory host that is not private has no button at all, not even one to go back.
    EXPECT_TRUE(t.ui().ButtonCommandAR.empty());
    t.s().PrivateDirectoryHostActive = true;
    t.layout();
    t.expectButtons({{"PrivatePairOpen", "Device pairing", Col1, PY + 112, GridW}}, "private");
}

TEST(SessionScreens, HostPanelsDrawTheirLinesInOrder) {
    SessionGame t;
    obj_ServerController& s = t.s();
    s.HostConnectionSetupOpen = true;
    s.HostModeChoice = 1;
    s.HostAddress = "192.168.1.20";
    s.GameListenPort = 6510;
    s.HostUPnPEnabled = true;
    s.PortMapperNativeStatus = "native-helper-missing";
    t.layout();
    EXPECT_EQ(t.frame().panel, "HostConnectionSetup");
    // The texts are the lines as wrapped, not whole sentences: "forwarding." is the end of a
    // paragraph, and it must come before the first button label checked.
    t.expectInOrder(
        {"HOST CONNECTION SETUP", "Role: Host and Play", "LAN endpoint: 192.168.1.20:6510 / TCP",
         "UPnP gateway: Native helper unavailable (native-helper-missing)",
         "Public address: Not available", "Internet reachability: Not tested",
         "UPnP requests TCP 6510 after hosting", "forwarding.", "UPnP discovery unavailable"},
        "setup");

    // The first panel is closed before the next one opens, so only one of the two flags is set
    // when the panel is chosen.
    s.HostConnectionSetupOpen = false;
    s.HostActionSelectOpen = true;
    s.HostModeChoice = 2;
    s.HostPort = 6510;
    t.layout();
    EXPECT_EQ(t.frame().panel, "HostAction");
    t.expectInOrder({"HOST A GALAXY", "Server Only",
                     "Choose New or Load. Host endpoint:", "192.168.1.20:6510."},
                    "action");
}

// The router setup being off wins over the discovery state: the first case has a gateway found (2)
// and still reads "Off", while its address line stays that of state 2. State 9, which has no text
// of its own here, falls through to "Discovery failed".
TEST(SessionScreens, TheGatewayLineFollowsTheFirstRowThatHolds) {
    struct Case {
        bool upnp, mapper;
        int state;
        const char* gateway;
        const char* address;
    };
    const Case cases[] = {
        {false, true, 2, "UPnP gateway: Off; use LAN or manual forwarding",
         "Public address: 1.2.3.4 (port not opened)"},
        {true, true, 0, "UPnP gateway: Not checked", "Public address: Not available"},
        {true, true, 1, "UPnP gateway: Discovering...", "Public address: Not available"},
        {true, true, 2, "UPnP gateway: Available", "Public address: 1.2.3.4 (port not opened)"},
        {true, true, 3, "UPnP gateway: No devices answered", "Public address: Not available"},
        {true, true, 4, "UPnP gateway: No compatible gateway found",
         "Public address: Not available"},
        {true, true, 5, "UPnP gateway: Internet connection is down",
         "Public address: Not available"},
        {true, true, 6, "UPnP gateway: Found, but public address is private",
         "Gateway address: 1.2.3.4 (not internet-routable)"},
        {true, true, 9, "UPnP gateway: Discovery failed", "Public address: Not available"},
    };
    SessionGame t;
    t.s().HostConnectionSetupOpen = true;
    t.s().HostModeChoice = 1;
    // Set for every case, so the cases that read "Not available" show that the state decides, not
    // whether an address is stored.
    t.s().PortMapperPublicAddress = "1.2.3.4";
    for (const Case& c : cases) {
        t.s().HostUPnPEnabled = c.upnp;
        t.s().PortMapperAvailable = c.mapper;
        t.s().PortMapperDiscoveryState = c.state;
        // No layout pass runs between the cases; the frame has to read these lines from the
        // server's state as it draws.
        t.frame();
        EXPECT_TRUE(t.drew(c.gateway)) << c.gateway;
        EXPECT_TRUE(t.drew(c.address)) << c.address;
    }
}

TEST(SessionScreens, JoinModeParagraphFollowsTheRetry) {
    SessionGame t;
    t.s().JoinModeSelectOpen = true;
    t.s().HostAddress = "10.0.0.9";
    t.s().HostPort = 6600;
    t.layout();
    EXPECT_EQ(t.frame().panel, "JoinMode");
    t.expectInOrder(
        {"JOIN A GALAXY", "Connect to a host that is creating a", "new galaxy.", "Keswyn"},
        "plain");
    t.s().ConnectionRetryAvailable = true;
    // The Retry button is made by the layout pass, so the flag alone would not bring it to the
    // screen.
    t.layout();
    t.frame();
    t.expectInOrder({"JOIN A GALAXY", "Last connection to 10.0.0.9:6600 did", "join.",
                     "Retry 10.0.0.9:6600", "Keswyn"},
                    "retry");
}

TEST(SessionScreens, CampaignChooserDrawsItsRowsAndOnlyTheSoundPartsOfThePreview) {
    SessionGame t(1, 640);
    tenCampaigns(t);
    obj_ServerController& s = t.s();
    s.CampaignSelectPurpose = 3;
    // Only row 0 gets these details; row 1 is expected right after it with just its name and turn.
    s.CampaignChoiceSubmittedAR[0] = true;
    s.CampaignChoicePlayerCountAR[0] = 4;
    s.CampaignChoiceRaceAR[0] = "Bastari";
    s.CampaignChoiceHomeAR[0] = "Vela";
    t.layout();
    t.frame();
    // This second frame empties the log again, so the texts checked below come from it alone.
    EXPECT_EQ(t.frame().panel, "CampaignChooser");
    t.expectInOrder({"SELECT CAMPAIGN", "Choose a campaign and its latest complete turn.",
                     "Galaxy 0 / Turn 1 / SUBMITTED", "Players 4 / Race: Bastari / Home: Vela",
                     "Galaxy 1 / Turn 2", "Galaxy 2 / Turn 3", "Previous [Up]"},
                    "rows");
    // The page holds three rows at this height, so the fourth campaign must not be drawn although
    // it exists.
    EXPECT_FALSE(t.drew("Galaxy 3 / Turn 4"));
    EXPECT_TRUE(t.lines("vertices").empty()) << "no preview unless allowed";

    // Allowed but not yet ready: the frame shows the message instead of a map.
    s.CampaignPreviewAllowed = true;
    t.frame();
    EXPECT_TRUE(t.drew("Map preview unavailable for this checkpoint."));

    // Three stars on one line (a flat galaxy), the middle one unknown; routes to it, past the
    // star count and below zero are skipped.
    s.CampaignPreviewReady = true;
    s.CampaignPreviewStarCount = 3;
    s.CampaignPreviewKnownAR = {true, false, true};
    s.CampaignPreviewXAR = {0, 50, 100};
    s.CampaignPreviewYAR = {10, 10, 10};
    s.CampaignPreviewOwnerAR = {0, 1, 2};
    s.CampaignPreviewMinX = 0;
    s.CampaignPreviewMaxX = 100;
    // Both y limits are 10, a span of 0 that would divide by zero if the scale used it as it is.
    s.CampaignPreviewMinY = 10;
    s.CampaignPreviewMaxY = 10;
    s.CampaignPreviewLinkCount = 4;
    // Read in pairs with the line below: 0-2 is drawn, 0-1 leads to the unknown star, 2-3 goes
    // past the count of 3, and -1-0 is below zero.
    s.CampaignPreviewLinkAAR = {0, 0, 2, -1};
    s.CampaignPreviewLinkBAR = {2, 1, 3, 0};
    t.frame();
    EXPECT_FALSE(t.drew("Map preview unavailable for this checkpoint."));
    // The box is 8..912 by 88..632: scale (904 - 20) / 100; the flat span counts as 1. The
    // one route and both known dots are one vertex list drawn once into a surface of the box
    // (places measured from its corner), which the frame then shows; no line per route (the
    // one line drawn is the panel's own edge).
    EXPECT_EQ(t.lines("line ").size(), 1u);
    // Six vertices for the one route and six for each of the two known dots: 6 + 2 x 6 = 18.
    EXPECT_EQ(t.lines("vertices "), (std::vector<std::string>{"vertices 18 blend0"}));
    // The box's size: 912 - 8 = 904 by 632 - 88 = 544.
    EXPECT_EQ(t.lines("surface "), (std::vector<std::string>{"surface 0 904x544"}));
    EXPECT_EQ(t.lines("draw surface "), (std::vector<std::string>{"draw surface 0 at 8,88 a1"}));
    const std::vector<Vertex>& v = t.d.lastVertices;
    // Must hold before the fixed indexes below are used.
    ASSERT_EQ(v.size(), 18u);
    const Rgb route{0x3D, 0x53, 0x63};
    // The route comes first in the list, so the dots are drawn over its ends.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(v[size_t(k)].colour, route);
        // The scale is 8.84, so the flat span of 1 is 8.84 high and the stars sit half of it above
        // the box's middle: 360 - 4.42 = 355.58. Taking away the box's top of 88 gives the place
        // in the surface; each vertex lies half a unit to one side.
        EXPECT_NEAR(std::abs(v[size_t(k)].y - (355.58 - 88)), 0.5, 1e-9) << "one unit wide";
        // The ends are the two stars' x measured from the box: 18 - 8 = 10, and 18 + 100 x 8.84 -
        // 8 = 894.
        EXPECT_TRUE(std::abs(v[size_t(k)].x - 10) < 1e-9 || std::abs(v[size_t(k)].x - 894) < 1e-9);
    }
    // The dots: star 0 (nobody's, neutral) around 18, star 2 around 902, never the unknown 1.
    EXPECT_NEAR(v[6].x, 18 - 8 - 2, 1e-9);
    EXPECT_EQ(v[6].colour, (Rgb{0x9B, 0xA5, 0xB4}));
    // Index 12 starts the second dot, 2 units left of its centre. Had the unknown star been drawn,
    // its dot would stand here instead.
    EXPECT_NEAR(v[12].x, 902 - 8 - 2, 1e-9);
    for (const Vertex& p : v) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // The next frame shows the kept surface without drawing the preview again.
    t.frame();
    EXPECT_TRUE(t.lines("vertices ").empty());
    EXPECT_EQ(t.lines("draw surface "), (std::vector<std::string>{"draw surface 0 at 8,88 a1"}));

    // A galaxy that is a single point, loaded anew: the kept surface is replaced, both spans
    // count as 1, the dot is drawn, and a route of no length adds nothing.
    s.CampaignPreviewKnownAR = {true, true, false};
    s.CampaignPreviewXAR = {5, 5, 5};
    s.CampaignPreviewYAR = {7, 7, 7};
    s.CampaignPreviewMinX = s.CampaignPreviewMaxX = 5;
    s.CampaignPreviewMinY = s.CampaignPreviewMaxY = 7;
    s.CampaignPreviewLinkCount = 1;
    s.CampaignPreviewLinkAAR = {0};
    s.CampaignPreviewLinkBAR = {1};
    // Marks the preview as loaded anew. The frame before showed that a kept surface is reused, so
    // changed star data needs this step to reach the screen.
    ++s.CampaignPreviewRevision;
    t.frame();
    EXPECT_EQ(t.lines("free surface "), (std::vector<std::string>{"free surface 0"}));
    // Two known dots of six vertices each; the route between two stars at the same point adds
    // none.
    EXPECT_EQ(t.lines("vertices "), (std::vector<std::string>{"vertices 12 blend0"}));
    for (const Vertex& p : t.d.lastVertices) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

    // Closing the chooser lets the surface go.
    s.CampaignSelectOpen = false;
    // layout() does not empty the log as frame() does, so without this the surface freed earlier
    // would be counted too.
    t.d.log.clear();
    t.layout();
    EXPECT_EQ(t.lines("free surface ").size(), 1u);
    // -1 means that no surface is held, so the freed number cannot be drawn or freed again.
    EXPECT_EQ(t.ui().PreviewSurface, -1);
    s.CampaignSelectOpen = true;

    // A count beyond the rows kept never reads past them.
    s.CampaignChoiceCount = 100000;
    s.CampaignPreviewStarCount = 100000;
    s.CampaignPreviewLinkCount = 100000;
    // No expectation follows: the check is that both the layout and the drawing get through with
    // counts far larger than the arrays.
    t.layout();
    t.frame();
}

TEST(SessionScreens, SmallPanelsDrawTheirLines) {
    SessionGame t;
    t.s().DirectoryHostActive = true;
    t.s().ServerLobbyUsedAR[0] = true;
    // The two used lobbies are not next to each other, so a count that stopped at the first free
    // one would give 1 instead of 2.
    t.s().ServerLobbyUsedAR[5] = true;
    t.s().NetworkMode = 1;
    t.layout();
    EXPECT_EQ(t.frame().panel, "DirectoryHost");
    t.expectInOrder({"SERVER DIRECTORY", "2 open Galaxies"}, "directory");

    // Each panel gets a new game, so no flag of the one before can decide which panel is chosen.
    SessionGame menu;
    menu.layout();
    EXPECT_EQ(menu.frame().panel, "MainMenu");
    menu.expectInOrder({"QUORVANE", "Join a game, or choose a hosting or testing option below.",
                        "J: Join / H: Host / T: Test Tools", "Language: English"},
                       "main menu");

    SessionGame joining;
    joining.s().NetworkMode = 2;
    joining.g.global.StartupTitleHierarchyActive = true;
    joining.layout();
    EXPECT_EQ(joining.frame().panel, "Connecting");
    joining.expectInOrder(
        {"CONNECTING", "Waiting for the host to accept this player and send the lobby."},
        "connecting");
}

}  // namespace

namespace {

// Compares the whole log of one frame, order included, with a stored file, so any change to what
// this screen draws shows up here.
TEST(SessionScreens, CampaignChooserFrameMatchesItsGoldenLog) {
    SessionGame t(1, 640);
    obj_ServerController& s = t.s();
    s.CampaignSelectOpen = true;
    s.CampaignChoiceCount = 2;
    s.CampaignChoiceIndex = 1;
    s.CampaignChoiceNameAR = {"Andromeda", "Cygnus"};
    // Assigning two names shrank the vector to two entries; this brings it back to the full number
    // of rows that the screen may index.
    s.CampaignChoiceNameAR.resize(kCampaignChoiceRows);
    s.CampaignChoiceTurnAR[0] = 3;
    s.CampaignChoiceTurnAR[1] = 12;
    s.CampaignChoiceEmblemFrameAR[1] = 4;
    s.CampaignPreviewAllowed = true;
    s.CampaignPreviewReady = true;
    s.CampaignPreviewStarCount = 2;
    s.CampaignPreviewKnownAR = {true, true};
    s.CampaignPreviewXAR = {0, 40};
    s.CampaignPreviewYAR = {0, 30};
    s.CampaignPreviewOwnerAR = {1, 0};
    s.CampaignPreviewMinX = s.CampaignPreviewMinY = 0;
    s.CampaignPreviewMaxX = 40;
    s.CampaignPreviewMaxY = 30;
    s.CampaignPreviewLinkCount = 1;
    s.CampaignPreviewLinkAAR = {0};
    s.CampaignPreviewLinkBAR = {1};
    t.g.InputController.PointerX = 1000;
    // The first row spans x 930 to 1270 and y 266 to 344, so the pointer is inside it. The choice
    // is row 1, so the pointed-at row and the chosen row differ in this frame.
    t.g.InputController.PointerY = 300;  // over the first row
    t.layout();
    EXPECT_EQ(t.frame().panel, "CampaignChooser");

    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/session_campaign_chooser.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::vector<std::string> expected;
    // getline drops the line ends, which matches log entries that carry none.
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    std::ostringstream got;
    // The full log goes into the failure message, one entry a line as in the stored file, so the
    // two can be compared directly.
    for (const std::string& l : t.d.log) got << l << "\n";
    EXPECT_EQ(t.d.log, expected) << got.str();
}

}  // namespace
