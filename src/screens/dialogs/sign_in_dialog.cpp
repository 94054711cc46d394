/*
 * Builds, places and draws the account sign-in dialog and handles its input. The layout adds the
 * buttons without positions, the placement then finds them by command and gives them their places
 * in the panel, and the draw writes the text around them. The placement also stores
 * AccountLoginStatusY, which the draw reads, so it has to run first. Typed text and key presses go
 * to the login through scr_AccountLoginCommand.
 */
#include "screens/dialogs/sign_in_dialog.h"

#include <algorithm>

#include "accounts/account_login_dialog.h"
#include "game.h"
#include "screens/dialogs/touch_keyboard.h"
#include "screens/gui_frame.h"
#include "screens/panel_text.h"
#include "screens/screen_table.h"
#include "text/text.h"
#include "text/utf8.h"
#include "ui/input_step.h"
#include "ui/layout_grid.h"
#include "ui/ui_fonts.h"

namespace {

constexpr double kKeyRowStep = 32;

bool rememberOffered(const Game& g) {
    return g.ServerController.SharedAuthRememberAvailable;
}

// Position and width stay 0 here; signInPlacement fills them in later.
void add(Game& g, const char* command, std::string label) {
    uiButtonAdd(g.UIController, command, std::move(label), 0, 0, 0, 0);
}

std::string submitLabel(const Game& g) {
    switch (g.ClientController.AccountLoginState) {
        case 1:
            return std::string(scr_Text(g, "Signing in..."));
        case 2:
            return std::string(scr_Text(g, "Continue [Enter]"));
        default:
            return std::string(scr_Text(g, "Submit [Enter]"));
    }
}

}  // namespace

std::string signInPasswordLabel(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    // The stars are counted in characters, not bytes, so a two-byte letter adds one star.
    const std::string shown = c.AccountLoginShowPassword
                                  ? c.AccountLoginPassword
                                  : std::string(utf8Length(c.AccountLoginPassword), '*');
    if (!shown.empty()) return scr_TextFormat(g, "Password: {0}", shown);
    // Typed text has already won at this point, so the saved sign-in is announced only over an
    // empty field.
    if (c.AccountLoginState == 0 && c.AccountLoginRememberReady)
        return std::string(scr_Text(g, "Saved sign-in"));
    return std::string(scr_Text(g, "Password"));
}

void signInLayout(Game& g) {
    const obj_ClientController& c = g.ClientController;
    add(g, "AccountLoginUsername",
        c.AccountLoginUsername.empty()
            ? std::string(scr_Text(g, "Username"))
            : scr_TextFormat(g, "Username: {0}", c.AccountLoginUsername));
    add(g, "AccountLoginPassword", signInPasswordLabel(g));
    add(g, "AccountLoginPreviewPassword",
        std::string(scr_Text(g, c.AccountLoginShowPassword ? "Hide" : "Show")));
    // The keyboard records the list's length after its last key as KeyboardEndIndex. The three
    // field buttons above therefore lie below that index, and the actions that follow lie at or
    // beyond it.
    scr_TouchKeyboardBuild(g, "AccountLogin");
    add(g, "AccountLoginBack", std::string(scr_Text(g, "Backspace")));
    add(g, "AccountLoginToggleField", std::string(scr_Text(g, "Next field [Tab]")));
    add(g, "AccountLoginSubmit", submitLabel(g));
    add(g, "AccountLoginCancel", std::string(scr_Text(g, "Cancel [Esc]")));
    if (rememberOffered(g)) {
        add(g, "AccountLoginRememberToggle",
            std::string(scr_Text(
                g, g.ServerController.SharedAuthRememberOptIn ? "Remember: On" : "Remember: Off")));
        add(g, "AccountLoginForget", std::string(scr_Text(g, "Forget device")));
    }
}

void signInPlacement(Game& g) {
    obj_UIController& ui = g.UIController;
    ui.ButtonHeight = 28;
    const double px = ui.PanelX, py = ui.PanelY, pw = ui.PanelWidth;
    // Eleven key columns between margins of 11: a panel 352 wide gives a pitch of 30, and each key
    // is drawn 2 narrower to leave a gap.
    const double key = (pw - 22) / 11;
    // Two columns with margins of 16 and a gap of 8: a panel 360 wide gives 160 each, the second
    // starting at 184 and ending at 344.
    const double half = (pw - 40) / 2;
    // The last key row starts at 176 + 3 * 32 = 272 and is 28 tall, so it ends at 300, 12 above
    // the first action row.
    const double b = py + 312;
    struct Slot {
        const char* command;
        double x, y, width;
    };
    // Here x is relative to the panel while y already includes the panel's top, which is why only
    // x gets px added below.
    const Slot slots[] = {
        {"AccountLoginUsername", 16, py + 96, pw - 32},
        {"AccountLoginPassword", 16, py + 132, pw - 112},
        {"AccountLoginPreviewPassword", pw - 88, py + 132, 72},
        {"AccountLoginBack", 16, b, half},
        {"AccountLoginToggleField", 24 + half, b, half},
        {"AccountLoginSubmit", 16, b + 36, half},
        {"AccountLoginCancel", 24 + half, b + 36, half},
        {"AccountLoginRememberToggle", 16, b + 72, half},
        {"AccountLoginForget", 24 + half, b + 72, half},
    };
    // A negative index is raised to 0 before the cast, which would otherwise turn it into a huge
    // one and make every button pass for a key.
    const size_t end = static_cast<size_t>(std::max(0, ui.KeyboardEndIndex));
    bool remember = false;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        const std::string& c = ui.ButtonCommandAR[i];
        // The index alone is not enough, since the field buttons also come before the end of the
        // keyboard; the command test leaves those to the slots.
        if (i < end && i < ui.KeyboardRowAR.size() && uiKeyboardKeyCommand(c)) {
            ui.ButtonXAR[i] = px + 11 + ui.KeyboardColumnAR[i] * key;
            ui.ButtonYAR[i] = py + 176 + ui.KeyboardRowAR[i] * kKeyRowStep;
            ui.ButtonWidthAR[i] = key - 2;
            continue;
        }
        for (const Slot& s : slots) {
            if (c != s.command) continue;
            ui.ButtonXAR[i] = px + s.x;
            ui.ButtonYAR[i] = s.y;
            ui.ButtonWidthAR[i] = s.width;
        }
        if (c == "AccountLoginRememberToggle") remember = true;
    }
    // The status text stands 14 below the last action row: the remember pair ends at b + 100, the
    // row above it at b + 64.
    ui.AccountLoginStatusY = remember ? b + 114 : b + 78;
}

void signInDraw(const GuiFrame& f) {
    const obj_ClientController& c = f.g.ClientController;
    const PanelText t{f};
    // The test tools' preview is the same panel under its own heading, saying it is offline.
    const bool preview = accountLoginPreviewing(c.AccountLoginPurpose);
    t.heading(scr_Text(f.g, preview ? "ACCOUNT LOGIN PREVIEW" : "KESWYN ACCOUNT"));
    t.line(44,
           scr_Text(f.g, preview ? "This window is not connected to the account service."
                                 : "Sign in to your Keswyn account."),
           1);
    std::string_view editing = "Editing: Username";
    if (c.AccountLoginField != 0)
        editing = c.AccountLoginShowPassword ? "Editing: Password (visible)"
                                             : "Editing: Password (hidden)";
    t.line(68, scr_Text(f.g, editing), 0);
    // AccountLoginStatusY is a window coordinate, while the panel text takes offsets from the
    // panel's top.
    t.paragraph(f.g.UIController.AccountLoginStatusY - f.v.PanelY, c.AccountLoginStatus);
}

namespace {

void loginAction(Game& g, const char* action) {
    (void)scr_AccountLoginCommand(g, action, 0);
    inputCalled(g, "login", action);
}

void signInHandle(Game& g) {
    const obj_ClientController& c = g.ClientController;
    // Typed text is taken only in state 0. In the other states the buttons, Tab, Esc and Enter
    // still work, but the fields stay as they are.
    if (c.AccountLoginState == 0) {
        // Field 0, the username, is limited to 32 and the password to 128.
        const std::string text = inputCutTypedText(g, c.AccountLoginField == 0 ? 32 : 128);
        (void)scr_AccountLoginCommand(g, "Text", text);
        // The text itself stays out of the record (it may be a password): only its length.
        inputCalled(g, "login", "Text", double(utf8Length(text)));
    }
    (void)inputTapButton(g);
    if (inputPressed(g, Key::Tab))
        loginAction(g, "ToggleField");
    else if (inputPressed(g, Key::Esc))
        loginAction(g, "Cancel");
    else if (inputEnterWithoutAlt(g))
        loginAction(g, "Submit");
}

}  // namespace

// Initialised at compile time, so it is ready before any dynamic initialiser could use it. The
// extern declaration in the header gives this const object its external linkage.
constinit const ScreenInput signInInput{
    "sign-in dialog", InputPlace::SignInDialog, nullptr, signInHandle, false, true};
