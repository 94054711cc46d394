#include "screens/title/title_verbs.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "accounts/text_entry_dialog.h"
#include "client/campaign_cache.h"
#include "game.h"
#include "host/session_commands.h"
#include "platform/ini.h"
#include "screens/title/title_menus.h"
#include "storage/campaign_chooser.h"
#include "ui/ui_fonts.h"
#include "ui/ui_startup.h"
#include "ui/updater_bridge.h"

namespace {

// The text prompt's buttons and the dialog action each stands for.
struct TextAction {
    std::string_view verb;
    std::string_view action;
    bool passesValue;
};
constexpr TextAction kTextActions[] = {
    {"TextCase", "Case", false},       {"TextSymbols", "Symbols", false},
    {"TextKey", "Key", true},          {"TextBackspace", "Back", false},
    {"TextConfirm", "Confirm", false}, {"TextCancel", "Cancel", false},
};

// A button's number as a whole one, out-of-range and non-numbers as 0.
int wholeValue(double value) {
    return std::isfinite(value) && std::fabs(value) <= 1e6 ? static_cast<int>(value) : 0;
}

// One value into the settings file; the setting already changed in memory, and a failed
// write is not reported. A file that is there but cannot be read is left as it is: the empty
// document saved over it would lose every other setting.
void writeSetting(Game& g, const char* section, const char* key, double value) {
    IniFile ini;
    FileSystem& fs = g.platform.files();
    if (!ini.open(fs, g.platform.settingsPath("HalvexSettings.ini"))) return;
    ini.writeReal(section, key, value);
    (void)ini.close(fs);
}

// What a verb changed shows in this frame's later input.
void relayout(Game& g) {
    g.ClientController.ScreenRevision.bump();
    uiRelayoutIfDue(g);
}

// The title frame stays for the screen the title hands over to.
void leaveTitleForScreen(Game& g) {
    StartupPresentationGlobals& t = g.global;
    t.StartupTitlePlayOpen = false;
    t.StartupTitleHierarchyActive = true;
    t.StartupPresentationPhase = 2;
}

void resumeLocal(Game& g) {
    obj_ServerController& s = g.ServerController;
    s.HostModeChoice = 1;
    s.HostUPnPEnabled = false;
    if (scr_SaveListCampaigns(g) > 0 && s.CampaignSelectOpen) {
        s.CampaignSelectPurpose = 3;
        // An old reason must not greet the player who cancels the chooser.
        g.global.StartupTitleResumeStatus.clear();
        leaveTitleForScreen(g);
        return;
    }
    // A computer that only joined galaxies hosts nothing, but keeps its seats' caches: those
    // open offline (the list's own purpose), to plan and then reconnect from the map.
    const std::string hostReason = g.ClientController.OrderStatus;
    if (scr_ClientListCampaignCaches(g) > 0 && s.CampaignSelectOpen) {
        g.global.StartupTitleResumeStatus.clear();
        leaveTitleForScreen(g);
        return;
    }
    g.ClientController.OrderStatus = hostReason;
    g.global.StartupTitleResumeStatus = hostReason;
}

void joinNewGame(Game& g) {
    leaveTitleForScreen(g);
    scr_NetworkCommand(g, "OpenDirectoryJoin");
    // Without the directory's destination screen nothing would show past the title.
    if (!g.ServerController.DirectoryDestinationOpen) (void)scr_TitleHierarchyReturn(g, 0, true);
}

void createGame(Game& g, bool serverOnly) {
    g.global.StartupHostModeEnabled = serverOnly;
    g.global.StartupDirectCreate = true;
    leaveTitleForScreen(g);
    scr_NetworkCommand(g, "Host");
}

// The settings and title menu verbs; false for any other verb.
bool titleMenuVerb(Game& g, const std::string& verb, double value) {
    obj_UIController& ui = g.UIController;
    StartupPresentationGlobals& t = g.global;
    if (verb == "TextSize") {
        ui.TextSize = (std::clamp(ui.TextSize, 0, 2) + 1) % 3;
        scr_UIFontSetTextSize(g, ui.TextSize);
        writeSetting(g, "Interface", "TextSize", ui.TextSize);
    } else if (verb == "MenuSize") {
        ui.MenuSize = ui.MenuSize == 2 ? 1 : 2;
        ui.MenuControlPage = 0;
        // The next pass recomputes the interface scale for the new size.
        ui.PixelWidth = 0;
        writeSetting(g, "Interface", "MenuSize", ui.MenuSize);
    } else if (verb == "MenuControlPage") {
        // The layout pass clamps the top end to the pages there are.
        ui.MenuControlPage = std::max(0, ui.MenuControlPage + wholeValue(value));
    } else if (verb == "DismissTitle") {
        if (t.StartupPresentationPhase != 1) return true;
        t.StartupTitleMenuOpen = true;
        t.StartupTitlePlayOpen = t.StartupTitleOptionsOpen = false;
        t.StartupNotificationSettingsOpen = false;
        t.StartupTitleSelection = 0;
    } else if (verb == "TitlePlay") {
        t.StartupTitlePlayOpen = true;
        t.StartupTitleOptionsOpen = t.StartupNotificationSettingsOpen = false;
        t.StartupTitleSelection = 0;
    } else if (verb == "TitlePlayBack") {
        t.StartupTitlePlayOpen = false;
        t.StartupTitleSelection = 0;
    } else if (verb == "TitleOptions") {
        t.StartupTitleOptionsOpen = true;
        t.StartupNotificationSettingsOpen = t.StartupTitlePlayOpen = false;
        t.StartupTitleSelection = 9;
    } else if (verb == "TitleOptionsBack") {
        t.StartupTitleOptionsOpen = t.StartupNotificationSettingsOpen = false;
        t.StartupTitleSelection = 1;
    } else if (verb == "TitleToggleTutorials") {
        if (!t.StartupTitleOptionsOpen) return true;
        ui.TutorialsEnabled = !ui.TutorialsEnabled;
        writeSetting(g, "Tutorials", "Enabled", ui.TutorialsEnabled ? 1 : 0);
    } else if (verb == "AndroidUpdate") {
        androidUpdateAction(g, 1);
        return true;
    } else if (verb == "TitleResumeLocal") {
        if (!t.StartupTitlePlayOpen) return true;
        resumeLocal(g);
    } else if (verb == "TitleJoinNewGame") {
        joinNewGame(g);
    } else if (verb == "TitleOpenTestTools") {
        // Behind the development switch; the title stays unless the tools really opened.
        if (!g.global.TestToolsAvailable) return true;
        scr_NetworkCommand(g, "OpenTestTools");
        if (g.ServerController.TestToolsOpen) {
            leaveTitleForScreen(g);
            t.StartupTitleOptionsOpen = false;
        }
    } else if (verb == "TitleCreateNewGame" || verb == "TitleCreateServerOnly") {
        if (!t.StartupTitlePlayOpen) return true;
        createGame(g, verb == "TitleCreateServerOnly");
    } else {
        return false;
    }
    relayout(g);
    return true;
}

}  // namespace

bool titleVerbCommand(Game& g, const std::string& verb, double value) {
    for (const TextAction& a : kTextActions) {
        if (verb == a.verb) {
            (void)scr_TextEntryCommand(g, a.action, a.passesValue ? wholeValue(value) : 0);
            return true;
        }
    }
    return titleMenuVerb(g, verb, value);
}
