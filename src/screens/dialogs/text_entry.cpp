/*
 * Runs the text prompt, from its buttons and their places to its panel and input, and draws the
 * large entry panel that the prompt shares with the sign-in dialog. The layout adds the keyboard
 * first and the three actions after it, and the placement tells them apart by that order alone.
 * The prompt and the typed text live in ClientController: the input handler cuts the text to its
 * limit, and the draw functions show it with a cursor added.
 */
#include "screens/dialogs/text_entry.h"

#include <algorithm>
#include <string>

#include "accounts/account_login_dialog.h"
#include "accounts/text_entry_dialog.h"
#include "game.h"
#include "screens/dialogs/touch_keyboard.h"
#include "screens/gui_frame.h"
#include "screens/panel_text.h"
#include "screens/screen_table.h"
#include "text/text.h"
#include "text/utf8.h"
#include "ui/input_step.h"
#include "ui/menu_reflow.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kBoxOutline{0x91, 0x99, 0x9D};
constexpr double kKeyRowStep = 32;

// Holds references into the game's state, not copies, so it must not outlive the game or be kept
// across a change it should not see.
struct ShownEntry {
    const std::string& prompt;
    const std::string& text;
};
ShownEntry shownEntry(const Game& g) {
    return {g.ClientController.TextEntryPrompt, g.ClientController.TextEntryText};
}

// The longest tail of the text that fits the width (whole UTF-8 characters).
std::string tailThatFits(Drawing& d, std::string_view text, double width) {
    // Each step drops one whole character from the front and measures the rest again; a two-byte
    // letter moves start by 2. If not even the last character fits, the result is empty.
    size_t start = 0;
    while (start < text.size() && d.textWidth(text.substr(start)) > width) {
        ++start;
        while (start < text.size() && utf8Continuation(text[start])) ++start;
    }
    return std::string(text.substr(start));
}

// The typed text and its cursor in a black box, cut at the front so the cursor stays in view.
void entryBox(const GuiFrame& f, double left, double top, double right, double bottom) {
    f.d.setColour(kBlack);
    f.d.fillRect(left, top, right, bottom);
    f.d.setColour(kBoxOutline);
    f.d.outlineRect(left, top, right, bottom);
    f.d.setColour(kWhite);
    // The cursor is part of the measured text, so room for it is counted, and cutting at the front
    // removes it last.
    const std::string shown = shownEntry(f.g).text + "_";
    f.d.setAlign(HAlign::Left, VAlign::Middle);
    // The text keeps 8 from each side of the box: a box from 16 to 336 leaves 304 for it.
    f.d.drawText(left + 8, (top + bottom) / 2,
                 tailThatFits(f.d, shown, std::max(1.0, right - left - 16)));
    // The top-left alignment is put back because the lines drawn after the box give their y as a
    // top edge.
    f.d.setAlign(HAlign::Left, VAlign::Top);
}

}  // namespace

void textEntryLayout(Game& g) {
    scr_TouchKeyboardBuild(g, "Text");
    obj_UIController& ui = g.UIController;
    uiButtonAdd(ui, "TextBackspace", std::string(scr_Text(g, "Back")), 0, 0, 0, 0);
    uiButtonAdd(ui, "TextConfirm", std::string(scr_Text(g, "OK")), 0, 0, 0, 0);
    uiButtonAdd(ui, "TextCancel", std::string(scr_Text(g, "Cancel")), 0, 0, 0, 0);
}

void textEntryPlacement(Game& g) {
    obj_UIController& ui = g.UIController;
    ui.ButtonHeight = 28;
    const double key = (ui.PanelWidth - 22) / 11;
    // The three actions share the width between margins of 11: a panel 352 wide gives a pitch of
    // 110, so they start at 11, 121 and 231.
    const double third = (ui.PanelWidth - 22) / 3;
    const size_t end = static_cast<size_t>(std::max(0, ui.KeyboardEndIndex));
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        // No command test is needed here: this dialog adds nothing before the keyboard, so an
        // index below end is a key.
        if (i < end && i < ui.KeyboardRowAR.size()) {
            ui.ButtonXAR[i] = ui.PanelX + 11 + ui.KeyboardColumnAR[i] * key;
            ui.ButtonYAR[i] = ui.PanelY + 158 + ui.KeyboardRowAR[i] * kKeyRowStep;
            ui.ButtonWidthAR[i] = key - 2;
        } else {
            // Counts the actions from the end of the keyboard: 0 is the backspace, 1 the
            // confirmation, 2 the cancel. Another button added to the layout would land beyond the
            // panel's right edge.
            const double k = static_cast<double>(i - end);
            ui.ButtonXAR[i] = ui.PanelX + 11 + k * third;
            // The last key row starts at 158 + 3 * 32 = 254 and ends at 282, which leaves a gap of
            // 4.
            ui.ButtonYAR[i] = ui.PanelY + 286;
            ui.ButtonWidthAR[i] = third - 2;
        }
    }
}

void textEntryDraw(const GuiFrame& f) {
    const PanelText t{f};
    t.heading(scr_Text(f.g, "PLAYER SETUP"));
    // The keys start 158 below the panel's top: the prompt, the box and the hint fit above.
    t.paragraph(44, shownEntry(f.g).prompt);
    // The box is fixed at 84 to 116 and the hint at 122, whatever height the prompt takes, so a
    // prompt of many lines would run into the box.
    constexpr double kBox = 84;
    const double top = f.v.PanelY + kBox;
    scr_UIFont(f.g, f.d, 1);
    entryBox(f, t.left(), top, t.left() + t.width(), top + 32);
    t.line(kBox + 38, scr_Text(f.g, "Enter confirms / Esc cancels"), 0);
}

void scr_DrawLargeEntryPanel(const GuiFrame& f) {
    const obj_ClientController& c = f.g.ClientController;
    Drawing& d = f.d;
    // The whole-width panel keeps 8-unit margins; the reflow put the fields' row 40, the keys
    // 104 and the status row 480 below its top.
    const double x = f.v.PanelX + 8, w = std::max(1.0, f.v.PanelWidth - 16);
    const bool signIn = c.AccountLoginOpen;
    d.setColour(kWhite);
    d.setAlpha(1);
    d.setAlign(HAlign::Left, VAlign::Top);
    scr_UIFont(f.g, d, 3);
    const std::string_view heading = !signIn ? "PLAYER SETUP"
                                     : accountLoginPreviewing(c.AccountLoginPurpose)
                                         ? "ACCOUNT LOGIN PREVIEW"
                                         : "KESWYN ACCOUNT";
    // 8 below the panel's top, or higher where a large heading font would reach the fields'
    // row at 40.
    const std::string_view shownHeading = scr_Text(f.g, heading);
    // The scale the heading needs to fit the width, used to predict its final height. A height of
    // 34 at full scale gives 38 - 34 = 4 below the top, 24 gives the usual 8, and 40 gives 0. The
    // inner floor of 1 avoids dividing by zero for an empty heading.
    const double fit = std::min(1.0, w / std::max(1.0, d.textWidth(shownHeading)));
    const double headingY =
        f.v.PanelY + std::min(8.0, std::max(0.0, 38 - d.textHeight(shownHeading) * fit));
    scr_DrawTextFitLine(d, x, headingY, shownHeading, w);
    // The sign-in's fields are buttons and show their own text, so only the status line is drawn
    // here.
    if (signIn) {
        scr_UIFont(f.g, d, 1);
        scr_DrawTextFitLine(d, x, f.g.UIController.AccountLoginStatusY, c.AccountLoginStatus, w);
        return;
    }
    const ShownEntry e = shownEntry(f.g);
    scr_UIFont(f.g, d, 2);
    d.setColour(kBlack);
    // The box keeps the panel's margin of 8 and the text a further 8 inside it, hence the start at
    // 16 and the width less 32.
    d.fillRect(x, f.v.PanelY + 40, f.v.PanelX + f.v.PanelWidth - 8, f.v.PanelY + 96);
    d.setColour(kWhite);
    scr_DrawTextFitLine(d, f.v.PanelX + 16, f.v.PanelY + 44,
                        scr_MenuEntryText(f.g, e.text + "_", f.v.PanelWidth - 16),
                        std::max(1.0, f.v.PanelWidth - 32));
    scr_UIFont(f.g, d, 1);
    scr_DrawTextFitLine(d, x, f.v.PanelY + 480, e.prompt, w);
}

namespace {

// Runs the action first and then records it under "text".
void textAction(Game& g, const char* action) {
    (void)scr_TextEntryCommand(g, action, 0);
    inputCalled(g, "text", action);
}

// The text is cut and stored before the keys are read, so Enter confirms text already within the
// limit. Esc wins if both are pressed in one frame.
void textEntryHandle(Game& g) {
    auto& d = g.ClientController;
    // Cut every frame, so the on-screen keys cannot pass the limit either.
    d.TextEntryText = inputCutTypedText(g, size_t(textEntryLimit(d.TextEntryPurpose)));
    (void)inputTapButton(g);
    if (inputPressed(g, Key::Esc))
        textAction(g, "Cancel");
    else if (inputEnterWithoutAlt(g))
        textAction(g, "Confirm");
}

}  // namespace

constinit const ScreenInput textEntryInput{
    "text entry", InputPlace::TextEntry, nullptr, textEntryHandle, false, true};
