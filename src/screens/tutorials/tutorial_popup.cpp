// Tutorial pop-ups: one modal tip at a time, each topic shown once per settings file.
#include "screens/tutorials/tutorial_popup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "game.h"
#include "host/galaxy_startup.h"
#include "screens/gui_frame.h"
#include "text/text.h"
#include "ui/button_drawing.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

// The introduction owns bit 0 of the seen mask. Until that bit is set, a request for another topic
// shows the introduction first.
constexpr int kIntroTopic = 1;
constexpr int kPlateSlot = 10;
// All in GUI units: the margin added on each side of the explained button, the gap between that
// focus rectangle and the panel, and the least distance kept from the GUI's edges.
constexpr double kFocusGrow = 4, kPanelGap = 12, kEdge = 12;
constexpr double kVeilAlpha = 0.78, kChoiceAlpha = 0.65;
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr Rgb kFocus{0x74, 0xDD, 0x9A}, kTitle{0xE8, 0xF1, 0xF9}, kBody{0xDE, 0xE7, 0xE6};
constexpr Rgb kChosenFill{0x1F, 0x5D, 0x4B}, kChoiceOutline{0x99, 0xAE, 0xC3};

constexpr std::string_view kIntroTitle = "TUTORIAL POP-UPS";
constexpr std::string_view kIntroBody =
    "Brief tips will explain important screens and choices as you encounter them. Close a tip "
    "to continue, or turn tutorials off at any time.";

// A lobby control's topic: by command, or by the option code a read-only "Disabled" copy of
// it carries (0 when it has no read-only form).
struct TopicRow {
    int id;
    // A row with fewer than four commands leaves the rest as empty views, so a lookup has to rule
    // out an empty command before it trusts a match.
    std::array<std::string_view, 4> commands;
    int disabledCode;
    std::string_view title;
    std::string_view body;
};

// Searched from the top, and the first match wins. Each id picks one bit of the seen mask, so it
// must be unique here and lie in 1 to kTutorialTopicMax. Code 106 is left out because its topic
// depends on the NPC setting; a row using it would hide that later choice.
constexpr std::array<TopicRow, 8> kOptionTopics{{
    {2,
     {"CycleTurnTimeLimit", "DirectoryTime"},
     101,
     "TURN TIME",
     "Choose how many days players have to submit each turn. A missed deadline passes that "
     "player's turn."},
    {3,
     {"ToggleNPCs", "DirectoryNPC"},
     102,
     "NPC FACTIONS",
     "When ON, NPC factions can fill seats left open by human players. When OFF, starting "
     "requires at least two humans."},
    {4,
     {"CycleOpponentVisibility", "DirectoryVisibility"},
     103,
     "OPPONENT VISIBILITY",
     "Anonymous hides opponent names and human/NPC status. Casual shows races and human/NPC "
     "status. Friendly also shows human names."},
    {5,
     {"CycleGalaxySize", "DirectoryGalaxySize"},
     104,
     "GALAXY SIZE",
     "Choose a Galaxy from 3x3 to 10x10. Larger Galaxies provide more Stars and faction seats."},
    {6,
     {"DirectoryWaitDays"},
     105,
     "LOBBY DURATION",
     "Choose how long this Galaxy stays open for players to join. If it cannot start at the "
     "deadline, the creator is notified to review it."},
    {9,
     {"DirectoryAutoStart"},
     107,
     "AUTO-START",
     "When eligible, Auto-Start waits through the last-call joining period, then starts only if "
     "the joined humans are Ready and the other start rules pass."},
    {10,
     {"DirectoryAutoStartMinHumans"},
     109,
     "AUTO-START MINIMUM",
     "Set the minimum humans for Auto-Start before the lobby deadline. It defaults to full "
     "capacity; manual Start ignores this minimum."},
    {15,
     {"StartGame", "StartBlocked", "DirectoryStart", "DirectoryPlayWithNPCs"},
     108,
     "START GALAXY",
     "The creator can start once the start rules pass and everyone joined is Ready. Manual "
     "Start does not use the Auto-Start minimum."},
}};

// This topic and the next have no table row: their read-only copies share code 106, and
// tutorialTopicOf picks between them by whether NPCs are on.
constexpr TutorialTopic kSoloStart{
    7, "SOLO START",
    "Allow one Ready human to start with NPC factions. This option is available when NPCs are "
    "ON."};
constexpr TutorialTopic kBelowCapacity{
    8, "BELOW CAPACITY",
    "Allow a Galaxy with NPCs OFF to start below full capacity, provided at least two humans are "
    "Ready."};
// The index is the value carried by an "OpenColorSelect" button, so the order matters: value 0
// gives topic 11 and value 2 gives topic 13.
constexpr std::array<TutorialTopic, 3> kColourTopics{{
    {11, "MAIN COLOR", "Choose your faction's main color for its territory and ships."},
    {12, "MINOR COLOR 1", "Choose the first accent color for your faction's ships."},
    {13, "MINOR COLOR 2", "Choose the second accent color for your faction's ships."},
}};
// The two ready texts share topic 14's seen bit.
constexpr TutorialTopic kReadyUp{
    14, "READY UP",
    "Mark yourself Ready when your race and colors are chosen. You can cancel Ready before the "
    "Galaxy starts."};
constexpr TutorialTopic kPublish{
    14, "PUBLISH GALAXY",
    "The creator's first Ready action publishes the lobby and permanently locks its Galaxy "
    "settings. You can cancel Ready afterward."};

// Topic 1 reads bit 0 and topic 30 reads bit 29. The topic must be at least 1, since an id of 0
// would shift by a negative amount, which is undefined; callers check the id first.
bool seen(const obj_UIController& ui, int topic) {
    return (ui.TutorialSeenMask >> (topic - 1)) & 1;
}

// Another overlay owns the screen; a tip waits until it closes.
bool otherOverlayOpen(const Game& g) {
    const obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    return ui.GalaxyOptionsHelpOpen || ui.ReaderKind != 0 || c.AccountLoginOpen ||
           c.TextEntryOpen || c.ColorSelectOpen || c.CheatMenuOpen || g.TurnReplay.Exists ||
           g.CombatReplay.Exists;
}

// Holds edges rather than a size: right and bottom are coordinates, so an area exists only where
// right > left and bottom > top.
struct Rect {
    double left, top, right, bottom;
};

// The veil over the GUI, leaving the focus rectangle (clipped to the GUI) clear.
void veil(const GuiFrame& f, const obj_UIController& ui) {
    const double w = f.v.GUIWidth, h = f.v.GUIHeight;
    f.d.setColour(kBlack);
    f.d.setAlpha(kVeilAlpha);
    // A zero width or height means there is no control to point at, as with the introduction, so
    // the whole GUI is veiled. This path returns with the veil's alpha still set; the caller
    // resets it.
    if (!(ui.TutorialTargetWidth > 0 && ui.TutorialTargetHeight > 0)) {
        f.d.fillRect(0, 0, w, h);
        return;
    }
    // The focus margin can push the rectangle past the GUI's edge. With x -2 and width 48 the
    // clear part runs from 0 to 46, and the bands below never get coordinates outside the GUI.
    const Rect r{std::clamp(ui.TutorialTargetX, 0.0, w), std::clamp(ui.TutorialTargetY, 0.0, h),
                 std::clamp(ui.TutorialTargetX + ui.TutorialTargetWidth, 0.0, w),
                 std::clamp(ui.TutorialTargetY + ui.TutorialTargetHeight, 0.0, h)};
    // The upper and lower bands span the full width, the side bands only the height between them.
    // They must not overlap, because a translucent fill laid twice would show darker.
    const Rect bands[] = {{0, 0, w, r.top},
                          {0, r.bottom, w, h},
                          {0, r.top, r.left, r.bottom},
                          {r.right, r.top, w, r.bottom}};
    // A band without area is skipped, for example the left one when the target touches the left
    // edge.
    for (const Rect& b : bands)
        if (b.right > b.left && b.bottom > b.top) f.d.fillRect(b.left, b.top, b.right, b.bottom);
    // The outline is opaque and uses the unclamped rectangle, so a side that lies outside the GUI
    // is not pulled in to its edge.
    f.d.setAlpha(1);
    f.d.setColour(kFocus);
    f.d.outlineRect(ui.TutorialTargetX, ui.TutorialTargetY,
                    ui.TutorialTargetX + ui.TutorialTargetWidth,
                    ui.TutorialTargetY + ui.TutorialTargetHeight);
}

// Draws one of the two choices as a box with a round mark and a label, in the font the caller has
// set. The vertical place and the size come from the controller, which tutorialVisibleButtons
// reads too, so the drawn box and the clickable one agree.
void choice(const GuiFrame& f, double x, std::string_view label, bool chosen) {
    const obj_UIController& ui = f.g.UIController;
    const double y = ui.TutorialChoiceY, w = ui.TutorialChoiceWidth, h = ui.TutorialChoiceHeight;
    f.d.setAlpha(kChoiceAlpha);
    f.d.setColour(chosen ? kChosenFill : kBlack);
    f.d.fillRect(x, y, x + w, y + h);
    f.d.setAlpha(1);
    f.d.setColour(chosen ? kFocus : kChoiceOutline);
    f.d.outlineRect(x, y, x + w, y + h);
    // A quarter of the height in whole units, but at least 6: height 40 gives 10, height 20 gives
    // 6.
    const double r = std::max(6.0, std::floor(h / 4));
    const double cx = x + 10 + r, cy = y + h / 2;
    f.d.circleOutline(cx, cy, r);
    // The chosen mark is filled with rings one unit apart up to half the radius: radius 10 draws
    // rings 1 to 5.
    if (chosen)
        for (double k = 1; k <= r / 2; ++k) f.d.circleOutline(cx, cy, k);
    f.d.setColour(kWhite);
    f.d.setAlign(HAlign::Left, VAlign::Middle);
    const double textX = cx + r + 10;
    // The label may reach to 8 units from the right edge. With x 0, width 200 and height 40 the
    // text starts at 40 and has 152 units; the floor of 1 keeps the width positive in a very
    // narrow box.
    scr_DrawTextFitLine(f.d, textX, cy, scr_Text(f.g, label), std::max(1.0, x + w - 8 - textX));
    f.d.setAlign(HAlign::Left, VAlign::Top);
}

}  // namespace

// Every refusal comes before the first write, which is what keeps a failed call free of side
// effects; new checks belong above the assignments. The topic is not marked seen here.
bool scr_TutorialOpen(Game& g, double topicId, std::string_view titleKey,
                      std::string_view bodyKey) {
    obj_UIController& ui = g.UIController;
    // NaN would slip through both range comparisons below and then be converted to int, which is
    // undefined, so it is turned away first. After that 7.9 counts as topic 7, and 0.5 becomes 0
    // and is refused.
    if (!std::isfinite(topicId)) return false;
    const double whole = std::floor(topicId);
    if (whole < 1 || whole > kTutorialTopicMax || !ui.Created) return false;
    const int topic = int(whole);
    if (scr_GalaxyStartupActive(g)) return false;
    if (g.global.StartupPresentationPhase < 2) return false;
    if (!ui.TutorialsEnabled || ui.TutorialOpen) return false;
    // The seen test is valid only after the range check above, which guarantees a legal shift.
    if (seen(ui, topic) || otherOverlayOpen(g)) return false;

    int shown = topic;
    // Asking for topic 5 before the introduction was seen stores 5 as pending and shows topic 1.
    // The pending texts are kept as untranslated keys, and as owned strings because the views may
    // not outlive the call.
    if (topic != kIntroTopic && !seen(ui, kIntroTopic)) {
        ui.TutorialPendingTopicID = topic;
        ui.TutorialPendingTitle = std::string(titleKey);
        ui.TutorialPendingBody = std::string(bodyKey);
        shown = kIntroTopic;
    }
    ui.TutorialTopicID = shown;
    ui.TutorialDismissAll = false;
    // Forgets the control of the previous tip. A caller that wants a focus rectangle sets the
    // target after this function returns true.
    ui.TutorialTargetCommand.clear();
    ui.TutorialTargetValue = 0;
    // Topic 1 always uses its own texts, even when asked for directly, so the keys passed with it
    // are ignored.
    if (shown == kIntroTopic) {
        ui.TutorialTitle = scr_Text(g, kIntroTitle);
        ui.TutorialBody = scr_Text(g, kIntroBody);
    } else {
        ui.TutorialTitle = scr_Text(g, titleKey);
        ui.TutorialBody = scr_Text(g, bodyKey);
    }
    // This flag turns on the layout, drawing and input steps, and makes further requests fail
    // until it is cleared.
    ui.TutorialOpen = true;
    return true;
}

bool scr_LobbyTutorialEligible(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    const obj_ServerController& s = g.ServerController;
    if (!g.UIController.LobbyLayoutActive || c.SessionPhase != 0 || c.CampaignIDHigh != 0)
        return false;
    // A directory client is judged by its lobby flag and a received snapshot alone; the local
    // player id counts only without one.
    if (s.DirectoryClientActive) return s.DirectoryClientInLobby && s.DirectoryClientSnapshotReady;
    return c.LocalPlayerID > 0;
}

// The returned views point at string literals, so the result stays valid after the call and may be
// stored.
TutorialTopic tutorialTopicOf(const Game& g, std::string_view command, double value) {
    const obj_ServerController& s = g.ServerController;
    // Read-only controls share this one command and differ only in their value, so value 104 leads
    // to the galaxy size topic.
    const bool disabled = command == "Disabled";
    for (const TopicRow& row : kOptionTopics) {
        const bool byCommand =
            std::find(row.commands.begin(), row.commands.end(), command) != row.commands.end();
        // Without the test for an empty command, a button that has none would match the unused
        // entries of the first row and raise topic 2.
        if ((byCommand && !command.empty()) || (disabled && value == row.disabledCode))
            return {row.id, row.title, row.body};
    }
    if (command == "DirectoryAllowSoloNPC") return kSoloStart;
    if (command == "DirectoryAllowShort") return kBelowCapacity;
    if (disabled && value == 106) return s.DirectoryClientNPCs ? kSoloStart : kBelowCapacity;
    if (command == "OpenColorSelect") {
        // The comparison is exact: a value of 3 or 1.5 fits no colour and raises no topic.
        for (size_t k = 0; k < kColourTopics.size(); ++k)
            if (value == double(k)) return kColourTopics[k];
        return {};
    }
    // Must stay ahead of the general ready line, which accepts the same command and would hide the
    // publishing text from the creator.
    if (command == "DirectoryReady" && s.DirectoryClientCreator && !s.DirectoryClientPublished)
        return kPublish;
    if (command == "ToggleLobbyReady" || command == "DirectoryReady") return kReadyUp;
    return {};
}

// Scans the current buttons for the best unseen topic, hands it to scr_TutorialOpen and then
// records which button to highlight. The first checks repeat some of that function's own, which
// spares the scan when no tip could open.
bool scr_LobbyTutorialOpen(Game& g) {
    obj_UIController& ui = g.UIController;
    const obj_ServerController& s = g.ServerController;
    if (!scr_LobbyTutorialEligible(g) || !ui.TutorialsEnabled || ui.TutorialOpen ||
        g.ClientController.ColorSelectOpen ||
        (s.DirectoryClientActive && !s.DirectoryClientSnapshotReady))
        return false;
    // The shortest of the lists read below limits the scan, so lists of unequal length are never
    // read past their end. A negative count is taken as 0.
    const size_t n = std::min({size_t(std::max(0, ui.ButtonCount)), ui.ButtonCommandAR.size(),
                               ui.ButtonValueAR.size(), ui.ButtonXAR.size(), ui.ButtonYAR.size()});
    int best = -1;
    TutorialTopic bestTopic;
    for (size_t k = 0; k < n; ++k) {
        const TutorialTopic t = tutorialTopicOf(g, ui.ButtonCommandAR[k], ui.ButtonValueAR[k]);
        // The id is tested first because seen() cannot take 0.
        if (t.id == 0 || seen(ui, t.id)) continue;
        // Top-most first, then left-most; a tie in place keeps the earlier button.
        const bool better = best < 0 || ui.ButtonYAR[k] < ui.ButtonYAR[size_t(best)] ||
                            (ui.ButtonYAR[k] == ui.ButtonYAR[size_t(best)] &&
                             ui.ButtonXAR[k] < ui.ButtonXAR[size_t(best)]);
        // For buttons at (300, 100), (100, 100) and (50, 140) the second wins: it ties with the
        // first in height and lies further left, while the third is lower.
        if (better) {
            best = int(k);
            bestTopic = t;
        }
    }
    // Opening can still be refused here, for instance by another overlay or the start-up.
    if (best < 0 || !scr_TutorialOpen(g, bestTopic.id, bestTopic.title, bestTopic.body))
        return false;
    // The introduction shows in its place and without a target; the topic waits behind it.
    if (ui.TutorialTopicID != bestTopic.id) return true;
    // The control is remembered by command and value, not by its index, so tutorialTargetStep can
    // find it again in each pass even if its place in the list changes.
    ui.TutorialTargetCommand = ui.ButtonCommandAR[size_t(best)];
    ui.TutorialTargetValue = ui.ButtonValueAR[size_t(best)];
    return true;
}

// Finds the remembered control among the current buttons and moves the panel next to it. The
// buttons, the GUI size and the panel's size and default place must already be set, because they
// are read here.
void tutorialTargetStep(Game& g) {
    obj_UIController& ui = g.UIController;
    // Cleared before the search, so a closed tip or a button that has gone leaves no stale
    // highlight.
    ui.TutorialTargetWidth = ui.TutorialTargetHeight = 0;
    if (ui.TutorialOpen && !ui.TutorialTargetCommand.empty()) {
        const size_t n = std::min({size_t(std::max(0, ui.ButtonCount)), ui.ButtonCommandAR.size(),
                                   ui.ButtonValueAR.size(), ui.ButtonXAR.size(),
                                   ui.ButtonYAR.size(), ui.ButtonWidthAR.size()});
        // The first match is taken. A button at x 100 with width 80 gives a focus rectangle from
        // 96 with width 88.
        for (size_t k = 0; k < n; ++k) {
            if (ui.ButtonCommandAR[k] != ui.TutorialTargetCommand ||
                ui.ButtonValueAR[k] != ui.TutorialTargetValue)
                continue;
            ui.TutorialTargetX = ui.ButtonXAR[k] - kFocusGrow;
            ui.TutorialTargetY = ui.ButtonYAR[k] - kFocusGrow;
            ui.TutorialTargetWidth = ui.ButtonWidthAR[k] + 2 * kFocusGrow;
            ui.TutorialTargetHeight = ui.ButtonHeight + 2 * kFocusGrow;
            break;
        }
    }
    if (ui.TutorialTargetWidth > 0) {
        const double h = ui.TutorialPanelHeight;
        const double below = ui.TutorialTargetY + ui.TutorialTargetHeight + kPanelGap;
        const double above = ui.TutorialTargetY - kPanelGap - h;
        // Below is preferred, then above; if neither fits, the panel keeps its place. With GUI
        // height 720 and panel height 240, a target at 396 of height 48 puts the panel at 456,
        // ending at 696 within the limit of 708. A target at 500 would end at 800, so the panel
        // goes above, at 248.
        if (below + h <= ui.GUIHeight - kEdge)
            ui.TutorialPanelY = below;
        else if (above >= kEdge)
            ui.TutorialPanelY = above;
        // The choices are measured from the panel's bottom and must be set again once it has
        // moved: panel 456, height 240 and offset 92 give 604.
        ui.TutorialChoiceY = ui.TutorialPanelY + h - (ui.MenuSize == 2 ? 160 : 92);
    }
    // The dismiss button sits in the GUI's lower right corner, independent of where the panel
    // went.
    ui.TutorialButtonX = ui.GUIWidth - kEdge - ui.TutorialButtonWidth;
    ui.TutorialButtonY = ui.GUIHeight - kEdge - ui.TutorialDismissHeight;
}

bool tutorialOverlayDraw(const GuiFrame& f) {
    const obj_UIController& ui = f.g.UIController;
    if (!ui.TutorialOpen) return false;
    veil(f, ui);
    const double x = ui.TutorialPanelX, y = ui.TutorialPanelY, w = ui.TutorialPanelWidth;
    const int variant = scr_UIPlateVariant(f.g, f.plates, kPlateSlot, true);
    // Needed because the veil returns with its own alpha when there is no target, which would
    // leave the plate translucent.
    f.d.setAlpha(1);
    f.d.setColour(kWhite);
    scr_DrawMenuPlate(f.g, f.d, x, y, x + w, y + ui.TutorialPanelHeight, variant, false,
                      kPlateTint);
    const double span = std::max(1.0, w - 40);
    f.d.setAlign(HAlign::Left, VAlign::Top);
    scr_UIFont(f.g, f.d, 3);
    f.d.setColour(kTitle);
    scr_DrawTextFitLine(f.d, x + 20, y + 16, ui.TutorialTitle, span);
    scr_UIFont(f.g, f.d, 0);
    f.d.setColour(kBody);
    // Wrapping measures with the current font, so it must follow the switch to the body font. The
    // title and body were translated when the tip opened and are used as they are.
    const std::string wrapped = uiWrapText(f.d, ui.TutorialBody, span);
    const double step = std::max(26.0, f.d.textHeight("M") + 8);
    double lineY = y + 62;
    // Draws each piece between line breaks. For "ab\ncd" the pieces start at 0 and 3, then the
    // start becomes 6, past the length 5, and the loop ends. An empty body draws one empty line.
    for (size_t from = 0; from <= wrapped.size();) {
        const size_t to = std::min(wrapped.find('\n', from), wrapped.size());
        f.d.drawText(x + 20, lineY, std::string_view(wrapped).substr(from, to - from));
        lineY += step;
        from = to + 1;
    }
    scr_UIFont(f.g, f.d, ui.MenuSize == 2 ? 2 : 0);
    // The offsets 16 and 40 plus the choice width are repeated in tutorialVisibleButtons; change
    // both together or clicks will miss the drawn boxes.
    choice(f, x + 16, "This pop-up only", !ui.TutorialDismissAll);
    choice(f, x + 40 + ui.TutorialChoiceWidth, "All pop-ups", ui.TutorialDismissAll);
    f.d.setColour(kWhite);
    scr_DrawButton(f.g, f.d, ui.TutorialButtonX, ui.TutorialButtonY,
                   ui.TutorialButtonX + ui.TutorialButtonWidth,
                   ui.TutorialButtonY + ui.TutorialDismissHeight, scr_Text(f.g, "Dismiss [Enter]"),
                   "TutorialConfirm", 0);
    return true;
}

// Appends to the list without clearing it, using the same rectangles and text keys as the drawing.
// With panel x 300 the first choice starts at 316, which at a scale of 1.5 is window pixel 474.
bool tutorialVisibleButtons(const Game& g, double k, std::vector<VisibleButton>& out) {
    const obj_UIController& ui = g.UIController;
    if (!ui.TutorialOpen) return false;
    const double w = ui.TutorialChoiceWidth, h = ui.TutorialChoiceHeight;
    const double left = ui.TutorialPanelX + 16, right = ui.TutorialPanelX + 40 + w;
    out.push_back({std::string(scr_Text(g, "This pop-up only")), left * k, ui.TutorialChoiceY * k,
                   w * k, h * k});
    out.push_back(
        {std::string(scr_Text(g, "All pop-ups")), right * k, ui.TutorialChoiceY * k, w * k, h * k});
    out.push_back({std::string(scr_Text(g, "Dismiss [Enter]")), ui.TutorialButtonX * k,
                   ui.TutorialButtonY * k, ui.TutorialButtonWidth * k,
                   ui.TutorialDismissHeight * k});
    return true;
}
