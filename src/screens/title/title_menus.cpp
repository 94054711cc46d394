/*
 * Builds the button list of whichever title menu is open. The layout clears the shared list, sets
 * the button height, derives a common frame from it and hands that to one menu builder, which
 * appends its buttons as command, label, value and place. The builders read settings and account
 * state but change neither; the commands they attach are carried out elsewhere. The return
 * function is the way back in: it resets the flags that the layout reads and then asks for a new
 * layout.
 */
#include "screens/title/title_menus.h"

#include <algorithm>
#include <string>

#include "accounts/shared_auth_session.h"
#include "game.h"
#include "text/text.h"
#include "ui/menu_reflow.h"
#include "ui/ui_startup.h"

namespace {

// The menus' frame: Wm wide, centred, its top T kept clear of the title art's logo.
struct MenuFrame {
    double width = 0;  // Wm
    double x = 0;
    double top = 0;  // T
    // Width of one of three columns with two gaps of 8 between them: 234.67 in a 720 wide frame.
    double tab = 0;
    // Width of one of two columns with a gap of 8: 356 in a 720 wide frame.
    double half = 0;
    // What the text size adds to the buttons' height, and so to every row's step.
    double extra = 0;
};

// Reads the button height, so the height has to be set before this is called. A GUI 720 high gives
// a top of 474; one 400 high gives 246, the least allowed.
MenuFrame menuFrame(const obj_UIController& ui) {
    MenuFrame f;
    f.width = std::min(720.0, ui.GUIWidth - 32);
    f.x = (ui.GUIWidth - f.width) / 2;
    f.top = std::max(246.0, ui.GUIHeight - 246);
    f.tab = (f.width - 16) / 3;
    f.half = (f.width - 8) / 2;
    f.extra = ui.ButtonHeight - 30;
    return f;
}

void add(Game& g, const char* command, std::string_view label, double value, double x, double y,
         double width) {
    uiButtonAdd(g.UIController, command, std::string(label), value, x, y, width);
}

void rootMenu(Game& g, const MenuFrame& f) {
    obj_UIController& ui = g.UIController;
    const std::string_view labels[] = {scr_Text(g, "Play"), scr_Text(g, "Options"),
                                       scr_Text(g, "Quit")};
    double widest = 0;
    for (std::string_view l : labels) widest = std::max(widest, menuControlLabelWidth(g, l));
    // Never narrower than the skin's two end caps at this height.
    const double width = std::min(f.width, std::max(widest + 40, ui.ButtonHeight * 850 / 363 + 4));
    const double x = (ui.GUIWidth - width) / 2;
    // A 30 unit button and a gap of 12; with the large text both the button and the step grow by
    // 6, so the gap stays the same.
    const double step = 42 + f.extra;
    add(g, "TitlePlay", labels[0], 0, x, f.top, width);
    add(g, "TitleOptions", labels[1], 0, x, f.top + step, width);
    add(g, "CloseGame", labels[2], 0, x, f.top + 2 * step, width);
}

void playMenu(Game& g, const MenuFrame& f) {
    obj_UIController& ui = g.UIController;
    // Replaces the height the layout had set, for this menu only. The frame was measured before
    // this, which does no harm here: only its left edge and half width are used below, and neither
    // depends on the height.
    ui.ButtonHeight = ui.MenuSize == 2 ? 60 : 30 + f.extra;
    const double h = ui.ButtonHeight;
    // Anchored to the bottom edge instead of the frame's top. At height 720 with 30 unit buttons
    // the rows start at 644 and 682, and the second ends at 712, 8 above the edge.
    const double p = ui.GUIHeight - 8 - 2 * h - 8;
    const char* commands[] = {"TitleJoinNewGame", "TitleCreateNewGame", "TitleCreateServerOnly",
                              "TitleResumeLocal"};
    const std::string_view labels[] = {scr_Text(g, "Connect to Server"),
                                       scr_Text(g, "Host and Play"), scr_Text(g, "Server Only"),
                                       scr_Text(g, "Local saved campaigns")};
    for (int i = 0; i < 4; ++i)
        add(g, commands[i], labels[i], 0, f.x + (i % 2) * (f.half + 8), p + (i / 2) * (h + 8),
            f.half);
    add(g, "TitlePlayBack", scr_Text(g, "Back [Esc]"), 0, 16, 12, f.half);
}

// The menu's top: T, or higher where the large text's taller rows, whose last one starts
// `lastRow` below the top, would run past 8 units above the bottom edge.
double topFor(const obj_UIController& ui, const MenuFrame& f, double lastRow) {
    // The limit takes hold only when the rows do not fit. With large text at height 720, the
    // notification settings' last row starts 230 below the top, so the top moves from 474 to 446
    // and that row ends at 712.
    return std::min(f.top, ui.GUIHeight - 8 - ui.ButtonHeight - lastRow);
}

// Sizes outside 0 to 2 read as the nearest end, in step with the layout, which treats anything
// from 2 up as large.
std::string_view textSizeLabel(Game& g, int size) {
    if (size <= 0) return scr_Text(g, "Text size: Small");
    if (size == 1) return scr_Text(g, "Text size: Medium");
    return scr_Text(g, "Text size: Large");
}

void optionsMenu(Game& g, const MenuFrame& f) {
    obj_UIController& ui = g.UIController;
    obj_ServerController& s = g.ServerController;
    // The offset of the last row: the four steps above it each grow by the extra height. It has to
    // match the offsets used for the rows below, or the last one could run past the bottom edge.
    const double top = topFor(ui, f, 172 + 4 * f.extra);
    add(g, "AndroidUpdate", scr_Text(g, "Check for Updates"), 0, f.x, top, f.tab);
    add(g, "Disabled", scr_Text(g, "Audio (placeholder)"), 0, f.x + f.tab + 8, top, f.tab);
    add(g, "TextSize", textSizeLabel(g, ui.TextSize), 0, f.x + 2 * (f.tab + 8), top, f.tab);

    // A request id of 0 or more means one is still running. It takes precedence over the session
    // state, and the account button then carries "Disabled", so a second sign-in or log-out cannot
    // be started from here meanwhile.
    const bool pending = s.SharedAuthRequestID >= 0;
    const std::string_view account = pending                     ? scr_Text(g, "Please wait...")
                                     : sharedAuthValidSession(g) ? scr_Text(g, "Log Out")
                                                                 : scr_Text(g, "Sign In");
    struct Entry {
        const char* command;
        std::string_view label;
    };
    const Entry grid[] = {
        {"TitleNotificationSettings", scr_Text(g, "Hosted Notifications")},
        {"TitleToggleTutorials",
         scr_Text(g, ui.TutorialsEnabled ? "Tutorials: ON" : "Tutorials: OFF")},
        {pending ? "Disabled" : "AccountMenu", account},
        {"MenuSize", scr_Text(g, ui.MenuSize == 2 ? "Menu size: Large" : "Menu size: Normal")},
        {"Disabled", scr_Text(g, "Reset defaults (coming later)")},
        {"Disabled", scr_Text(g, "Apply (coming later)")},
    };
    const double e = f.extra;
    // Fills two columns row by row: even entries left, odd ones right. The rows start 46, 88 and
    // 130 below the top, plus one, two and three times the extra height.
    for (int i = 0; i < 6; ++i)
        add(g, grid[i].command, grid[i].label, 0, f.x + (i % 2) * (f.half + 8),
            top + 46 + e + (i / 2) * (42 + e), f.half);
    // Only the developer program has its test tools.
    if (g.global.TestToolsAvailable)
        add(g, "TitleOpenTestTools", scr_Text(g, "Test Tools"), 0, f.x, top + 172 + 4 * e, f.width);
    add(g, "TitleOptionsBack", scr_Text(g, "Back [Esc]"), 0, f.x, top + 172 + 4 * e, f.width);
}

// One notification method's two rows: which command each carries and what it reads.
struct MethodRows {
    const char* preferCommand;
    std::string_view preferLabel;
    const char* extraCommand;
    std::string_view extraLabel;
};

// The labels show the draft even before the preferences are loaded, but both commands stay
// "Disabled" until then, so nothing can be edited that the load would replace.
MethodRows emailRows(Game& g, bool loaded) {
    const obj_ServerController& s = g.ServerController;
    const bool available = s.SharedAuthNotificationEmailAvailable;
    const bool preferred = s.SharedAuthNotificationDraftPreferred == "email";
    MethodRows r;
    r.preferCommand = available && loaded ? "NotificationPreferred" : "Disabled";
    r.preferLabel = !available  ? scr_Text(g, "Email unavailable")
                    : preferred ? scr_Text(g, "Preferred: Email")
                                : scr_Text(g, "Set preferred: Email");
    // The preferred method already receives all notices, so it cannot also be switched as a
    // last-chance extra.
    r.extraCommand = !available || preferred ? "Disabled"
                     : loaded                ? "NotificationAdditional"
                                             : "Disabled";
    // Tests preferred before availability, the other way round from the first row's label. A
    // preferred address that has become unavailable therefore reads "Email unavailable" above and
    // "Email: included as preferred" below.
    r.extraLabel = preferred    ? scr_Text(g, "Email: included as preferred")
                   : !available ? scr_Text(g, "Last-chance Email unavailable")
                   : s.SharedAuthNotificationDraftEmailAdditional
                       ? scr_Text(g, "Last-chance Email: ON")
                       : scr_Text(g, "Last-chance Email: OFF");
    return r;
}

// The same rules as for email, on this method's own flags; a change to one has to be made in the
// other as well, or the two columns will behave differently.
MethodRows discordRows(Game& g, bool loaded) {
    const obj_ServerController& s = g.ServerController;
    const bool available = s.SharedAuthNotificationDiscordAvailable;
    const bool preferred = s.SharedAuthNotificationDraftPreferred == "discord";
    MethodRows r;
    r.preferCommand = available && loaded ? "NotificationPreferred" : "Disabled";
    r.preferLabel = !available  ? scr_Text(g, "Discord unavailable")
                    : preferred ? scr_Text(g, "Preferred: Discord")
                                : scr_Text(g, "Set preferred: Discord");
    r.extraCommand = !available || preferred ? "Disabled"
                     : loaded                ? "NotificationAdditional"
                                             : "Disabled";
    r.extraLabel = preferred    ? scr_Text(g, "Discord: included as preferred")
                   : !available ? scr_Text(g, "Last-chance Discord unavailable")
                   : s.SharedAuthNotificationDraftDiscordAdditional
                       ? scr_Text(g, "Last-chance Discord: ON")
                       : scr_Text(g, "Last-chance Discord: OFF");
    return r;
}

void notificationSettings(Game& g, const MenuFrame& f) {
    const obj_ServerController& s = g.ServerController;
    const bool loaded = s.SharedAuthNotificationState == 2;
    const MethodRows email = emailRows(g, loaded);
    const MethodRows discord = discordRows(g, loaded);
    struct Entry {
        const char* command;
        std::string_view label;
        // Tells the methods apart, since email and Discord share their commands: 1 is email and 2
        // is Discord in both of their rows.
        double value;
    };
    const Entry grid[] = {
        {email.preferCommand, email.preferLabel, 1},
        {discord.preferCommand, discord.preferLabel, 2},
        {email.extraCommand, email.extraLabel, 1},
        {discord.extraCommand, discord.extraLabel, 2},
        {"Disabled", scr_Text(g, "SMS: unavailable"), 0},
        {"AndroidPushSettings", scr_Text(g, "Android Push"), 3},
    };
    // Five steps lie above the last row here, each with its share of the extra height. The first
    // row starts 32 below the top, the others at 74, 116, 158 and 200 before that extra.
    const double top = topFor(g.UIController, f, 200 + 5 * f.extra), e = f.extra;
    for (int i = 0; i < 6; ++i)
        add(g, grid[i].command, grid[i].label, grid[i].value, f.x + (i % 2) * (f.half + 8),
            top + 32 + e + (i / 2) * (42 + e), f.half);
    // Saving needs loaded preferences and a preferred method in the draft; an empty choice leaves
    // the button on "Disabled".
    const bool canSave = loaded && !s.SharedAuthNotificationDraftPreferred.empty();
    add(g, canSave ? "NotificationSave" : "Disabled",
        canSave ? scr_Text(g, "Save notification preferences") : scr_Text(g, "Save unavailable"), 0,
        f.x, top + 158 + 4 * e, f.width);
    // Depends only on whether a request is running, not on loaded preferences, so a failed load
    // can be tried again.
    const bool idle = s.SharedAuthRequestID < 0;
    add(g, idle ? "NotificationRefresh" : "Disabled",
        idle ? scr_Text(g, "Refresh") : scr_Text(g, "Request pending..."), 0, f.x,
        top + 200 + 5 * e, f.half);
    add(g, "NotificationSettingsBack", scr_Text(g, "Back [Esc]"), 0, f.x + f.half + 8,
        top + 200 + 5 * e, f.half);
}

}  // namespace

void titleMenusLayout(Game& g) {
    const StartupPresentationGlobals& t = g.global;
    // Outside the title menus the list belongs to other screens, so it has to be left before the
    // clear.
    if (t.StartupPresentationPhase != 1 || !t.StartupTitleMenuOpen) return;
    obj_UIController& ui = g.UIController;
    uiButtonClear(ui);
    // Taller with the large text size, so its larger labels keep their margins on the buttons.
    ui.ButtonHeight = ui.TextSize >= 2 ? 36 : 30;
    const MenuFrame f = menuFrame(ui);
    // The innermost menu is tested first: with the settings and the options flags both set, the
    // settings show.
    if (t.StartupNotificationSettingsOpen) {
        notificationSettings(g, f);
    } else if (t.StartupTitleOptionsOpen) {
        optionsMenu(g, f);
    } else if (t.StartupTitlePlayOpen) {
        playMenu(g, f);
    } else {
        rootMenu(g, f);
    }
}

bool scr_TitleHierarchyReturn(Game& g, int selection, bool returnToPlay, bool) {
    StartupPresentationGlobals& t = g.global;
    if (!t.StartupTitleHierarchyActive) return false;
    // Cleared first, so a second call returns false and leaves the flags alone until a screen is
    // entered from the title again.
    t.StartupTitleHierarchyActive = false;
    // Leaving the title for a screen set phase 2, in which neither the title drawing nor its
    // layout acts; phase 1 brings both back.
    t.StartupPresentationPhase = 1;
    t.StartupTitleMenuOpen = true;
    // The notification settings live inside the options: closing one closes both.
    t.StartupTitleOptionsOpen = false;
    t.StartupNotificationSettingsOpen = false;
    t.StartupTitlePlayOpen = returnToPlay;
    t.StartupTitleSelection = selection;
    // Comes after all the flags, since the layout that follows reads them to choose the menu; an
    // earlier relayout would build the list from the old state.
    g.ClientController.ScreenRevision.bump();
    uiRelayoutIfDue(g);
    return true;
}
