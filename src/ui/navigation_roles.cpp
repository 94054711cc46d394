/*
 * Moves the buttons that lead back or forward to fixed corners and works out the galaxy options
 * help. Cancel and confirm buttons are found by command through one table, back buttons by their
 * shown label. The placing functions change the controller's button arrays in place and read the
 * shared ButtonHeight, so a later change of height would leave their widths and bottom edges out
 * of date. Both measure labels in font role 2 and leave role 1 current.
 */
#include "ui/navigation_roles.h"

#include <algorithm>
#include <array>

#include "client/client_panels.h"
#include "game.h"
#include "screens/reader/reader_geometry.h"
#include "text/text.h"
#include "ui/layout_grid.h"
#include "ui/ui_fonts.h"

namespace {

struct RoleRow {
    std::string_view command;
    NavigationRole role;
};

// The first row with the command decides. A command that is not listed gets None, and
// uiPlaceNavigationRoles then leaves its button where the screen put it.
constexpr std::array kRoles{
    RoleRow{"AccountLoginCancel", NavigationRole::Cancel},
    RoleRow{"TextCancel", NavigationRole::Cancel},
    RoleRow{"CloseCheats", NavigationRole::Cancel},
    RoleRow{"TestScenarioBack", NavigationRole::Cancel},
    RoleRow{"DirectoryDestinationCancel", NavigationRole::Cancel},
    RoleRow{"DirectoryBack", NavigationRole::Cancel},
    RoleRow{"JoinModeCancel", NavigationRole::Cancel},
    RoleRow{"HostConnectionCancel", NavigationRole::Cancel},
    RoleRow{"HostActionCancel", NavigationRole::Cancel},
    RoleRow{"CampaignCancel", NavigationRole::Cancel},
    RoleRow{"TestToolsCancel", NavigationRole::Cancel},
    RoleRow{"NetworkDiagnosticsBack", NavigationRole::Cancel},
    RoleRow{"CancelDraft", NavigationRole::Cancel},
    RoleRow{"CloseLogDetail", NavigationRole::Cancel},
    RoleRow{"ColorCancel", NavigationRole::Cancel},
    RoleRow{"NotificationSettingsBack", NavigationRole::Cancel},
    RoleRow{"TitleOptionsBack", NavigationRole::Cancel},
    RoleRow{"TitlePlayBack", NavigationRole::Cancel},
    RoleRow{"AccountLoginSubmit", NavigationRole::Confirm},
    RoleRow{"TextConfirm", NavigationRole::Confirm},
    RoleRow{"HostConnectionContinue", NavigationRole::Confirm},
    RoleRow{"CampaignLoad", NavigationRole::Confirm},
    RoleRow{"DirectoryStart", NavigationRole::Confirm},
    RoleRow{"DirectoryPlayWithNPCs", NavigationRole::Confirm},
    RoleRow{"StartGame", NavigationRole::Confirm},
    RoleRow{"StartBlocked", NavigationRole::Confirm},
    RoleRow{"ConfirmMoveFleet", NavigationRole::Confirm},
    RoleRow{"CommitManualRoute", NavigationRole::Confirm},
    RoleRow{"OpenLogDetail", NavigationRole::Confirm},
    RoleRow{"ColorApply", NavigationRole::Confirm},
};

// The directory lobby's start while it cannot run yet.
constexpr double kBlockedDirectoryStart = 108;

// The narrowest button whose skin's two end caps still fit at this height.
double endCapWidth(double buttonHeight) {
    // Each cap is 425 wide on a skin 363 high. At height 60 the two take 140.5, and the extra 4 is
    // the least middle with which scr_DrawButtonSkin still draws caps.
    return buttonHeight * 850 / 363 + 4;
}

}  // namespace

NavigationRole uiNavigationRole(std::string_view command, double value) {
    if (command == "Disabled")
        return value == kBlockedDirectoryStart ? NavigationRole::Confirm : NavigationRole::None;
    for (const RoleRow& r : kRoles)
        if (r.command == command) return r.role;
    return NavigationRole::None;
}

double uiRoleButtonWidth(double labelWidth, double buttonHeight, double guiWidth) {
    // A label of 200 at height 60 gives 240, and one of 500 is held to 440. The upper limits come
    // last and so win over the minimum: a GUI 400 wide allows 376 at most.
    const double wanted = std::max({160.0, labelWidth + 40, endCapWidth(buttonHeight)});
    return std::min(guiWidth - 24, std::min(440.0, wanted));
}

void uiPlaceBackButtons(Game& g) {
    obj_UIController& ui = g.UIController;
    const std::string_view back = scr_Text(g, "Back [Esc]");
    uiLayoutFont(g, 2);
    for (size_t i = 0; i < ui.ButtonLabelAR.size(); ++i) {
        if (ui.ButtonLabelAR[i] != back) continue;
        ui.ButtonXAR[i] = 16;
        ui.ButtonYAR[i] = 12;
        // Unlike the role buttons this one has no limit of 440; it may grow until 16 is left on
        // either side.
        ui.ButtonWidthAR[i] = std::min(
            ui.GUIWidth - 32,
            std::max(uiLabelWidth(g, ui.ButtonLabelAR[i]) + 40, endCapWidth(ui.ButtonHeight)));
    }
    uiLayoutFont(g, 1);
}

bool uiGalaxyHelpAvailable(const Game& g, bool inlineLobby) {
    const obj_ServerController& s = g.ServerController;
    const obj_ClientController& c = g.ClientController;
    // A directory lobby with its snapshot ready qualifies by itself, whatever inlineLobby, the
    // session phase or the colour picker say.
    if (s.DirectoryClientActive && s.DirectoryClientInLobby && s.DirectoryClientSnapshotReady)
        return true;
    if (!inlineLobby || c.SessionPhase != 0 || c.ColorSelectOpen) return false;
    const bool hostsNewGalaxy = s.NetworkMode == 1 && !s.LoadedCampaign;
    const bool joinedNewGalaxy = s.NetworkMode == 2 && c.CampaignIDHigh == 0;
    return hostsNewGalaxy || joinedNewGalaxy;
}

void uiGalaxyOptionsHelpStep(Game& g, bool inlineLobby) {
    obj_UIController& ui = g.UIController;
    ui.GalaxyHelpAvailable = uiGalaxyHelpAvailable(g, inlineLobby);
    if (!ui.GalaxyHelpAvailable) {
        // Runs on each call without availability, so a help left open closes when its lobby goes
        // away.
        galaxyHelpSet(ui, false);
        return;
    }
    // A directory lobby explains more options, so its panel is taller.
    const double tallest = g.ServerController.DirectoryClientActive ? 430 : 290;
    // On a GUI of 1280 by 720 the panel is 820 wide at x = 230, and 290 high at y = 215 or, for a
    // directory lobby, 430 high at y = 145.
    ui.GalaxyHelpWidth = std::min(820.0, ui.GUIWidth - 24);
    ui.GalaxyHelpHeight = std::min(tallest, ui.GUIHeight - 24);
    ui.GalaxyHelpX = (ui.GUIWidth - ui.GalaxyHelpWidth) / 2;
    ui.GalaxyHelpY = (ui.GUIHeight - ui.GalaxyHelpHeight) / 2;
    // The rectangle above is refreshed even while the help is open, so it follows a resize; only
    // the "?" is left out.
    if (ui.GalaxyOptionsHelpOpen) return;
    const bool large = ui.MenuSize == 2;
    const double width = large ? 84 : 42;
    double x = ui.PanelX + ui.PanelWidth - (large ? 100 : 58), y = ui.PanelY + 8;
    // The large quick Menu button reaches down over the panel's top corner and is drawn after
    // the list: there it would hide the "?" and take its taps, so the "?" stands beside it.
    if (large) {
        const ReaderQuickRects menu = readerQuickRectsFor(ui);
        // Ends 8 to the left of the Menu button: with menuX = 1180 it runs from 1088 to 1172.
        x = menu.menuX - 8 - width;
        y = menu.menuY;
    }
    // Appended last, so the large-menu reflow never pages it and it loses every overlap.
    uiButtonAdd(ui, "GalaxyOptionsHelp", "?", 0, x, y, width);
}

void uiPlaceNavigationRoles(Game& g) {
    obj_UIController& ui = g.UIController;
    const bool picker = g.ClientController.ColorSelectOpen;
    uiLayoutFont(g, 2);
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        const std::string& command = ui.ButtonCommandAR[i];
        const NavigationRole role = uiNavigationRole(command, ui.ButtonValueAR[i]);
        if (role == NavigationRole::None) continue;
        // Only buttons with a role get this far, so the picker's other buttons are not hidden
        // here.
        if (picker && command != "ColorApply" && command != "ColorCancel") {
            ui.ButtonWidthAR[i] = 0;
            ui.ButtonXAR[i] = -10000;
            continue;
        }
        const double width =
            uiRoleButtonWidth(uiLabelWidth(g, ui.ButtonLabelAR[i]), ui.ButtonHeight, ui.GUIWidth);
        // Found before the position, as a confirm button is aligned by its right edge. With a
        // width of 240 and a height of 60 on a GUI of 1280 by 720 it stands at 1028, 648. Buttons
        // of one role share one corner, so a screen should show a single one of each.
        ui.ButtonWidthAR[i] = width;
        if (role == NavigationRole::Cancel) {
            ui.ButtonXAR[i] = 12;
            ui.ButtonYAR[i] = 12;
        } else {
            ui.ButtonXAR[i] = ui.GUIWidth - 12 - width;
            ui.ButtonYAR[i] = ui.GUIHeight - 12 - ui.ButtonHeight;
        }
    }
    uiLayoutFont(g, 1);
}
