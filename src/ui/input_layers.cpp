// The modal input chain: the frame's own layers and the screens' layers from the screen table,
// in one priority order; the first active one takes the frame's input.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "client/client_panels.h"
#include "game.h"
#include "host/galaxy_startup.h"
#include "host/seat_proof_gate.h"
#include "screens/reader/galaxy_welcome.h"
#include "screens/reader/reader_input.h"
#include "screens/replay/combat_replay.h"
#include "screens/replay/turn_replay.h"
#include "screens/screen_table.h"
#include "screens/tutorials/tutorial_popup.h"
#include "text/utf8.h"
#include "ui/input_step.h"
#include "ui/ui_startup.h"

namespace {

struct InputLayer {
    std::string_view name;
    InputPlace place;
    // Runs before the condition is tested, whenever the chain reaches this row.
    void (*before)(Game&);
    // Only asks: whether the layer is offered this frame's input.
    bool (*active)(const Game&);
    // Acts on the input; null for a layer that only swallows it.
    void (*handle)(Game&);
    // Whether the layer lets go of a map press before it handles the input.
    bool releasesMap;
    bool endsStep;
    // For a layer that may decline what it is offered: acts, and true when it took the frame
    // (the step then ends); false lets the chain go on.
    bool (*take)(Game&) = nullptr;
    // The screen layer it was built from; null for the frame's own.
    const ScreenInput* from = nullptr;
};

bool pressed(const Game& g, Key k) {
    return inputPressed(g, k);
}
bool held(const Game& g, Key k) {
    return inputHeld(g, k);
}
bool tapped(const Game& g) {
    return g.InputController.UITapActivated;
}

bool padPressed(const Game& g, PadButton b) {
    for (const GamepadInput& pad : inputFrame(g).gamepads)
        if (pad.pressedNow(b)) return true;
    return false;
}

// On a tap, the first button under the pointer whose command is one of `commands` runs.
template <size_t N>
void tapOneOf(Game& g, const std::array<const char*, N>& commands, bool buttonValue) {
    if (!tapped(g)) return;
    const obj_UIController& ui = g.UIController;
    const obj_InputController& in = g.InputController;
    for (int i = 0; i < ui.ButtonCount; ++i) {
        const size_t k = size_t(i);
        bool wanted = false;
        for (const char* c : commands) wanted = wanted || ui.ButtonCommandAR[k] == c;
        if (!wanted || ui.ButtonWidthAR[k] <= 0) continue;
        if (in.PointerX < ui.ButtonXAR[k] || in.PointerX >= ui.ButtonXAR[k] + ui.ButtonWidthAR[k] ||
            in.PointerY < ui.ButtonYAR[k] || in.PointerY >= ui.ButtonYAR[k] + ui.ButtonHeight)
            continue;
        const std::string command = ui.ButtonCommandAR[k];
        inputCommand(g, command, buttonValue ? ui.ButtonValueAR[k] : 0);
        return;
    }
}

// 1. The local seat dropped out of the running game.
bool eliminationPending(const Game& g) {
    return g.ClientController.EliminationReturnPending;
}
void eliminationReturn(Game& g) {
    g.ClientController.EliminationReturnPending = false;
    inputCommand(g, "RestartGame");
}

// 2. Alt+Enter: the window may have changed; lay out at once.
bool altEnter(const Game& g) {
    return held(g, Key::Alt) && pressed(g, Key::Enter);
}
void relayoutNow(Game& g) {
    scr_UpdateLayout(g);
}

// 3. Ctrl+Q closes from every screen.
bool ctrlQ(const Game& g) {
    return held(g, Key::Ctrl) && pressed(g, Key::Q);
}
void closeGame(Game& g) {
    inputCommand(g, "CloseGame");
}

// 4. The galaxy start-up swallows everything else.
bool galaxyStartup(const Game& g) {
    return scr_GalaxyStartupActive(g);
}

// 5. The intro and the title screens.
bool presentation(const Game& g) {
    return g.global.StartupPresentationPhase < 2;
}

bool titlePressSignal(const Game& g) {
    const InputFrame& f = inputFrame(g);
    if (f.anyKeyPressed || f.anyMouseButtonPressed || f.pointer[0].pressed) return true;
    for (const GamepadInput& pad : f.gamepads)
        if (pad.connected && pad.pressed.any()) return true;
    return false;
}

int titleStepSignal(const Game& g) {
    const bool back = pressed(g, Key::Left) || pressed(g, Key::Up) ||
                      padPressed(g, PadButton::DpadLeft) || padPressed(g, PadButton::DpadUp);
    const bool on = pressed(g, Key::Right) || pressed(g, Key::Down) ||
                    padPressed(g, PadButton::DpadRight) || padPressed(g, PadButton::DpadDown);
    return on ? 1 : back ? -1 : 0;
}

void runTitleButton(Game& g, int index) {
    const obj_UIController& ui = g.UIController;
    const std::string command = ui.ButtonCommandAR[size_t(index)];
    if (command != "Disabled") inputCommand(g, command, ui.ButtonValueAR[size_t(index)]);
}

void titleInput(Game& g) {
    auto& t = g.global;
    if (t.StartupPresentationPhase != 1) return;
    if (!t.StartupTitleMenuOpen) {
        if (!titlePressSignal(g)) return;
        // The release of this press must not tap what the opened menu puts under it.
        g.InputController.UITouchMoved = true;
        inputCommand(g, "DismissTitle");
        return;
    }
    const obj_UIController& ui = g.UIController;
    if (const int step = titleStepSignal(g); step != 0 && ui.ButtonCount > 0) {
        int at = t.StartupTitleSelection;
        for (int i = 0; i < ui.ButtonCount; ++i) {
            at = ((at + step) % ui.ButtonCount + ui.ButtonCount) % ui.ButtonCount;
            if (ui.ButtonWidthAR[size_t(at)] > 0) break;
        }
        t.StartupTitleSelection = at;
    }
    if (tapped(g)) {
        const int hit = uiButtonHit(ui, g.InputController.PointerX, g.InputController.PointerY);
        if (hit >= 0) {
            t.StartupTitleSelection = hit;
            runTitleButton(g, hit);
            return;
        }
    }
    const bool confirm = pressed(g, Key::Enter) || padPressed(g, PadButton::Face1) ||
                         padPressed(g, PadButton::Start);
    if (confirm && t.StartupTitleSelection >= 0 && t.StartupTitleSelection < ui.ButtonCount)
        runTitleButton(g, t.StartupTitleSelection);
    if (t.StartupTitleOptionsOpen) {
        if (pressed(g, Key::Esc))
            inputCommand(g, t.StartupNotificationSettingsOpen ? "NotificationSettingsBack"
                                                              : "TitleOptionsBack");
    } else if (t.StartupTitlePlayOpen) {
        if (pressed(g, Key::Esc)) inputCommand(g, "TitlePlayBack");
        if (pressed(g, Key::J)) inputCommand(g, "TitleJoinNewGame");
        if (pressed(g, Key::H)) inputCommand(g, "TitleCreateNewGame");
        if (pressed(g, Key::S)) inputCommand(g, "TitleCreateServerOnly");
        if (pressed(g, Key::R)) inputCommand(g, "TitleResumeLocal");
    } else {
        if (pressed(g, Key::P)) inputCommand(g, "TitlePlay");
        if (pressed(g, Key::O)) inputCommand(g, "TitleOptions");
        if (pressed(g, Key::Q)) inputCommand(g, "CloseGame");
    }
}

// 6 and 7. The replay viewers.
bool combatReplayOpen(const Game& g) {
    return g.CombatReplay.Exists;
}
bool turnReplayOpen(const Game& g) {
    return g.TurnReplay.Exists;
}

// 8. The victory panel and its final report.
bool victoryOpen(const Game& g) {
    return g.ClientController.VictoryOpen;
}
void victoryInput(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (c.VictoryReportOpen && c.TurnLogOpen) {
        (void)scr_ReaderInput(g);
        if (!c.TurnLogOpen) clientPanelClose(c, ClientPanel::VictoryReport);
        return;
    }
    if (pressed(g, Key::Enter)) {
        inputCommand(g, "VictoryFinalReport");
    } else if (pressed(g, Key::Esc)) {
        inputCommand(g, "VictoryMainMenu");
    } else if (tapped(g)) {
        const VictoryButtons b = scr_VictoryGeometry(g);
        const double x = g.InputController.PointerX, y = g.InputController.PointerY;
        if (x < b.x || x >= b.x + b.width) return;
        if (y >= b.reportY && y < b.reportY + b.height)
            inputCommand(g, "VictoryFinalReport");
        else if (y >= b.menuY && y < b.menuY + b.height)
            inputCommand(g, "VictoryMainMenu");
    }
}

// 9. The galaxy welcome: its check runs on every frame that gets this far.
void galaxyWelcomeCheck(Game& g) {
    (void)scr_GalaxyWelcomeCheck(g);
}
bool galaxyWelcomeOpen(const Game& g) {
    return g.UIController.ReaderKind == 13;
}
void galaxyWelcomeInput(Game& g) {
    (void)scr_ReaderInput(g);
}

// 10. The lobby's first tutorial; it never ends the step, so the tutorial layer takes over.
bool lobbyTutorialEligible(const Game& g) {
    return scr_LobbyTutorialEligible(g);
}
void lobbyTutorial(Game& g) {
    (void)scr_TutorialOpen(g, 1, "", "");
    if (!g.UIController.TutorialOpen) (void)scr_LobbyTutorialOpen(g);
}

// 11. The host's approval of a seat's first device.
bool seatApproval(const Game& g) {
    return scr_PrivateSeatApprovalRequest(g) != nullptr;
}
void seatApprovalInput(Game& g) {
    const int serial = scr_PrivateSeatApprovalRequest(g)->challenge.connection;
    if (pressed(g, Key::Esc)) {
        inputCommand(g, "DeclinePrivateSeat", serial);
        return;
    }
    // A counts only as a fresh press once the prompt has shown for a moment, so a key held
    // while it appeared approves nobody.
    const bool aDown = pressed(g, Key::A) || held(g, Key::A);
    if (scr_PrivateSeatApprovalKey(g, aDown)) {
        inputCalled(g, "scr_PrivateSeatApprovalKey", "ApprovePrivateSeat", serial);
        return;
    }
    if (!aDown)
        tapOneOf(g, std::array<const char*, 2>{"ApprovePrivateSeat", "DeclinePrivateSeat"}, true);
}

// 12. The host's device pairing panel.
bool pairingPanel(const Game& g) {
    return g.ServerController.PrivatePairPanel;
}
void pairingInput(Game& g) {
    if (pressed(g, Key::Esc)) {
        inputCommand(g, "PrivatePairClose");
    } else if (pressed(g, Key::Right)) {
        inputCommand(g, "PrivatePairNext");
    } else if (pressed(g, Key::Enter)) {
        inputCommand(g, "PrivatePairIssue");
    } else {
        tapOneOf(g,
                 std::array<const char*, 4>{"PrivatePairNext", "PrivatePairIssue",
                                            "PrivateRecoveryIssue", "PrivatePairClose"},
                 false);
    }
}

// 13. The tutorial pop-up.
bool tutorialOpen(const Game& g) {
    return g.UIController.TutorialOpen;
}
void tutorialInput(Game& g) {
    if (pressed(g, Key::Esc) || padPressed(g, PadButton::Face2)) {
        inputCommand(g, "TutorialDismiss");
    } else if (pressed(g, Key::Enter) || padPressed(g, PadButton::Face1)) {
        inputCommand(g, "TutorialConfirm");
    } else if (pressed(g, Key::Left)) {
        inputCommand(g, "TutorialSetDismissMode", 0);
    } else if (pressed(g, Key::Right)) {
        inputCommand(g, "TutorialSetDismissMode", 1);
    } else if (tapped(g)) {
        const obj_UIController& ui = g.UIController;
        const double x = g.InputController.PointerX, y = g.InputController.PointerY;
        const double left = ui.TutorialPanelX + 16, w = ui.TutorialChoiceWidth;
        const double right = ui.TutorialPanelX + 40 + w;
        if (y >= ui.TutorialChoiceY && y < ui.TutorialChoiceY + ui.TutorialChoiceHeight) {
            if (x >= left && x < left + w)
                inputCommand(g, "TutorialSetDismissMode", 0);
            else if (x >= right && x < right + w)
                inputCommand(g, "TutorialSetDismissMode", 1);
        } else if (x >= ui.TutorialButtonX && x < ui.TutorialButtonX + ui.TutorialButtonWidth &&
                   y >= ui.TutorialButtonY && y < ui.TutorialButtonY + ui.TutorialDismissHeight) {
            inputCommand(g, "TutorialConfirm");
        }
    }
}

// Between the tutorial and the sign-in: the wheel for the map half; the reader has not yet
// taken anything this frame.
void readWheel(Game& g) {
    obj_InputController& in = g.InputController;
    in.WheelUp = inputFrame(g).wheelUp;
    in.WheelDown = inputFrame(g).wheelDown;
    in.ReaderConsumed = false;
}

// 15. Shift+4 opens the cheat menu, except while a text is being typed.
bool cheatToggle(const Game& g) {
    return !textPromptShows(g) && held(g, Key::Shift) && pressed(g, Key::Digit4);
}
void toggleCheats(Game& g) {
    inputCommand(g, "ToggleCheats");
}

// 20. The galaxy options help.
bool galaxyHelpOpen(const Game& g) {
    return g.UIController.GalaxyOptionsHelpOpen;
}
void galaxyHelpInput(Game& g) {
    if (pressed(g, Key::Esc) || pressed(g, Key::Enter) || tapped(g))
        inputCommand(g, "CloseGalaxyOptionsHelp");
}

bool never(const Game&) {
    return false;
}

// The frame's own layers, which are no screen's; the screens' layers come from their rows.
constexpr InputLayer kFrameLayers[] = {
    {"elimination return", InputPlace::EliminationReturn, nullptr, eliminationPending,
     eliminationReturn, false, true},
    {"Alt+Enter", InputPlace::AltEnter, nullptr, altEnter, relayoutNow, true, true},
    {"Ctrl+Q", InputPlace::CtrlQ, nullptr, ctrlQ, closeGame, false, true},
    {"galaxy start-up", InputPlace::GalaxyStartup, nullptr, galaxyStartup, nullptr, true, true},
    {"intro and title", InputPlace::IntroAndTitle, nullptr, presentation, titleInput, true, true},
    {"combat replay", InputPlace::CombatReplay, nullptr, combatReplayOpen, scr_CombatReplayInput,
     true, true},
    {"turn replay", InputPlace::TurnReplay, nullptr, turnReplayOpen, scr_TurnReplayInput, true,
     true},
    {"victory", InputPlace::Victory, nullptr, victoryOpen, victoryInput, true, true},
    {"galaxy welcome", InputPlace::GalaxyWelcome, galaxyWelcomeCheck, galaxyWelcomeOpen,
     galaxyWelcomeInput, true, true},
    {"lobby tutorial", InputPlace::LobbyTutorial, nullptr, lobbyTutorialEligible, lobbyTutorial,
     false, false},
    {"seat approval", InputPlace::SeatApproval, nullptr, seatApproval, seatApprovalInput, true,
     true},
    {"pairing panel", InputPlace::PairingPanel, nullptr, pairingPanel, pairingInput, true, true},
    {"tutorial pop-up", InputPlace::TutorialPopup, nullptr, tutorialOpen, tutorialInput, true,
     true},
    {"wheel", InputPlace::Wheel, readWheel, never, nullptr, false, false},
    {"cheat menu toggle", InputPlace::CheatMenuToggle, nullptr, cheatToggle, toggleCheats, true,
     true},
    {"galaxy options help", InputPlace::GalaxyOptionsHelp, nullptr, galaxyHelpOpen, galaxyHelpInput,
     true, true},
};

void addScreenLayer(std::vector<InputLayer>& chain, const ScreenRow& row, const ScreenInput* in) {
    if (in == nullptr) return;
    // A layer several rows share enters the chain once.
    for (const InputLayer& l : chain)
        if (l.from == in) return;
    chain.push_back({in->name, in->place, nullptr, in->active ? in->active : row.shows, in->handle,
                     in->releasesMap, in->endsStep, in->take, in});
}

std::vector<InputLayer> buildChain() {
    std::vector<InputLayer> chain(std::begin(kFrameLayers), std::end(kFrameLayers));
    for (const ScreenRow& row : screenTable()) {
        addScreenLayer(chain, row, row.input);
        addScreenLayer(chain, row, row.panelInput);
    }
    std::stable_sort(chain.begin(), chain.end(),
                     [](const InputLayer& a, const InputLayer& b) { return a.place < b.place; });
    return chain;
}

const std::vector<InputLayer>& chain() {
    static const std::vector<InputLayer> layers = buildChain();
    return layers;
}

}  // namespace

bool inputEnterWithoutAlt(const Game& g) {
    return inputPressed(g, Key::Enter) && !inputHeld(g, Key::Alt);
}

std::string inputCutTypedText(Game& g, size_t limit) {
    Input& input = g.platform.input();
    std::string text(utf8Prefix(input.typedText(), limit));
    if (text.size() != input.typedText().size()) input.setTypedText(text);
    return text;
}

std::vector<std::string_view> inputLayerOrder() {
    std::vector<std::string_view> names;
    for (const InputLayer& layer : chain()) names.push_back(layer.name);
    return names;
}

bool inputModalLayers(Game& g) {
    g.InputController.InputLayerTaken = {};
    for (const InputLayer& layer : chain()) {
        if (layer.before) layer.before(g);
        if (!layer.active(g)) continue;
        if (layer.releasesMap) g.InputController.MapCaptured = false;
        if (layer.handle) layer.handle(g);
        if (layer.take && !layer.take(g)) continue;
        if (layer.endsStep) {
            g.InputController.InputLayerTaken = layer.name;
            return true;
        }
    }
    return false;
}
