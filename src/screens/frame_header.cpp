/*
 * Composes and draws the text along the top of the frame: what the session is, what state the
 * seats are in, and the round with its status. Two ordered tables of condition and wording pairs
 * choose the session text by first match, and one row of the session table hands over to the
 * router table. The text is built from Game on each call, so no cached line can go stale. The
 * drawing first finds how far a button in the corner pushes the lines right, then limits their
 * width. It relies on the frame values in f.v being filled beforehand.
 */
#include "screens/frame_header.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/reader/reader_draw.h"
#include "text/text.h"
#include "ui/navigation_roles.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};

// The header's rows: the first whose condition holds gives the line.
struct LineRow {
    // Both members are plain function pointers, so a row's lambdas cannot capture; whatever they
    // need has to come from the Game passed in.
    bool (*when)(const Game&);
    std::string (*text)(const Game&);
};

const obj_ServerController& server(const Game& g) {
    return g.ServerController;
}

std::string sessionHosting(const Game& g) {
    const obj_ServerController& s = server(g);
    return scr_TextFormat(g, "HOSTING LAN {0}:{1} / Build {2}", s.HostAddress, s.HostPort,
                          s.ReleaseBuildID);
}

// Row order carries meaning: within one NetworkMode the narrower condition stands before the wider
// one. Moving the bare NetworkMode == 1 row up, for example, would hide both the router line and
// the hosting line. The last row matches everything, so a lookup always finds a text.
const std::array<LineRow, 8>& sessionRows() {
    static const std::array<LineRow, 8> rows{{
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             return s.DirectoryHostActive;
         },
         [](const Game& g) {
             return scr_TextFormat(g, "SERVER DIRECTORY / TCP {0} / Build {1}",
                                   server(g).GameListenPort, server(g).ReleaseBuildID);
         }},
        {[](const Game& g) {
             const obj_ClientController& c = g.ClientController;
             // Mode 0 alone is not enough for the main menu. With mode 0 and LocalPlayerID 2, or
             // with a session phase other than 0, no later condition fits either and the closing
             // offline row gives the text.
             return server(g).NetworkMode == 0 && c.SessionPhase == 0 && c.LocalPlayerID <= 0;
         },
         [](const Game& g) {
             return scr_TextFormat(g, "MAIN MENU / Build {0}", server(g).ReleaseBuildID);
         }},
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             // The same test as the next row plus the two router settings, so a host without
             // router setup falls through to the plain LAN line.
             return s.NetworkMode == 1 && s.ServerSocket >= 0 && s.HostModeChoice == 1 &&
                    s.HostUPnPEnabled;
         },
         frameRouterLine},
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             return s.NetworkMode == 1 && s.ServerSocket >= 0;
         },
         sessionHosting},
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             // Reached in mode 1 only when ServerSocket is negative, because the row above takes
             // every value from 0 up.
             return s.NetworkMode == 1;
         },
         [](const Game& g) {
             return scr_TextFormat(g, "LOCAL HOST / Build {0}", server(g).ReleaseBuildID);
         }},
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             return s.NetworkMode == 2 && s.ClientRegistrationConfirmed;
         },
         [](const Game& g) {
             const obj_ServerController& s = server(g);
             return scr_TextFormat(g, "CONNECTED {0}:{1} / Build {2}", s.HostAddress, s.HostPort,
                                   s.ReleaseBuildID);
         }},
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             // The row above has already taken confirmed registrations, so what is left of mode 2
             // is a client still waiting for one.
             return s.NetworkMode == 2;
         },
         [](const Game& g) {
             const obj_ServerController& s = server(g);
             return scr_TextFormat(g, "CONNECTING {0}:{1} / Build {2}", s.HostAddress, s.HostPort,
                                   s.ReleaseBuildID);
         }},
        {[](const Game&) { return true; },
         [](const Game& g) {
             const obj_ServerController& s = server(g);
             return scr_TextFormat(g, "OFFLINE DRAFT / Last host {0}:{1} / Build {2}",
                                   s.HostAddress, s.HostPort, s.ReleaseBuildID);
         }},
    }};
    return rows;
}

// The router line's rows, by the port mapper's state.
using RouterRow = LineRow;

// The key must be a format with {0} for the address and {1} for the port. Unlike the other router
// texts, these lines carry no build number.
std::string routerLan(const Game& g, std::string_view key) {
    return scr_TextFormat(g, key, server(g).HostAddress, server(g).HostPort);
}

// The first match wins here too. States 1 and 3 are tested before PortMapperAvailable, so they
// show even when the mapper is unavailable, while states 5, 6, 9 and 10 then read as an
// unavailable gateway.
const std::array<RouterRow, 7>& routerRows() {
    static const std::array<RouterRow, 7> rows{{
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             // State 2 without ownership or without a public address does not count as a mapped
             // host. It falls through to the unavailable gateway line, or to the waiting line if
             // the mapper is available.
             return s.PortMapperMappingState == 2 && s.PortMapperMappingOwned &&
                    !s.PortMapperPublicAddress.empty();
         },
         [](const Game& g) {
             const obj_ServerController& s = server(g);
             return scr_TextFormat(g, "UPnP HOST {0}:{1} (unverified) / Build {2}",
                                   s.PortMapperPublicAddress, s.PortMapperMappingExternalPort,
                                   s.ReleaseBuildID);
         }},
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             return s.PortMapperMappingState == 1;
         },
         [](const Game& g) {
             return scr_TextFormat(g, "UPnP HOST / Opening TCP {0} / Build {1}",
                                   server(g).GameListenPort, server(g).ReleaseBuildID);
         }},
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             return s.PortMapperMappingState == 3;
         },
         [](const Game& g) { return routerLan(g, "UPnP HOST / Port conflict / LAN {0}:{1}"); }},
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             return s.PortMapperMappingState == 4 || !s.PortMapperAvailable;
         },
         [](const Game& g) {
             return routerLan(g, "UPnP HOST / Gateway unavailable / LAN {0}:{1}");
         }},
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             return s.PortMapperMappingState == 5 || s.PortMapperMappingState == 9;
         },
         [](const Game& g) { return routerLan(g, "UPnP HOST / Mapping failed / LAN {0}:{1}"); }},
        {[](const Game& g) {
             const obj_ServerController& s = server(g);
             return s.PortMapperMappingState == 6 || s.PortMapperMappingState == 10;
         },
         [](const Game& g) { return routerLan(g, "UPnP HOST / Checking mapping / LAN {0}:{1}"); }},
        {[](const Game&) { return true; },
         [](const Game& g) { return routerLan(g, "UPnP HOST / Waiting / LAN {0}:{1}"); }},
    }};
    return rows;
}

// The local seat's row in the mirror, or -1 when the seat is not within PlayerCount.
int localSeatRow(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    const int id = c.LocalPlayerID;
    // Taking the smaller of the two counts lets callers index PlayerNameAR with the result
    // unchecked. With PlayerCount 4 but three names, id 4 gives -1, while id 3 gives row 2. The
    // other seat arrays may be shorter and still need their own check.
    const int count = std::min<int>(c.PlayerCount, int(c.PlayerNameAR.size()));
    return id >= 1 && id <= count ? id - 1 : -1;
}

// Offline outranks submitted orders, and a seat beyond the end of ConnectedAR counts as offline. A
// connected seat with no SubmittedAR entry reads as planning. The two trailing spaces in the texts
// separate the seats when the roster strings them together.
std::string_view playState(const Game& g, size_t seat) {
    const obj_ClientController& c = g.ClientController;
    if (seat >= c.ConnectedAR.size() || !c.ConnectedAR[seat]) return scr_Text(g, " [offline]  ");
    if (seat < c.SubmittedAR.size() && c.SubmittedAR[seat])
        return scr_Text(g, " [orders submitted]  ");
    return scr_Text(g, " [planning]  ");
}

constexpr double kHeaderLeft = 16;
// Tops of the session, roster and round lines, in that order; lineWidth in frameHeaderDraw uses
// the same row numbers.
constexpr double kLineY[3] = {8, 34, 56};

// Where a header line from `start` in the band [top, bottom) must end: 12 short of the first
// button standing in that band to its right (the quick buttons, a corner button the layout
// placed there), so that no line runs under one. `end` when none does.
double headerLineEnd(const Game& g, const std::vector<VisibleButton>& quick, double top,
                     double bottom, double start, double end) {
    const obj_UIController& ui = g.UIController;
    // A button counts if it overlaps the band vertically and begins right of start; merely
    // touching the band's edge does not count. For a band from 34 to 50, a button at x 400, y 30
    // and height 20 pulls the end back to 388. The result can land before start, so the caller
    // must clamp the width.
    auto stop = [&](double x, double y, double w, double h) {
        if (w > 0 && x > start && y < bottom && y + h > top) end = std::min(end, x - 12);
    };
    for (int i = 0; i < ui.ButtonCount; ++i) {
        const size_t k = size_t(i);
        stop(ui.ButtonXAR[k], ui.ButtonYAR[k], ui.ButtonWidthAR[k], ui.ButtonHeight);
    }
    for (const VisibleButton& b : quick) stop(b.x, b.y, b.width, b.height);
    return end;
}

}  // namespace

std::string frameRouterLine(const Game& g) {
    // The table's last row matches every game, so the loop always returns and the empty string is
    // only a formal fallback.
    for (const RouterRow& r : routerRows())
        if (r.when(g)) return r.text(g);
    return "";
}

std::string frameSessionLine(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    std::string line;
    for (const LineRow& r : sessionRows()) {
        if (!r.when(g)) continue;
        line = r.text(g);
        break;
    }
    // The name needs only a valid entry in PlayerNameAR, whereas era and race below also need the
    // seat to lie within PlayerCount. A seat not yet counted can therefore show its name alone.
    if (c.LocalPlayerID > 0 && size_t(c.LocalPlayerID) <= c.PlayerNameAR.size())
        line += " / " + c.PlayerNameAR[size_t(c.LocalPlayerID - 1)];
    const int seat = localSeatRow(g);
    if (seat >= 0) {
        if (c.SessionPhase != 0 && size_t(seat) < c.PlayerEraAR.size())
            line += scr_TextFormat(g, " / Era {0}", c.PlayerEraAR[size_t(seat)]);
        // A missing race id and a failed lookup both end as a negative index, and the line then
        // simply has no race part.
        const int race = size_t(seat) < c.PlayerRaceIDAR.size()
                             ? scr_RaceIndexFromLibrary(c, c.PlayerRaceIDAR[size_t(seat)])
                             : -1;
        if (race >= 0 && size_t(race) < c.RaceNameAR.size())
            line += " / " + c.RaceNameAR[size_t(race)];
    }
    return line;
}

std::string frameRosterLine(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    // Three outcomes follow for other games: a valid local seat lists just itself, a local id
    // without a valid row lists nothing, and no local id at all lists the occupied seats.
    if (server(g).DirectoryHostActive) return "";
    const int seat = localSeatRow(g);
    if (seat >= 0) {
        const size_t k = size_t(seat);
        std::string line = c.PlayerNameAR[k];
        if (c.SessionPhase == 0) {
            // In phase 0 the submitted flag is shown as readiness; in later phases playState words
            // the same flag as submitted orders.
            const bool ready = k < c.SubmittedAR.size() && c.SubmittedAR[k];
            line += scr_Text(g, ready ? " [ready]  " : " [choosing]  ");
        } else {
            line += playState(g, k);
        }
        return line;
    }
    if (c.LocalPlayerID > 0) return "";
    std::string line;
    // PlayerCount is raised to at least 0 before the cast, since a negative value would become a
    // huge size_t. The minimum over the three arrays keeps the loop's direct indexing in range.
    const size_t count = std::min({size_t(std::max(0, c.PlayerCount)), c.PlayerNameAR.size(),
                                   c.PlayerOpaqueHighAR.size(), c.PlayerOpaqueLowAR.size()});
    for (size_t k = 0; k < count; ++k) {
        // A seat is skipped only if both values are zero; one nonzero value is enough to list it.
        if (c.PlayerOpaqueHighAR[k] == 0 && c.PlayerOpaqueLowAR[k] == 0) continue;
        line += c.PlayerNameAR[k];
        line += playState(g, k);
    }
    return line;
}

void frameHeaderDraw(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    Drawing& d = f.d;
    // Right of a way back that stands in the top-left corner above the map: a back button,
    // any cancel button the layout moved there, or the close button of a reader panel that
    // leaves the header in sight. Drawn over the header, each would hide its first words.
    double start = kHeaderLeft;
    // Button labels are compared with the translated text, so the match also holds in other
    // languages. Cancel buttons with another label are caught by their navigation role.
    const std::string_view back = scr_Text(g, "Back [Esc]");
    for (int i = 0; i < ui.ButtonCount; ++i) {
        const size_t k = size_t(i);
        if (ui.ButtonWidthAR[k] <= 0) continue;
        if (ui.ButtonLabelAR[k] != back &&
            uiNavigationRole(ui.ButtonCommandAR[k], ui.ButtonValueAR[k]) != NavigationRole::Cancel)
            continue;
        // The furthest right edge wins, whatever the button order. A button at x 16 with width 120
        // moves the lines to 148.
        if (ui.ButtonYAR[k] < f.v.MapTop)
            start = std::max(start, ui.ButtonXAR[k] + ui.ButtonWidthAR[k] + 12);
    }
    const bool readerCorner = ui.ReaderKind == 7 || ui.ReaderKind == 8 || ui.ReaderKind == 12;
    if (readerCorner && !c.TextEntryOpen && !c.CheatMenuOpen && ui.ReaderCloseWidth > 0 &&
        ui.ReaderCloseY < f.v.MapTop)
        start = std::max(start, ui.ReaderCloseX + ui.ReaderCloseWidth + 12);
    // With large menus the side panel's top row holds the quick buttons, so the header ends at
    // the map; while a reader page replaces them it may run on above the panel.
    const bool largeActions = f.v.MenuSize == 2 && f.v.MainMapActions && ui.ReaderKind == 0;
    // For a start of 16, a GUIWidth of 1280 leaves 1124, and with large actions a MapWidth of 900
    // leaves 868.
    double width = largeActions ? f.v.MapWidth - start - 16 : f.v.GUIWidth - start - 140;
    std::vector<VisibleButton> quick;
    if (ui.ReaderKind == 0) readerVisibleButtons(g, 1, quick);
    // The band height is measured in the font set at the time of the call, so scr_UIFont has to
    // come first. The width never drops below 1, even when a button stands right after the line's
    // start.
    auto lineWidth = [&](int row, double lineStart, double lineEnd) {
        const double top = kLineY[row], bottom = top + d.textHeight("Mg");
        return std::max(1.0, headerLineEnd(g, quick, top, bottom, lineStart, lineEnd) - lineStart);
    };
    d.setColour(kWhite);
    d.setAlpha(1);
    d.setAlign(HAlign::Left, VAlign::Top);

    const std::string session = frameSessionLine(g);
    // The lobby shows the session line alone and does not shorten it for buttons. Font 1 is set
    // again before returning, as on the normal path.
    if (f.v.LobbyLayoutActive) {
        scr_UIFont(g, d, 0);
        scr_DrawTextFitLine(d, start, kLineY[0], session, width);
        scr_UIFont(g, d, 1);
        return;
    }
    scr_UIFont(g, d, 3);
    scr_DrawTextFitLine(d, start, kLineY[0], session, lineWidth(0, start, start + width));
    scr_UIFont(g, d, 1);
    const std::string roster = frameRosterLine(g);
    if (!roster.empty())
        scr_DrawTextFitLine(d, start, kLineY[1], roster, lineWidth(1, start, start + width));

    const double right = largeActions ? f.v.MapWidth : f.v.GUIWidth;
    // A directory host has no round to show, so its status begins at the left edge of the line.
    if (server(g).DirectoryHostActive) {
        scr_DrawTextFitLine(d, start, kLineY[2], c.OrderStatus, right - 16 - start);
        return;
    }
    d.drawText(start, kLineY[2], scr_TextFormat(g, "ROUND {0}", c.TurnNumber));
    double statusX = start + 174;
    // The turn order text takes the place where the status would begin, so the status moves on:
    // with start 16, from 190 to 350.
    if (c.SessionPhase == 1 && localSeatRow(g) >= 0 && c.CurrentTurnOrder > 0) {
        d.drawText(
            start + 114, kLineY[2],
            scr_TextFormat(g, "TURN ORDER {0} / {1}", c.CurrentTurnOrder, c.CurrentTurnOrderCount));
        statusX = start + 334;
    }
    // The orders report lists the batch itself; its announcement would only repeat it.
    const bool hidden =
        f.v.ReaderKind == 7 && c.OrderStatus.find("batch order(s)") != std::string::npos;
    if (!hidden && !c.OrderStatus.empty())
        scr_DrawTextFitLine(d, statusX, kLineY[2], c.OrderStatus,
                            lineWidth(2, statusX, right - 16));
}
