#include "screens/dialogs/text_entry.h"

#include <algorithm>
#include <string>

#include "game.h"
#include "screens/dialogs/dialog_text.h"
#include "screens/dialogs/touch_keyboard.h"
#include "screens/gui_frame.h"
#include "text/text.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kBoxOutline{0x91, 0x99, 0x9D};
constexpr double kKeyRowStep = 32;

// The prompt's state rides on the accounts record; the client's copy counts when only it is
// open.
struct ShownEntry {
    const std::string& prompt;
    const std::string& text;
};
ShownEntry shownEntry(const Game& g) {
    if (g.ServerController.TextEntryOpen)
        return {g.ServerController.TextEntryPrompt, g.ServerController.TextEntryText};
    return {g.ClientController.TextEntryPrompt, g.ClientController.TextEntryText};
}

// The typed text and its cursor in a black box, cut at the front so the cursor stays in view.
void entryBox(const GuiFrame& f, double left, double top, double right, double bottom) {
    f.d.setColour(kBlack);
    f.d.fillRect(left, top, right, bottom);
    f.d.setColour(kBoxOutline);
    f.d.outlineRect(left, top, right, bottom);
    f.d.setColour(kWhite);
    const std::string shown = shownEntry(f.g).text + "_";
    f.d.setAlign(HAlign::Left, VAlign::Middle);
    f.d.drawText(left + 8, (top + bottom) / 2,
                 dialogTailThatFits(f.d, shown, std::max(1.0, right - left - 16)));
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
    const double third = (ui.PanelWidth - 22) / 3;
    const size_t end = static_cast<size_t>(std::max(0, ui.KeyboardEndIndex));
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        if (i < end && i < ui.KeyboardRowAR.size()) {
            ui.ButtonXAR[i] = ui.PanelX + 11 + ui.KeyboardColumnAR[i] * key;
            ui.ButtonYAR[i] = ui.PanelY + 158 + ui.KeyboardRowAR[i] * kKeyRowStep;
            ui.ButtonWidthAR[i] = key - 2;
        } else {
            const double k = static_cast<double>(i - end);
            ui.ButtonXAR[i] = ui.PanelX + 11 + k * third;
            ui.ButtonYAR[i] = ui.PanelY + 286;
            ui.ButtonWidthAR[i] = third - 2;
        }
    }
}

void textEntryDraw(const GuiFrame& f) {
    const PanelText t{f};
    t.heading(scr_Text(f.g, "PLAYER SETUP"));
    scr_UIFont(f.g, f.d, 1);
    // The keys start 158 below the panel's top: the prompt, the box and the hint fit above.
    t.paragraph(f.v.PanelY + 44, shownEntry(f.g).prompt);
    const double top = f.v.PanelY + 84;
    entryBox(f, t.left(), top, t.left() + t.width(), top + 32);
    scr_UIFont(f.g, f.d, 0);
    t.line(top + 38, scr_Text(f.g, "Enter confirms / Esc cancels"));
}

void scr_DrawLargeEntryPanel(const GuiFrame& f) {
    const obj_ClientController& c = f.g.ClientController;
    const PanelText t{f};
    const bool signIn = c.AccountLoginOpen;
    t.heading(scr_Text(f.g, signIn ? "KESWYN ACCOUNT" : "PLAYER SETUP"));
    if (signIn) {
        scr_UIFont(f.g, f.d, 1);
        t.paragraph(f.g.UIController.AccountLoginStatusY, c.AccountLoginStatus);
        return;
    }
    // The large reflow puts the fields' row 40 and the keys 104 below the panel's top.
    const double top = f.v.PanelY + 44;
    scr_UIFont(f.g, f.d, 2);
    entryBox(f, t.left(), top, t.left() + t.width(), top + 36);
    scr_UIFont(f.g, f.d, 0);
    t.line(top + 38, shownEntry(f.g).prompt);
}
