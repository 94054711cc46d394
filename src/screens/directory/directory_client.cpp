/*
 * Builds, places and draws the directory screen in its two forms: the lists of galaxies outside a
 * lobby, and the controls inside one. The layout picks the buttons from the state in
 * ServerController, and the placement then gives them coordinates, either as list rows with a
 * shared action row or as one plain stack. Placement sees only commands and order, so the order in
 * which buttons are added decides where they stand. A button that cannot be used now keeps its
 * label under the command "Disabled".
 */
#include "screens/directory/directory_client.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "client/directory_memberships.h"
#include "client/resume_polling.h"
#include "game.h"
#include "net/network_transport.h"
#include "screens/gui_frame.h"
#include "screens/panel_text.h"
#include "sim/world_state.h"
#include "text/text.h"
#include "ui/plates.h"
#include "ui/ui_controller.h"
#include "ui/ui_fonts.h"

namespace {

// Panel-relative places of the list and its pitch.
constexpr double kListTop = 86;
// A button of 60 and a gap of 8.
constexpr double kRowPitch = 68;
constexpr double kRowButtonHeight = 60;
constexpr double kSlotGap = 8;
constexpr int kNoticeRows = 3;
// Room the lobby title leaves for the help button at the panel's right.
constexpr double kHelpRoom = 88;

std::string text(const Game& g, std::string_view key) {
    return std::string(scr_Text(g, key));
}

void add(Game& g, const std::string& command, const std::string& label, double value = 0) {
    uiButtonAdd(g.UIController, command, label, value, 0, 0, 0);
}

// The value is kept, so a greyed lobby option still says which option it is.
void greyed(Game& g, const std::string& label, double value = 0) {
    add(g, "Disabled", label, value);
}

// The count of the saved-galaxy rows every resume array holds.
int resumeRows(const obj_ServerController& s) {
    // The shortest of the six arrays sets the limit, so an index below the result is valid in all
    // of them. A count of 12 with arrays of 10 gives 10.
    const size_t rows =
        std::min({s.DirectoryResumeNameAR.size(), s.DirectoryResumeTurnAR.size(),
                  s.DirectoryResumePlayersAR.size(), s.DirectoryResumeRaceIDAR.size(),
                  s.DirectoryResumeHomeIDAR.size(), s.DirectoryResumeHighAR.size()});
    return s.DirectoryResumeReady ? std::clamp(s.DirectoryResumeCount, 0, int(rows)) : 0;
}

// The row must be below resumeRows, as it is not checked here. The "#" breaks the label into two
// lines.
std::string savedGalaxyLabel(Game& g, int row) {
    const obj_ServerController& s = g.ServerController;
    const size_t i = size_t(row);
    return s.DirectoryResumeNameAR[i] + "#" +
           scr_TextFormat(g, "Turn {0}", s.DirectoryResumeTurnAR[i]) +
           scr_ClientResumeRowStatus(g, row);
}

// The two lines of a row of the resume list.
std::string resumeListLabel(Game& g, int row) {
    const obj_ServerController& s = g.ServerController;
    const obj_ClientController& c = g.ClientController;
    const size_t i = size_t(row);
    // The saved race is an id from the library and has to be turned into an index of the loaded
    // races. A result outside the name list is shown as "Unknown".
    const int race = scr_RaceIndexFromLibrary(c, s.DirectoryResumeRaceIDAR[i]);
    const std::string raceName = race >= 0 && size_t(race) < c.RaceNameAR.size()
                                     ? c.RaceNameAR[size_t(race)]
                                     : text(g, "Unknown");
    return scr_TextFormat(g, "{0} / Turn {1}{2}", s.DirectoryResumeNameAR[i],
                          s.DirectoryResumeTurnAR[i], scr_ClientResumeRowStatus(g, row)) +
           "#" +
           scr_TextFormat(g, "Players {0} / Race: {1} / Home: {2}", s.DirectoryResumePlayersAR[i],
                          raceName, scr_FormatStarLocation(s.DirectoryResumeHomeIDAR[i]));
}

// Returns the half-open range of rows on the current page: 14 rows at 6 per page give {12, 14} for
// page 2. A page past the end gives a first row at or above the end, so the callers' loops add
// nothing. The page size is at least 1 and the page at least 0.
std::pair<int, int> pageRange(const obj_ServerController& s, int total) {
    const int perPage = std::max(1, s.DirectoryClientRowsPerPage);
    const int first = std::max(0, s.DirectoryClientPage) * perPage;
    return {first, std::min(total, first + perPage)};
}

// The value is the step to take, -1 or 1, and not a page number.
void pagingButtons(Game& g) {
    add(g, "DirectoryPage", text(g, "Previous"), -1);
    add(g, "DirectoryPage", text(g, "Next"), 1);
}

// One page of [open lobbies][pending lobbies][saved galaxies][other servers].
void joinList(Game& g) {
    const obj_ServerController& s = g.ServerController;
    // These are indexes into the directory arrays, so an open lobby's place in the list is not its
    // index there.
    const std::vector<int> open = scr_ClientDirectoryOpenRows(g);
    const int nOpen = int(open.size()), nPending = int(s.DirectoryPendingRows.size());
    const int nSaved = resumeRows(s), nOther = int(s.DirectoryOtherRows.size());
    const int total = nOpen + nPending + nSaved + nOther;
    const auto [first, end] = pageRange(s, total);
    for (int p = first; p < end; ++p) {
        // k is the place within a section, found by taking off the length of each section passed.
        // With 3 open, 1 pending and 2 saved, p = 4 becomes 1, then 0, which is the first saved
        // galaxy.
        int k = p;
        if (k < nOpen) {
            // The button carries the directory index i, while the other three sections carry their
            // own k. The command tells the receiver which array the value belongs to.
            const size_t i = size_t(open[size_t(k)]);
            add(g, "DirectoryJoinRow",
                s.DirectoryClientNameAR[i] + "#" +
                    scr_TextFormat(g, "{0} of {1} / {2}x{2} / {3} days",
                                   s.DirectoryClientMembersAR[i], s.DirectoryClientCapacityAR[i],
                                   s.DirectoryClientSizeAR[i], s.DirectoryClientDaysAR[i]),
                double(i));
            continue;
        }
        k -= nOpen;
        if (k < nPending) {
            add(g, "DirectoryPendingRow",
                s.DirectoryPendingRows[size_t(k)].label + "#" + text(g, "Your Galaxy lobby"), k);
            continue;
        }
        k -= nPending;
        if (k < nSaved) {
            add(g, "DirectoryResumeRow", savedGalaxyLabel(g, k), k);
            continue;
        }
        k -= nSaved;
        // No test is needed for the last section: p is below the total, so what remains is below
        // nOther.
        const DirectoryOtherRow& other = s.DirectoryOtherRows[size_t(k)];
        add(g, "DirectoryOtherRow", other.label + "#" + other.endpoint, k);
    }
    if (total == 0) greyed(g, text(g, "No open Galaxies"));
    add(g, "DirectoryCreate", text(g, "Create New"));
    pagingButtons(g);
}

void resumeList(Game& g) {
    const obj_ServerController& s = g.ServerController;
    // This list is reached only once the saved galaxies have arrived, so a total of 0 means there
    // are none and not that they are still loading.
    const int total = resumeRows(s);
    const auto [first, end] = pageRange(s, total);
    for (int row = first; row < end; ++row)
        add(g, "DirectoryResumeRow", resumeListLabel(g, row), row);
    if (total == 0) greyed(g, text(g, "No saved Galaxies for this account"));
    pagingButtons(g);
}

// The last notices received, newest first.
void notices(Game& g) {
    const obj_ServerController& s = g.ServerController;
    // A notice needs its code and both halves of its id, so only the entries present in all three
    // arrays count.
    const int held = int(std::min({s.DirectoryNoticeCodeAR.size(), s.DirectoryNoticeHighAR.size(),
                                   s.DirectoryNoticeLowAR.size()}));
    // Walks back from the end: with 5 held it shows 4, 3 and 2. With none held, n starts at -1 and
    // the loop does not run.
    for (int n = held - 1; n >= std::max(0, held - kNoticeRows); --n) {
        const size_t i = size_t(n);
        const std::string id = std::to_string(s.DirectoryNoticeHighAR[i]) + "-" +
                               std::to_string(s.DirectoryNoticeLowAR[i]);
        const int code = s.DirectoryNoticeCodeAR[i];
        // Any code other than 1 or 2 is announced as a started Galaxy.
        const char* key = code == 1   ? "{0}: needs attention within 48 hours"
                          : code == 2 ? "{0}: lobby closed"
                                      : "{0}: Galaxy started";
        greyed(g, scr_TextFormat(g, key, id));
    }
}

bool viewerReady(const obj_ServerController& s) {
    // A viewer without a seat, or with one outside the ready list, counts as not ready.
    const int seat = s.DirectoryClientViewerSeat;
    return seat >= 0 && size_t(seat) < s.DirectoryClientReadyAR.size() &&
           s.DirectoryClientReadyAR[size_t(seat)] != 0;
}

// A lobby option: live for the creator of an unpublished lobby, else greyed with its code.
void option(Game& g, bool enabled, const char* command, double code, const std::string& label) {
    add(g, enabled ? command : "Disabled", label, code);
}

// Adds exactly one button in every case, greyed when starting is not possible, so the control
// keeps its place and its code.
void startButton(Game& g, bool ready) {
    const obj_ServerController& s = g.ServerController;
    if (!s.DirectoryClientCreator) {
        greyed(g, text(g, "Start (creator only)"), kLobbyStart);
        return;
    }
    const int roster = s.DirectoryClientRosterCount;
    // A creator alone in a lobby at expiry stage 1 gets a different offer, playing with NPCs,
    // which depends only on being ready. The usual rules below are skipped.
    if (s.DirectoryClientExpiryStage == 1 && roster == 1) {
        if (ready)
            add(g, "DirectoryPlayWithNPCs", text(g, "Play with NPCs"), kLobbyStart);
        else
            greyed(g, text(g, "Ready first to play"), kLobbyStart);
        return;
    }
    const int size = std::max(0, s.DirectoryClientSize);
    // Half the squares of the galaxy, rounded up: size 5 gives 13 and size 4 gives 8.
    const int capacity = (size * size + 1) / 2;
    const bool allReady = s.DirectoryClientReadyCount == roster;
    // With NPCs, a second player or the solo option is enough. Without them there must be at least
    // two players, and fewer than the capacity only if a short start is allowed: 6 players at size
    // 5 need that option, 13 do not.
    const bool enough = s.DirectoryClientNPCs
                            ? roster > 1 || s.DirectoryClientAllowSoloNPC
                            : roster >= 2 && (roster >= capacity || s.DirectoryClientAllowShort);
    if (allReady && enough)
        add(g, "DirectoryStart", text(g, "Start Galaxy"), kLobbyStart);
    else
        greyed(g, text(g, "Start (waiting)"), kLobbyStart);
}

void lobbyControls(Game& g) {
    const obj_ServerController& s = g.ServerController;
    const bool ready = viewerReady(s);
    // The options can be changed only by the creator and only until the lobby is published; the
    // other cases show the same labels greyed.
    const bool live = s.DirectoryClientCreator && !s.DirectoryClientPublished;
    const char* readyLabel = ready ? "Ready - Cancel Ready"
                             : s.DirectoryClientCreator && !s.DirectoryClientPublished
                                 ? "Publish Galaxy"
                                 : "Not Ready - Ready Up";
    // The value is the present state, 1 when ready, and not the one wanted.
    add(g, "DirectoryReady", text(g, readyLabel), ready ? 1 : 0);
    // A ready player has to cancel that first, and only then is leaving offered.
    if (!ready) add(g, "DirectoryLeave", text(g, "Leave Galaxy"));
    option(g, live, "DirectoryTime", kLobbyOptionTime,
           scr_TextFormat(g, "Time: {0}d", s.DirectoryClientTimeDays));
    option(g, live, "DirectoryNPC", kLobbyOptionNPCs,
           text(g, s.DirectoryClientNPCs ? "NPCs: ON" : "NPCs: OFF"));
    const int v = s.DirectoryClientVisibility;
    option(g, live, "DirectoryVisibility", kLobbyOptionVisibility,
           text(g, v == 0   ? "Anonymous"
                   : v == 1 ? "Casual"
                            : "Friendly"));
    option(g, live, "DirectoryGalaxySize", kLobbyOptionSize,
           scr_TextFormat(g, "Galaxy: {0}x{0}", s.DirectoryClientSize));
    // The waiting time has a further condition: it is fixed once the lobby has left expiry stage
    // 0.
    option(g, live && s.DirectoryClientExpiryStage == 0, "DirectoryWaitDays", kLobbyOptionWaitDays,
           scr_TextFormat(g, "Lobby: {0}d", s.DirectoryClientWaitDays));
    // One of two options takes this place, solo start with NPCs or starting below capacity
    // without. Both use the same option code.
    if (s.DirectoryClientNPCs)
        option(g, live, "DirectoryAllowSoloNPC", kLobbyOptionShortStart,
               text(g, s.DirectoryClientAllowSoloNPC ? "Solo start: YES" : "Solo start: NO"));
    else
        option(g, live, "DirectoryAllowShort", kLobbyOptionShortStart,
               text(g, s.DirectoryClientAllowShort ? "Below cap: YES" : "Below cap: NO"));
    option(g, live, "DirectoryAutoStart", kLobbyOptionAutoStart,
           text(g, s.DirectoryClientAutoStart ? "Auto-Start: ON" : "Auto-Start: OFF"));
    option(g, live, "DirectoryAutoStartMinHumans", kLobbyOptionAutoMin,
           scr_TextFormat(g, "Auto min: {0}", s.DirectoryClientAutoStartMinHumans));
    // Unlike the options, erasing does not depend on whether the lobby is published.
    if (s.DirectoryClientCreator && s.DirectoryClientExpiryStage == 1)
        add(g, "DirectoryEraseLobby", text(g, "Erase Lobby"), kLobbyErase);
    startButton(g, ready);
}

void outsideLobby(Game& g) {
    const obj_ServerController& s = g.ServerController;
    // Purpose 3 is resuming a saved galaxy, which waits for its own list and not for the
    // directory's.
    const bool awaitingResumeList = s.DirectoryClientPurpose == 3 && !s.DirectoryResumeReady;
    // The order of these tests matters: a resume in progress hides every list, and purpose 3 is
    // handled before the directory's readiness is looked at.
    if (s.DirectoryResumePending || awaitingResumeList) {
        greyed(g, scr_NetworkResumeProgress(g).label, kResumeProgressRow);
    } else if (s.DirectoryClientPurpose == 3) {
        resumeList(g);
    } else if (!s.DirectoryClientListReady) {
        greyed(g, text(g, "Connecting to directory..."));
    } else if (s.DirectoryClientPurpose == 1) {
        add(g, "DirectoryCreate", text(g, "Create Galaxy"));
    } else {
        joinList(g);
    }
    if (!s.DirectoryResumePending && !awaitingResumeList)
        add(g, "DirectoryRefresh", text(g, "Refresh"));
    // The notices follow the action buttons, which is why placeJoinList has to be able to begin a
    // new row after actions.
    notices(g);
}

// "Disabled" counts as a row because, on the screens placed this way, the greyed entries are
// messages: an empty list, the resume progress or a notice. A greyed action here would take a full
// row too.
bool isListRow(const std::string& command) {
    return command == "DirectoryJoinRow" || command == "DirectoryResumeRow" ||
           command == "DirectoryPendingRow" || command == "DirectoryOtherRow" ||
           command == "Disabled";
}

// The rows of the list, then the action buttons sharing the row below them. A row that
// follows actions (a notice) starts below the action row, so it never covers it.
void placeJoinList(Game& g) {
    obj_UIController& ui = g.UIController;
    const obj_ServerController& s = g.ServerController;
    // While a resume is pending there are few actions, so they get wider slots. Otherwise up to
    // four actions share a row, which fits into six.
    const int slots = s.DirectoryResumePending ? 4 : 6;
    // A panel 672 wide with six slots gives (672 - 32 - 40) / 6 = 100 each, and the last slot ends
    // 16 before the panel's edge.
    const double slotWidth = (ui.PanelWidth - 32 - (slots - 1) * kSlotGap) / slots;
    ui.ButtonHeight = kRowButtonHeight;
    // row is the next free row and slot the next free place in the action row. With two list rows
    // the actions share row 2, a notice after them takes row 3, and the back button, added last,
    // starts row 4.
    int row = 0, slot = 0;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        const bool listRow = isListRow(ui.ButtonCommandAR[i]);
        if (listRow && slot > 0) {
            ++row;
            slot = 0;
        }
        ui.ButtonYAR[i] = ui.PanelY + kListTop + row * kRowPitch;
        if (listRow) {
            ui.ButtonXAR[i] = ui.PanelX + 16;
            ui.ButtonWidthAR[i] = ui.PanelWidth - 32;
            ++row;
        } else {
            ui.ButtonXAR[i] = ui.PanelX + 16 + slot * (slotWidth + kSlotGap);
            ui.ButtonWidthAR[i] = slotWidth;
            ++slot;
        }
    }
}

void placeStack(Game& g) {
    obj_UIController& ui = g.UIController;
    // At least 1, so an empty list does not divide by zero.
    const double n = std::max<size_t>(1, ui.ButtonCommandAR.size());
    // Shares the height below the panel's top among the buttons, within 24 to 34. With a window
    // 720 tall and the panel at 60, 558 is left: 20 buttons get 27 each, while 14 would get 39 and
    // are held to 34.
    const double step =
        std::min(34.0, std::max(24.0, std::floor((ui.GUIHeight - ui.PanelY - 102) / n)));
    ui.ButtonHeight = step - 4;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        ui.ButtonXAR[i] = ui.PanelX + 16;
        ui.ButtonYAR[i] = ui.PanelY + kListTop + double(i) * step;
        ui.ButtonWidthAR[i] = ui.PanelWidth - 32;
    }
}

// Has to agree with outsideLobby about when rows are shown, or the buttons get the wrong
// arrangement. Creating, connecting and waiting for the saved list without a resume in progress
// all use the plain stack.
bool listShown(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (s.DirectoryClientInLobby) return false;
    if (s.DirectoryClientPurpose == 3) return s.DirectoryResumeReady || s.DirectoryResumePending;
    return s.DirectoryClientPurpose == 2 && s.DirectoryClientListReady;
}

}  // namespace

void directoryClientLayout(Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (!s.DirectoryClientInLobby)
        outsideLobby(g);
    else if (!s.DirectoryClientSnapshotReady)
        greyed(g, text(g, "Synchronizing lobby..."));
    else
        lobbyControls(g);
    // Added last in every state, so there is a way out even while a list or the lobby is still
    // loading.
    add(g, "DirectoryBack", text(g, "Back [Esc]"));
}

// Gives the destination screen the same stack as the lobby controls.
void directoryDestinationPlacement(Game& g) {
    placeStack(g);
}

void directoryClientPlacement(Game& g) {
    // When the separate lobby layout is active, the buttons keep the places they already have.
    if (g.UIController.LobbyLayoutActive) return;
    if (listShown(g))
        placeJoinList(g);
    else
        placeStack(g);
}

std::string directoryLobbyMemberSummary(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    std::string out = scr_TextFormat(g, "{0} ready of {1}", s.DirectoryClientReadyCount,
                                     s.DirectoryClientRosterCount);
    // Names are listed only at visibility 2, the setting labelled "Friendly"; the other two show
    // just the counts.
    if (s.DirectoryClientVisibility != 2) return out;
    // At most four names, and no more than the roster count, so surplus entries in the name list
    // stay hidden. A negative count is raised to 0 before the cast.
    const size_t names = std::min({size_t(4), s.DirectoryClientPlayerNameAR.size(),
                                   size_t(std::max(0, s.DirectoryClientRosterCount))});
    for (size_t i = 0; i < names; ++i) out += " / " + s.DirectoryClientPlayerNameAR[i];
    return out;
}

void directoryClientDraw(const GuiFrame& f) {
    const Game& g = f.g;
    const obj_ServerController& s = g.ServerController;
    // Each state draws its own heading and first line and returns, so the lobby's name and counts
    // are read only once its snapshot is there.
    if (!s.DirectoryClientInLobby) {
        const int purpose = s.DirectoryClientPurpose;
        PanelText{f}.heading(scr_Text(g, purpose == 3 ? "SELECT CAMPAIGN" : "SERVER DIRECTORY"));
        PanelText{f}.line(kPanelFirstLineY,
                          scr_Text(g, purpose == 1   ? "Create a Galaxy on this server"
                                      : purpose == 3 ? "Choose a saved Galaxy to resume."
                                                     : "Join an open Galaxy"),
                          0);
        return;
    }
    if (!s.DirectoryClientSnapshotReady) {
        PanelText{f}.heading(scr_Text(g, "GAME LOBBY"));
        PanelText{f}.line(kPanelFirstLineY, scr_Text(g, "Synchronizing lobby..."), 0);
        return;
    }
    // The lobby's title leaves room for the help button at the right.
    scr_UIFont(g, f.d, 3);
    // The title is drawn directly because it needs a narrower width than the usual heading, so the
    // colour, alpha and alignment are set here as well.
    f.d.setColour({255, 255, 255});
    f.d.setAlpha(1);
    f.d.setAlign(HAlign::Left, VAlign::Top);
    // The text starts at 16 and is 88 narrower than the panel, which leaves 72 free at the right:
    // in a panel 600 wide it ends by 528.
    scr_DrawTextFitLine(f.d, f.v.PanelX + 16, f.v.PanelY + kPanelHeadingY,
                        scr_TextFormat(g, "GAME LOBBY / {0}", s.DirectoryClientLobbyName),
                        std::max(1.0, f.v.PanelWidth - kHelpRoom));
    PanelText{f}.line(kPanelFirstLineY, directoryLobbyMemberSummary(g), 0);
}
